/*
 * Converts projects, members and users to insert records and back, and rebuilds the nested model
 * from three flat lists of rows. The braced initialisers are positional, so a field added or moved
 * in a struct must be followed here in the same place; neighbours of the same type would otherwise
 * swap without an error. joinProjects is the read path and works from the inside out: users first,
 * then members, then projects.
 */
#include "atrium/repositories/project_rows.hpp"

#include <map>

namespace atrium {

// The members are not part of this record, so writing it alone stores none of them.
ProjectsCompanion toRow(const keystone::Project& p) {
    return atriumTables().projects.toInsert(DProject{p.id, p.name, p.createdAt, p.updatedAt, p.image, p.lastEditedById});
}

keystone::Project toObject(const DProject& row, std::vector<keystone::Member> members) {
    return keystone::Project{row.id,     row.name, row.createdAt, row.updatedAt, std::move(members),
                             row.image, row.lastEditedById};
}

// The inviter comes before the user and project ids in DMember but after them in keystone::Member,
// so the two argument lists are not interchangeable.
MembersCompanion toRow(const keystone::Member& m) {
    return atriumTables().members.toInsert(
        DMember{m.id, m.email, m.invitedById, m.userId, m.projectId, m.role, m.createdAt, m.updatedAt});
}

keystone::Member toObject(const DMember& row, std::optional<keystone::WardenUser> user) {
    return keystone::Member{row.id,   row.email,     row.user,      row.project, row.invitedById,
                            row.role, row.createdAt, row.updatedAt, std::move(user)};
}

UsersCompanion toRow(const keystone::WardenUser& u) {
    return atriumTables().users.toInsert(DUser{u.id, u.firstName, u.lastName, u.email, u.emailVerified, u.image,
                                               u.createdAt, u.updatedAt, u.twoFactorEnabled, u.role, u.banned,
                                               u.banReason, u.banExpires});
}

keystone::WardenUser toObject(const DUser& r) {
    return keystone::WardenUser{r.id,        r.firstName, r.lastName,         r.email, r.emailVerified,
                                r.image,     r.createdAt, r.updatedAt,        r.twoFactorEnabled,
                                r.role,      r.banned,    r.banReason,        r.banExpires};
}

std::vector<keystone::Project> joinProjects(const std::vector<DUser>& users, const std::vector<DMember>& members,
                                            const std::vector<DProject>& projects) {
    std::map<std::string, keystone::WardenUser> byId;
    for (const auto& u : users) byId.try_emplace(u.id, toObject(u));  // the first row of an id wins
    std::map<std::string, std::vector<keystone::Member>> byProject;
    for (const auto& m : members) {
        // Stays empty when the member names no user or one that is not in `users`; the member is
        // kept either way, still with its user id.
        std::optional<keystone::WardenUser> user;
        if (m.user)
            if (auto it = byId.find(*m.user); it != byId.end()) user = it->second;
        byProject[m.project].push_back(toObject(m, std::move(user)));
    }
    std::vector<keystone::Project> out;
    out.reserve(projects.size());
    for (const auto& p : projects) {
        auto it = byProject.find(p.id);
        // Projects keep the order of their rows and members the order of theirs. A member whose
        // project is not in `projects` is never looked up and so drops out.
        out.push_back(toObject(p, it == byProject.end() ? std::vector<keystone::Member>{} : it->second));
    }
    return out;
}

}  // namespace atrium
