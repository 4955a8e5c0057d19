#pragma once
// App links: the account links the server mails ("framewright-atrium://<web
// domain>/auth/verify?token=…") reach the program through the scheme handler
// or a second start, and are handed to the application as locations.
//
// Links carry one-time tokens: they are never logged nor stored.

#include <QString>

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace platform {

inline constexpr std::string_view kAppLinkScheme = "framewright-atrium";
// Where the account links lead: sign-in, e-mail change and account deletion.
inline constexpr std::array<std::string_view, 3> kAccountLinkPaths{"/auth/verify", "/verify-change-email",
                                                                  "/verify-delete-user"};

// The location a link leads to ("/auth/verify?token=…"), or none unless the
// link has the app-link scheme, the web domain (host and port) of
// `webDomain` ("app.example.com" or "https://app.example.com:8443"), one of the
// account paths and exactly one non-empty token. Only the token is carried on.
std::optional<QString> appLinkLocation(const QString& link, const QString& webDomain);

// Incoming links, in the order they came. Links that arrive while nobody
// listens wait for the first listener, so a link given at start is not lost.
class AppLinks {
public:
    using Listener = std::function<void(const QString& link)>;

    virtual ~AppLinks() = default;
    // The one listener from now on; nullptr stops listening.
    virtual void listen(Listener listener) = 0;
};

// Fed by the program's entry (the command line and later starts) and by tests.
class AppLinkInbox final : public AppLinks {
public:
    void listen(Listener listener) override;
    void deliver(const QString& link);
    std::size_t waiting() const { return waiting_.size(); }

private:
    Listener listener_;
    std::deque<QString> waiting_;
};

}  // namespace platform
