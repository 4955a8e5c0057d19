#pragma once
// The account server's records as the account client keeps them: the user,
// the session, location data of an address, the account vocabulary and the
// account exception, with the validated inputs of the sign-in and profile forms.

#include "keystone/core/value_object.hpp"
#include "sprig/datetime.hpp"
#include "sprig/json.hpp"

#include <array>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace warden {

enum class UserRole { admin, user };
inline constexpr std::array<std::string_view, 2> kUserRoleNames{"admin", "user"};

// The order matters: the sessions list picks its device picture by position.
enum class DeviceType { android, ios, web, macos, windows, linux };
inline constexpr std::array<std::string_view, 6> kDeviceTypeNames{"android", "ios", "web", "macos", "windows", "linux"};

enum class SocialProvider { google, github };
inline constexpr std::array<std::string_view, 2> kSocialProviderNames{"google", "github"};

std::string_view name(UserRole v);
std::string_view name(DeviceType v);
std::string_view name(SocialProvider v);
std::optional<UserRole> parseUserRole(std::string_view text);
std::optional<DeviceType> parseDeviceType(std::string_view text);
std::optional<SocialProvider> parseSocialProvider(std::string_view text);
// "DeviceType.macos"
std::string toString(UserRole v);
std::string toString(DeviceType v);
std::string toString(SocialProvider v);

struct WardenUser {
    std::string id;
    std::optional<std::string> firstName;
    std::optional<std::string> lastName;
    std::string email;
    bool emailVerified = false;
    std::optional<std::string> image;  // address of the profile image
    sprig::DateTime createdAt;
    sprig::DateTime updatedAt;
    bool twoFactorEnabled = false;
    UserRole role = UserRole::user;
    bool banned = false;
    std::optional<std::string> banReason;
    std::optional<sprig::DateTime> banExpires;

    bool operator==(const WardenUser&) const = default;

    // First and last name joined by a blank, trimmed at both ends.
    std::string name() const;
    static WardenUser fromJson(const sprig::Json& j);
    sprig::Json toJson() const;
    std::string toString() const;
};

struct WardenSession {
    std::string id;
    std::optional<sprig::DateTime> expiresAt;
    std::string token;  // the bearer token: never shown in text forms or logs
    sprig::DateTime createdAt;
    sprig::DateTime updatedAt;
    std::optional<std::string> ipAddress;
    std::string deviceName;
    DeviceType deviceType = DeviceType::linux;
    std::string userId;
    std::optional<std::string> impersonatedBy;

    bool operator==(const WardenSession&) const = default;

    static WardenSession fromJson(const sprig::Json& j);
    sprig::Json toJson() const;
    std::string toString() const;  // the token shows as "[hidden]"
};

// Where an IP address is: every part optional, since the look-up service
// leaves out what it does not know.
struct IPAddressData {
    std::optional<std::string> ip;
    std::optional<std::string> city;
    std::optional<std::string> region;
    std::optional<std::string> regionCode;
    std::optional<std::string> countryCode;
    std::optional<std::string> countryCodeIso3;
    std::optional<std::string> countryName;
    std::optional<std::string> countryCapital;

    bool operator==(const IPAddressData&) const = default;

    static IPAddressData fromJson(const sprig::Json& j);
    sprig::Json toJson() const;
    std::string toString() const;
};

struct WardenUserSession {
    WardenSession session;
    WardenUser user;

    bool operator==(const WardenUserSession&) const = default;

    static WardenUserSession fromJson(const sprig::Json& j);
    sprig::Json toJson() const;
    std::string toString() const;
};

// The account client's failure: the server's error code, else the HTTP
// client's description, else "server_error".
class WardenException : public std::exception {
public:
    explicit WardenException(std::string code) : code_(std::move(code)), text_("WardenException: " + code_) {}
    const std::string& code() const { return code_; }
    std::string toString() const { return text_; }
    const char* what() const noexcept override { return text_.c_str(); }
    bool operator==(const WardenException& other) const { return code_ == other.code_; }

private:
    std::string code_;
    std::string text_;
};

// An e-mail address typed into the sign-in or e-mail change form, trimmed.
class EmailAddress : public keystone::ValueObject<std::string> {
public:
    explicit EmailAddress(std::string_view input);
};

// A first name typed into the name step or the profile form, trimmed, not empty.
class FirstName : public keystone::ValueObject<std::string> {
public:
    explicit FirstName(std::string_view input);
};

}  // namespace warden
