/*
 * Turns the request structs into the JSON that WardenApi sends and into one-line text for people
 * to read. Larger bodies are built from smaller ones: a device or image contributes its own toJson
 * and toString. The two structs that carry a token write it into the JSON but leave it out of the
 * text. SuccessResponse is the one type here that is also read from JSON.
 */
#include "warden/auth/requests.hpp"

namespace warden {

namespace {

std::string text(const std::optional<std::string>& v) { return v ? *v : "null"; }
// Pass real bools only: a string literal would also land here, since a pointer converts to bool
// more readily than to std::optional, and would print as true.
std::string text(bool v) { return v ? "true" : "false"; }

}  // namespace

sprig::Json DeviceRequest::toJson() const {
    // The warden:: prefix is needed because the member name hides the free function of that name.
    return sprig::Json{{"name", name}, {"type", std::string(warden::name(type))}};
}
std::string DeviceRequest::toString() const {
    return "DeviceRequest(name: " + name + ", type: DeviceType." + std::string(warden::name(type)) + ")";
}

sprig::Json MagicLinkRequest::toJson() const {
    // SignIn::magicLink gives neither name, so both keys are sent as null.
    return sprig::Json{{"email", email},
                       {"firstName", sprig::writeOpt(firstName)},
                       {"lastName", sprig::writeOpt(lastName)},
                       {"device", device.toJson()},
                       {"callbackUrl", callbackUrl}};
}
std::string MagicLinkRequest::toString() const {
    return "MagicLinkRequest(email: " + email + ", firstName: " + text(firstName) + ", lastName: " + text(lastName) +
           ", device: " + device.toString() + ", callbackUrl: " + callbackUrl + ")";
}

sprig::Json SocialRequest::toJson() const {
    return sprig::Json{
        {"callbackUrl", callbackUrl}, {"device", device.toJson()}, {"provider", std::string(warden::name(provider))}};
}
std::string SocialRequest::toString() const {
    return "SocialRequest(callbackUrl: " + callbackUrl + ", device: " + device.toString() +
           ", provider: SocialProvider." + std::string(warden::name(provider)) + ")";
}

sprig::Json VerifyTokenRequest::toJson() const { return sprig::Json{{"token", token}}; }
std::string VerifyTokenRequest::toString() const { return "VerifyTokenRequest(token: <hidden>)"; }

sprig::Json RevokeSessionRequest::toJson() const { return sprig::Json{{"token", token}}; }
std::string RevokeSessionRequest::toString() const { return "RevokeSessionRequest(token: <hidden>)"; }

sprig::Json UpdateUserRequest::toJson() const {
    return sprig::Json{{"firstName", firstName}, {"lastName", sprig::writeOpt(lastName)}};
}
// With the first name Ada and no last name this gives UpdateUserRequest(firstName: Ada, lastName:
// null).
std::string UpdateUserRequest::toString() const {
    return "UpdateUserRequest(firstName: " + firstName + ", lastName: " + text(lastName) + ")";
}

sprig::Json ChangeEmailRequest::toJson() const { return sprig::Json{{"email", email}, {"callbackUrl", callbackUrl}}; }
std::string ChangeEmailRequest::toString() const {
    return "ChangeEmailRequest(email: " + email + ", callbackUrl: " + callbackUrl + ")";
}

sprig::Json DeleteUserRequest::toJson() const { return sprig::Json{{"callbackUrl", callbackUrl}}; }
std::string DeleteUserRequest::toString() const { return "DeleteUserRequest(callbackUrl: " + callbackUrl + ")"; }

sprig::Json ImageBody::toJson() const { return sprig::Json{{"type", type}, {"length", length}}; }
std::string ImageBody::toString() const {
    return "ImageBody(type: " + type + ", length: " + std::to_string(length) + ")";
}

sprig::Json UpdateImageBody::toJson() const {
    // The key stays in the body with null when there is no image, as User::removeImage relies on.
    return sprig::Json{{"image", image ? image->toJson() : sprig::Json(nullptr)}};
}
std::string UpdateImageBody::toString() const {
    return "UpdateImageBody(image: " + (image ? image->toString() : std::string("null")) + ")";
}

SuccessResponse SuccessResponse::fromJson(const sprig::Json& j) {
    // A std::exception thrown while reading is caught in WardenApi::call and becomes a
    // server_error failure.
    sprig::requireObject(j, "SuccessResponse");
    return SuccessResponse{sprig::readBool(j, "success")};
}
sprig::Json SuccessResponse::toJson() const { return sprig::Json{{"success", success}}; }
std::string SuccessResponse::toString() const { return "SuccessResponse(success: " + text(success) + ")"; }

}  // namespace warden
