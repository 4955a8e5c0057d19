#pragma once
// The account server's HTTP API under "/warden/", on the shared HTTP client
// (its base URL and its account header). A failure is the error code of the
// account rule: a refusal's text body, else the client's description of the
// failure, else "server_error" (also for a reply that cannot be read).

#include "warden/auth/requests.hpp"
#include "warden/net/http_client.hpp"

#include "sprig/result.hpp"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace warden {

class WardenApi {
public:
    explicit WardenApi(std::shared_ptr<net::HttpClient> client);

    QCoro::Task<sprig::Result<SuccessResponse>> magicLink(MagicLinkRequest request);
    QCoro::Task<sprig::Result<WardenUser>> social(SocialRequest request);
    QCoro::Task<sprig::Result<WardenUserSession>> verifyMagicLink(VerifyTokenRequest request);
    QCoro::Task<sprig::Result<WardenUser>> getCurrentUser();
    QCoro::Task<sprig::Result<WardenUser>> updateDetails(UpdateUserRequest request);
    QCoro::Task<sprig::Result<WardenUser>> changeEmail(ChangeEmailRequest request);
    QCoro::Task<sprig::Result<WardenUser>> verifyChangeEmail(VerifyTokenRequest request);
    QCoro::Task<sprig::Result<SuccessResponse>> deleteUser(DeleteUserRequest request);
    QCoro::Task<sprig::Result<SuccessResponse>> verifyDeleteUser(VerifyTokenRequest request);
    // The upload address as the reply's text; none for an empty reply.
    QCoro::Task<sprig::Result<std::optional<std::string>>> updateImage(UpdateImageBody body);
    QCoro::Task<sprig::Result<WardenSession>> currentSession();
    QCoro::Task<sprig::Result<std::vector<WardenSession>>> listSessions();
    // `bearer` authorises this one request when the shared header is already gone.
    QCoro::Task<sprig::Result<SuccessResponse>> revokeSession(RevokeSessionRequest request,
                                                              std::optional<std::string> bearer = std::nullopt);

    const std::shared_ptr<net::HttpClient>& client() const { return client_; }

private:
    template <typename T, typename Read>
    QCoro::Task<sprig::Result<T>> call(QByteArray method, QString path, std::optional<sprig::Json> body, Read read,
                                       net::HttpHeaders headers = {});

    std::shared_ptr<net::HttpClient> client_;
};

}  // namespace warden
