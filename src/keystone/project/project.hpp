#pragma once
// A project and its members. A member is an invitation (an e-mail and a role)
// until a user accepts it; then it also carries the user's id and account.

#include "keystone/project/warden_user.hpp"
#include "keystone/values/enum_table.hpp"
#include "sprig/datetime.hpp"
#include "sprig/json.hpp"

#include <optional>
#include <string>
#include <vector>

namespace keystone {

enum class MemberRole { owner, editor, viewer };
inline constexpr EnumTable<MemberRole, 3> kMemberRoleNames{"MemberRole", {"owner", "editor", "viewer"}};

struct Member {
    std::string id;
    std::string email;
    std::optional<std::string> userId;  // absent while the invitation is pending
    std::string projectId;
    std::optional<std::string> invitedById;
    MemberRole role = MemberRole::viewer;
    sprig::DateTime createdAt;
    sprig::DateTime updatedAt;
    std::optional<WardenUser> user;

    bool operator==(const Member&) const = default;

    // The role predicates hold only for accepted memberships.
    bool isOwner() const { return userId && role == MemberRole::owner; }
    bool isEditor() const { return userId && role == MemberRole::editor; }
    bool isViewer() const { return userId && role == MemberRole::viewer; }
    bool canEdit() const { return isOwner() || isEditor(); }

    sprig::Json toJson() const;
    static Member fromJson(const sprig::Json& json);
};

struct Project {
    std::string id;
    std::string name;
    sprig::DateTime createdAt;
    sprig::DateTime updatedAt;
    std::vector<Member> members;
    std::optional<std::string> image;
    std::optional<std::string> lastEditedById;

    bool operator==(const Project&) const = default;

    // Some member holds exactly this e-mail (case counts) and is still pending.
    bool isInvitee(std::string_view email) const;

    sprig::Json toJson() const;
    static Project fromJson(const sprig::Json& json);
};

}  // namespace keystone
