/*
 * Converts account records to and from JSON and derives a display name from the two optional name
 * parts. Unset optional fields go through the optional writers, and the role passes through its
 * name table in both directions. The keys of the two conversions must stay in step, or a written
 * record would no longer read back.
 */
#include "keystone/project/warden_user.hpp"

#include "keystone/project/date_json.hpp"
#include "sprig/text/unicode.hpp"

namespace keystone {

// Trimming removes the blank left by a missing part: a first name "Ada" alone gives "Ada " and
// then "Ada". With neither part the result is empty.
std::string WardenUser::name() const {
    return sprig::trim(firstName.value_or("") + " " + lastName.value_or(""));
}

sprig::Json WardenUser::toJson() const {
    sprig::Json j = sprig::Json::object();
    j["id"] = id;
    j["firstName"] = sprig::writeOpt(firstName);
    j["lastName"] = sprig::writeOpt(lastName);
    j["email"] = email;
    j["emailVerified"] = emailVerified;
    j["image"] = sprig::writeOpt(image);
    j["createdAt"] = createdAt.toIso8601();
    j["updatedAt"] = updatedAt.toIso8601();
    j["twoFactorEnabled"] = twoFactorEnabled;
    j["role"] = kUserRoleNames.toJson(role);
    j["banned"] = banned;
    j["banReason"] = sprig::writeOpt(banReason);
    j["banExpires"] = writeOptDateTime(banExpires);
    return j;
}

WardenUser WardenUser::fromJson(const sprig::Json& j) {
    sprig::requireObject(j, "WardenUser");
    return WardenUser{
        .id = sprig::readString(j, "id"),
        .firstName = sprig::readOptString(j, "firstName"),
        .lastName = sprig::readOptString(j, "lastName"),
        .email = sprig::readString(j, "email"),
        .emailVerified = sprig::readBool(j, "emailVerified"),
        .image = sprig::readOptString(j, "image"),
        .createdAt = readDateTime(j, "createdAt"),
        .updatedAt = readDateTime(j, "updatedAt"),
        .twoFactorEnabled = sprig::readBool(j, "twoFactorEnabled"),
        .role = kUserRoleNames.read(j, "role"),
        .banned = sprig::readBool(j, "banned"),
        .banReason = sprig::readOptString(j, "banReason"),
        .banExpires = readOptDateTime(j, "banExpires"),
    };
}

}  // namespace keystone
