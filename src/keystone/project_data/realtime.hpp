#pragma once
// What one member's client tells the others while they work on a project: a
// selection, or the steps it has applied (relayed by the server).

#include "keystone/project_data/project_data.hpp"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace keystone {

struct ProjectRealtimeSelection {
    std::string layoutId;
    std::string pageOrComponentId;       // open on the sender's canvas
    std::optional<std::string> elementId;  // absent when nothing is selected

    bool operator==(const ProjectRealtimeSelection&) const = default;
};

struct ProjectRealtimeTransaction {
    std::vector<ProjectDataAction> transactions;  // in the order the sender applied them

    bool operator==(const ProjectRealtimeTransaction&) const = default;
};

using ProjectRealtimeVariant = std::variant<ProjectRealtimeSelection, ProjectRealtimeTransaction>;
inline constexpr std::array<std::string_view, 2> kProjectRealtimeTypeNames{"selection", "transactions"};

struct ProjectRealtime : ProjectRealtimeVariant {
    using ProjectRealtimeVariant::ProjectRealtimeVariant;
    using ProjectRealtimeVariant::operator=;

    const ProjectRealtimeVariant& variant() const { return *this; }
    bool operator==(const ProjectRealtime& o) const { return variant() == o.variant(); }

    std::string_view type() const { return kProjectRealtimeTypeNames[index()]; }
    const ProjectRealtimeSelection* selection() const { return std::get_if<ProjectRealtimeSelection>(&variant()); }
    const ProjectRealtimeTransaction* transaction() const {
        return std::get_if<ProjectRealtimeTransaction>(&variant());
    }

    // Selection: {"layoutId", "pageOrComponentId", "elementId", "type"};
    // transactions: {"transactions": [steps], "type"}.
    sprig::Json toJson() const;
    // An unknown "type" fails with the union error; one step that cannot be
    // read fails the whole message.
    static ProjectRealtime fromJson(const sprig::Json& j);
    // "ProjectRealtime.selection(layoutId: …, pageOrComponentId: …, elementId: …)"
    std::string toString() const;
};

}  // namespace keystone
