/*
 * Maps each account operation to an HTTP method, a path and, where needed, a JSON body, and hands
 * them to the shared template call. That coroutine sends the request through the HttpClient, then
 * runs a reader function over the response to make the typed result. Readers report bad content by
 * throwing, and call turns the exception into a failure, so callers test one Result for network
 * and content errors alike.
 */
#include "warden/auth/warden_api.hpp"

#include "warden/auth/server_error.hpp"

#include <exception>

namespace warden {

namespace {

template <typename T>
T readAs(const sprig::Json& j) {
    return T::fromJson(j);
}

}  // namespace

WardenApi::WardenApi(std::shared_ptr<net::HttpClient> client) : client_(std::move(client)) {}

// The parameters are taken by value because they must live in the coroutine frame until the reply
// arrives. T is given by the caller and Read is deduced from the reader. A failed send keeps its
// own error code, and read is not run then.
template <typename T, typename Read>
QCoro::Task<sprig::Result<T>> WardenApi::call(QByteArray method, QString path, std::optional<sprig::Json> body,
                                              Read read, net::HttpHeaders headers) {
    auto client = client_;  // the request outlives no client
    auto sending = client->send(std::move(method), std::move(path), std::move(body), std::move(headers));
    net::HttpResult reply = co_await sending;
    if (!reply) co_return sprig::fail(reply.error().code());
    try {
        co_return read(*reply);
    } catch (const std::exception&) {
        // The exception's text is dropped: callers get the code that WardenException passes on,
        // not a parser message.
        co_return sprig::fail(kServerError);
    }
}

namespace {

// Reads the reply body as JSON and then as T; any reading failure throws.
template <typename T>
auto jsonAs() {
    // Throwing is the way out of a reader, so the return type can be plain T; the lambda must run
    // inside the try block of call.
    return [](const net::HttpResponse& r) -> T {
        auto json = r.json();
        if (!json) throw sprig::FormatError(json.error().message);
        return readAs<T>(*json);
    };
}

}  // namespace

// Not a coroutine itself: the body is built from request before call returns its task, so request
// need not outlive this function. The methods below work the same way.
QCoro::Task<sprig::Result<SuccessResponse>> WardenApi::magicLink(MagicLinkRequest request) {
    return call<SuccessResponse>("POST", "/warden/sign-in/magic-link", request.toJson(), jsonAs<SuccessResponse>());
}

QCoro::Task<sprig::Result<WardenUser>> WardenApi::social(SocialRequest request) {
    return call<WardenUser>("POST", "/warden/social/", request.toJson(), jsonAs<WardenUser>());
}

QCoro::Task<sprig::Result<WardenUserSession>> WardenApi::verifyMagicLink(VerifyTokenRequest request) {
    return call<WardenUserSession>("POST", "/warden/magic-link/verify", request.toJson(), jsonAs<WardenUserSession>());
}

QCoro::Task<sprig::Result<WardenUser>> WardenApi::getCurrentUser() {
    return call<WardenUser>("GET", "/warden/user/current-user", std::nullopt, jsonAs<WardenUser>());
}

QCoro::Task<sprig::Result<WardenUser>> WardenApi::updateDetails(UpdateUserRequest request) {
    return call<WardenUser>("POST", "/warden/user/update-details", request.toJson(), jsonAs<WardenUser>());
}

QCoro::Task<sprig::Result<WardenUser>> WardenApi::changeEmail(ChangeEmailRequest request) {
    return call<WardenUser>("POST", "/warden/user/change-email", request.toJson(), jsonAs<WardenUser>());
}

QCoro::Task<sprig::Result<WardenUser>> WardenApi::verifyChangeEmail(VerifyTokenRequest request) {
    return call<WardenUser>("POST", "/warden/user/change-email/verify", request.toJson(), jsonAs<WardenUser>());
}

QCoro::Task<sprig::Result<SuccessResponse>> WardenApi::deleteUser(DeleteUserRequest request) {
    return call<SuccessResponse>("DELETE", "/warden/user/delete-user", request.toJson(), jsonAs<SuccessResponse>());
}

QCoro::Task<sprig::Result<SuccessResponse>> WardenApi::verifyDeleteUser(VerifyTokenRequest request) {
    return call<SuccessResponse>("POST", "/warden/user/delete-user/verify", request.toJson(),
                                 jsonAs<SuccessResponse>());
}

// The reply is the upload address as plain text, not JSON. An empty body gives no address, which
// User::updateImage treats as a failure and User::removeImage ignores.
QCoro::Task<sprig::Result<std::optional<std::string>>> WardenApi::updateImage(UpdateImageBody body) {
    return call<std::optional<std::string>>("POST", "/warden/user/update-image", body.toJson(),
                                            [](const net::HttpResponse& r) {
                                                if (r.body.isEmpty()) return std::optional<std::string>();
                                                return std::optional<std::string>(r.body.toStdString());
                                            });
}

QCoro::Task<sprig::Result<WardenSession>> WardenApi::currentSession() {
    return call<WardenSession>("GET", "/warden/session/current-session", std::nullopt, jsonAs<WardenSession>());
}

QCoro::Task<sprig::Result<std::vector<WardenSession>>> WardenApi::listSessions() {
    return call<std::vector<WardenSession>>("GET", "/warden/session/list-sessions", std::nullopt,
                                            [](const net::HttpResponse& r) {
                                                auto json = r.json();
                                                if (!json) throw sprig::FormatError(json.error().message);
                                                if (!json->is_array())
                                                    throw sprig::FormatError("The session list is not an array");
                                                std::vector<WardenSession> out;
                                                out.reserve(json->size());
                                                // One item that fromJson rejects by throwing fails
                                                // the whole list, so callers never get part of it.
                                                for (const auto& item : *json)
                                                    out.push_back(WardenSession::fromJson(item));
                                                return out;
                                            });
}

QCoro::Task<sprig::Result<SuccessResponse>> WardenApi::revokeSession(RevokeSessionRequest request,
                                                                     std::optional<std::string> bearer) {
    net::HttpHeaders headers;
    // For the bearer abc the header reads Authorization: Bearer abc. Without one the header list
    // stays empty, and the token in the request body still names the session to end.
    if (bearer) headers.append(qMakePair(QByteArray("Authorization"), "Bearer " + QByteArray::fromStdString(*bearer)));
    return call<SuccessResponse>("POST", "/warden/session/revoke-session", request.toJson(), jsonAs<SuccessResponse>(),
                                 std::move(headers));
}

}  // namespace warden
