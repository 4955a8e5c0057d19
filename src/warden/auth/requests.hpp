#pragma once
// The bodies the account server takes and the small replies it gives. Every
// key is written, in field order, absent values as null.

#include "warden/account/models.hpp"

#include "sprig/json.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace warden {

struct DeviceRequest {
    std::string name;
    DeviceType type = DeviceType::linux;

    bool operator==(const DeviceRequest&) const = default;
    sprig::Json toJson() const;
    std::string toString() const;
};

struct MagicLinkRequest {
    std::string email;
    std::optional<std::string> firstName;
    std::optional<std::string> lastName;
    DeviceRequest device;
    std::string callbackUrl;

    bool operator==(const MagicLinkRequest&) const = default;
    sprig::Json toJson() const;
    std::string toString() const;
};

struct SocialRequest {
    std::string callbackUrl;
    DeviceRequest device;
    SocialProvider provider = SocialProvider::google;

    bool operator==(const SocialRequest&) const = default;
    sprig::Json toJson() const;
    std::string toString() const;
};

// The body of the three link verifications.
struct VerifyTokenRequest {
    std::string token;

    bool operator==(const VerifyTokenRequest&) const = default;
    sprig::Json toJson() const;
    // Names the record only: the token is a secret.
    std::string toString() const;
};

struct RevokeSessionRequest {
    std::string token;

    bool operator==(const RevokeSessionRequest&) const = default;
    sprig::Json toJson() const;
    std::string toString() const;  // without the token
};

struct UpdateUserRequest {
    std::string firstName;
    std::optional<std::string> lastName;

    bool operator==(const UpdateUserRequest&) const = default;
    sprig::Json toJson() const;
    std::string toString() const;
};

struct ChangeEmailRequest {
    std::string email;
    std::string callbackUrl;

    bool operator==(const ChangeEmailRequest&) const = default;
    sprig::Json toJson() const;
    std::string toString() const;
};

struct DeleteUserRequest {
    std::string callbackUrl;

    bool operator==(const DeleteUserRequest&) const = default;
    sprig::Json toJson() const;
    std::string toString() const;
};

struct ImageBody {
    std::string type;         // the file's media type
    std::int64_t length = 0;  // the file's size in bytes

    bool operator==(const ImageBody&) const = default;
    sprig::Json toJson() const;
    std::string toString() const;
};

// A null image removes the profile image.
struct UpdateImageBody {
    std::optional<ImageBody> image;

    bool operator==(const UpdateImageBody&) const = default;
    sprig::Json toJson() const;
    std::string toString() const;
};

struct SuccessResponse {
    bool success = false;

    bool operator==(const SuccessResponse&) const = default;
    static SuccessResponse fromJson(const sprig::Json& j);
    sprig::Json toJson() const;
    std::string toString() const;
};

}  // namespace warden
