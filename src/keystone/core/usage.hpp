#pragma once
// One place of a layout together with the ids of everything it refers to; the
// editors refuse to delete a thing that a usage still refers to.

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace keystone {

enum class InfoPlace { structure, api, apiGroup, page, component, element };

inline constexpr std::array<std::string_view, 6> kInfoPlaceNames{"structure", "api",       "apiGroup",
                                                                 "page",      "component", "element"};
std::string_view toString(InfoPlace place);
std::optional<InfoPlace> infoPlaceFromString(std::string_view name);

struct Usage {
    std::string title;
    InfoPlace place = InfoPlace::element;
    // The file that holds the place; for an element "<owner id> <element id>".
    std::string fileId;
    std::vector<std::string> idsList;

    bool operator==(const Usage&) const = default;

    // "Usage(title: …, place: InfoPlace.…, fileId: …, idsList: [a, b])"
    std::string toString() const;

    // The usage of one property of an element (anything with `name`, `id` and
    // the owner's id `usageId`).
    template <typename E>
    static Usage forElement(const E& element, std::vector<std::string> ids, std::string_view property) {
        return forElement(element.name, element.usageId, element.id, std::move(ids), property);
    }
    static Usage forElement(std::string_view elementName, std::string_view ownerId, std::string_view elementId,
                            std::vector<std::string> ids, std::string_view property);
};

}  // namespace keystone

template <>
struct std::hash<keystone::Usage> {
    std::size_t operator()(const keystone::Usage& u) const;
};
