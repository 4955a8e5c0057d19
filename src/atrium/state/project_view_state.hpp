#pragma once
// The values the project state hands to the screens.

#include "keystone/project/project.hpp"
#include "keystone/project_data/project_data.hpp"

#include <vector>

namespace atrium {

// The open project, the user's own membership in it and its data.
struct ProjectViewState {
    std::vector<keystone::Project> projects;  // the user's projects other than invitations, in list order
    keystone::Project project;
    keystone::Member authMember;
    keystone::ProjectData data;

    bool operator==(const ProjectViewState&) const = default;
};

// The projects in which the user holds an invitation not yet accepted.
struct NotificationViewState {
    std::vector<keystone::Project> invites;

    bool operator==(const NotificationViewState&) const = default;
};

}  // namespace atrium
