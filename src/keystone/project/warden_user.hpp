#pragma once
// The account record of a user as the account server sends it. It lives here,
// below the account client, because a project member carries it too.

#include "keystone/values/enum_table.hpp"
#include "sprig/datetime.hpp"
#include "sprig/json.hpp"

#include <optional>
#include <string>

namespace keystone {

enum class UserRole { admin, user };
inline constexpr EnumTable<UserRole, 2> kUserRoleNames{"UserRole", {"admin", "user"}};

struct WardenUser {
    std::string id;
    std::optional<std::string> firstName;
    std::optional<std::string> lastName;
    std::string email;
    bool emailVerified = false;
    std::optional<std::string> image;  // address of the profile picture
    sprig::DateTime createdAt;
    sprig::DateTime updatedAt;
    bool twoFactorEnabled = false;
    UserRole role = UserRole::user;
    bool banned = false;
    std::optional<std::string> banReason;
    std::optional<sprig::DateTime> banExpires;

    bool operator==(const WardenUser&) const = default;

    // First and last name joined by a blank, trimmed.
    std::string name() const;

    sprig::Json toJson() const;
    static WardenUser fromJson(const sprig::Json& json);
};

}  // namespace keystone
