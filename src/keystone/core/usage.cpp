/*
 * Builds, prints and hashes the records that tell which ids a place refers to, and converts the
 * kind of place to and from its name. The names are looked up by enum value, so the table must
 * keep the enum's order.
 */
#include "keystone/core/usage.hpp"

#include "keystone/core/model_state.hpp"

namespace keystone {

std::string_view toString(InfoPlace place) { return kInfoPlaceNames[static_cast<std::size_t>(place)]; }

std::optional<InfoPlace> infoPlaceFromString(std::string_view name) {
    for (std::size_t i = 0; i < kInfoPlaceNames.size(); ++i) {
        if (kInfoPlaceNames[i] == name) return static_cast<InfoPlace>(i);
    }
    return std::nullopt;
}

std::string Usage::toString() const {
    std::string ids = "[";
    for (std::size_t i = 0; i < idsList.size(); ++i) {
        if (i > 0) ids += ", ";
        ids += idsList[i];
    }
    ids += "]";
    // Qualified because the member toString would otherwise hide the free function.
    return "Usage(title: " + title + ", place: InfoPlace." + std::string(keystone::toString(place)) +
           ", fileId: " + fileId + ", idsList: " + ids + ")";
}

Usage Usage::forElement(std::string_view elementName, std::string_view ownerId, std::string_view elementId,
                        std::vector<std::string> ids, std::string_view property) {
    // Element "Button" with id "e1", owner "p1" and property "color" gives the title "Button
    // color" and the fileId "p1 e1".
    return Usage{
        .title = std::string(elementName) + " " + std::string(property),
        .place = InfoPlace::element,
        .fileId = std::string(ownerId) + " " + std::string(elementId),
        .idsList = std::move(ids),
    };
}

}  // namespace keystone

// Covers the four fields that operator== compares, so equal usages hash alike; a field added to
// one belongs in the other.
std::size_t std::hash<keystone::Usage>::operator()(const keystone::Usage& u) const {
    std::size_t seed = std::hash<std::string>{}(u.title);
    keystone::detail::hashCombine(seed, static_cast<std::size_t>(u.place));
    keystone::detail::hashCombine(seed, std::hash<std::string>{}(u.fileId));
    for (const auto& id : u.idsList) keystone::detail::hashCombine(seed, std::hash<std::string>{}(id));
    return seed;
}
