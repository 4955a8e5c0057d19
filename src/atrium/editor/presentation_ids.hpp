#pragma once
// The key of one visual editor: a layout of a project and, inside it, the open
// page ("page…") or component ("comp…"); no id when the editor was opened for
// the layout alone.

#include <compare>
#include <optional>
#include <string>

namespace atrium {

struct PresentationIds {
    std::string projectId;
    std::string layoutId;
    std::optional<std::string> id;

    bool operator==(const PresentationIds&) const = default;
    auto operator<=>(const PresentationIds&) const = default;

    // "PresentationIds(projectId: …, layoutId: …, id: …)", "null" for no id.
    std::string toString() const {
        return "PresentationIds(projectId: " + projectId + ", layoutId: " + layoutId + ", id: " + id.value_or("null") +
               ")";
    }
};

}  // namespace atrium
