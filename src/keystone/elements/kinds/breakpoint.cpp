/*
 * Holds one child slot for each of three screen classes and chooses between them by the
 * "breakpoint" entry of the preview state. Reading a slot and filling one both go through the same
 * lookup, but they treat an unknown class name differently. Edits return a changed copy and leave
 * the object itself as it was.
 */
#include "keystone/elements/kinds/breakpoint.hpp"

#include "keystone/elements/kinds/repeater.hpp"

namespace keystone {

using sprig::Json;

namespace {

// The previewed screen class: "mobile" without an entry.
std::string_view previewed(const UiState& uiState) {
    // The returned view points into the map's own text, so it must not outlive uiState or a change
    // to that entry.
    const auto it = uiState.find("breakpoint");
    return it == uiState.end() ? std::string_view("mobile") : std::string_view(it->second);
}

}  // namespace

BreakpointProperties BreakpointProperties::fromJson(const Json& j) {
    sprig::requireObject(j, "BreakpointProperties");
    return {sprig::readOptString(j, "mobile"), sprig::readOptString(j, "tablet"), sprig::readOptString(j, "desktop")};
}

Json BreakpointProperties::toJson() const {
    sprig::ObjectWriter j(3);
    j["mobile"] = sprig::writeOpt(mobile);
    j["tablet"] = sprig::writeOpt(tablet);
    j["desktop"] = sprig::writeOpt(desktop);
    return j;
}

const std::optional<std::string>& BreakpointProperties::slotFor(const UiState& uiState) const {
    const std::string_view screen = previewed(uiState);
    if (screen == "tablet") return tablet;
    if (screen == "desktop") return desktop;
    // Any other text ends here too: with "watch" as the entry this returns the mobile slot,
    // whereas addChild fills no slot.
    return mobile;
}

std::vector<Usage> BreakpointProperties::usages(const Layout&, const Element&) const { return {}; }

std::vector<VarData> BreakpointProperties::variables(const Layout&, const ElementTree&) const { return {}; }

BreakpointProperties BreakpointProperties::replaceElementId(std::string_view id) const {
    return {clearSlot(mobile, id), clearSlot(tablet, id), clearSlot(desktop, id)};
}

BreakpointProperties BreakpointProperties::addChild(const std::string& newId, const std::string&,
                                                    const UiState& uiState) const {
    BreakpointProperties out = *this;
    const std::string_view screen = previewed(uiState);
    // Stays null for an unknown class name, and the copy is then returned unchanged.
    std::optional<std::string>* slot = nullptr;
    if (screen == "mobile") slot = &out.mobile;
    else if (screen == "tablet") slot = &out.tablet;
    else if (screen == "desktop") slot = &out.desktop;
    if (slot && emptySlot(*slot)) *slot = newId;
    return out;
}

}  // namespace keystone
