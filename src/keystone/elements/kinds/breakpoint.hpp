#pragma once
// The breakpoint kind: one child for each screen class; the preview shows the
// child of the class the canvas previews.

#include "keystone/elements/kinds/kind_support.hpp"

#include <optional>

namespace keystone {

struct BreakpointProperties {
    std::optional<std::string> mobile;
    std::optional<std::string> tablet;
    std::optional<std::string> desktop;

    static BreakpointProperties empty() { return {}; }
    static BreakpointProperties fromJson(const sprig::Json& j);
    sprig::Json toJson() const;
    // The slot of the screen class the preview state names ("mobile" when it
    // names none or another text).
    const std::optional<std::string>& slotFor(const UiState& uiState) const;
    // Always empty.
    std::vector<Usage> usages(const Layout& layout, const Element& element) const;
    std::vector<VarData> variables(const Layout& layout, const ElementTree& node) const;
    BreakpointProperties replaceElementId(std::string_view id) const;
    // The previewed class's slot takes the new child when it is empty; a
    // filled slot is never replaced.
    BreakpointProperties addChild(const std::string& childId, const std::string& elementId,
                                  const UiState& uiState) const;
    bool operator==(const BreakpointProperties&) const = default;
};

}  // namespace keystone
