#pragma once
// Between projects, members and their users and the stored rows. `toRow`
// gives the insert record with every column present, NULLs included, so an
// upsert replaces the whole stored row; `toObject` reads the model back, with
// what is not a column (a project's members, a member's user) supplied.

#include "atrium/store/tables.hpp"

#include "keystone/project/project.hpp"
#include "keystone/project/warden_user.hpp"

#include <optional>
#include <vector>

namespace atrium {

ProjectsCompanion toRow(const keystone::Project& project);
keystone::Project toObject(const DProject& row, std::vector<keystone::Member> members);

MembersCompanion toRow(const keystone::Member& member);
keystone::Member toObject(const DMember& row, std::optional<keystone::WardenUser> user);

UsersCompanion toRow(const keystone::WardenUser& user);
keystone::WardenUser toObject(const DUser& row);

// Projects with their members, and members with their users, joined in memory.
std::vector<keystone::Project> joinProjects(const std::vector<DUser>& users, const std::vector<DMember>& members,
                                            const std::vector<DProject>& projects);

}  // namespace atrium
