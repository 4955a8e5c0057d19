/*
 * Turns projects and their members into JSON records and back, and tells whether an e-mail still
 * has an open invitation. A project runs each member through the member conversion, which hands a
 * nested account on to WardenUser. Both directions spell out the same keys, so a key renamed in
 * one must be renamed in the other.
 */
#include "keystone/project/project.hpp"

#include "keystone/project/date_json.hpp"

#include <algorithm>

namespace keystone {

sprig::Json Member::toJson() const {
    sprig::Json j = sprig::Json::object();
    j["id"] = id;
    j["email"] = email;
    j["userId"] = sprig::writeOpt(userId);
    j["projectId"] = projectId;
    j["invitedById"] = sprig::writeOpt(invitedById);
    j["role"] = kMemberRoleNames.toJson(role);
    j["createdAt"] = createdAt.toIso8601();
    j["updatedAt"] = updatedAt.toIso8601();
    j["user"] = sprig::writeOpt(user, [](const WardenUser& u) { return u.toJson(); });
    return j;
}

Member Member::fromJson(const sprig::Json& j) {
    sprig::requireObject(j, "Member");
    // C++ wants these initialisers in the order the struct declares its fields and evaluates them
    // in that order, so the first bad field listed is the one that fails.
    return Member{
        .id = sprig::readString(j, "id"),
        .email = sprig::readString(j, "email"),
        .userId = sprig::readOptString(j, "userId"),
        .projectId = sprig::readString(j, "projectId"),
        .invitedById = sprig::readOptString(j, "invitedById"),
        .role = kMemberRoleNames.read(j, "role"),
        .createdAt = readDateTime(j, "createdAt"),
        .updatedAt = readDateTime(j, "updatedAt"),
        .user = sprig::readOpt<WardenUser>(j, "user", [](const sprig::Json& u) { return WardenUser::fromJson(u); }),
    };
}

// An accepted member with the same e-mail does not end the search: a second, pending entry still
// gives true.
bool Project::isInvitee(std::string_view email) const {
    return std::ranges::any_of(members, [&](const Member& m) { return m.email == email && !m.userId; });
}

sprig::Json Project::toJson() const {
    sprig::Json j = sprig::Json::object();
    j["id"] = id;
    j["name"] = name;
    j["createdAt"] = createdAt.toIso8601();
    j["updatedAt"] = updatedAt.toIso8601();
    j["members"] = sprig::writeList(members, [](const Member& m) { return m.toJson(); });
    j["image"] = sprig::writeOpt(image);
    j["lastEditedById"] = sprig::writeOpt(lastEditedById);
    return j;
}

Project Project::fromJson(const sprig::Json& j) {
    sprig::requireObject(j, "Project");
    // A record for which no member list is read gets an empty one, and toJson writes the key
    // regardless.
    return Project{
        .id = sprig::readString(j, "id"),
        .name = sprig::readString(j, "name"),
        .createdAt = readDateTime(j, "createdAt"),
        .updatedAt = readDateTime(j, "updatedAt"),
        .members = sprig::readOptList<Member>(j, "members", [](const sprig::Json& m) { return Member::fromJson(m); })
                       .value_or(std::vector<Member>{}),
        .image = sprig::readOptString(j, "image"),
        .lastEditedById = sprig::readOptString(j, "lastEditedById"),
    };
}

}  // namespace keystone
