#pragma once
// The state holder of the sign-in page: the address entered, the account user
// and this device's session, which together decide the step shown, and every
// sign-in action against the account client. Failures become error toasts;
// nothing is thrown to the page.

#include "atrium/providers/provider_container.hpp"
#include "atrium/providers/state_holder.hpp"

#include "keystone/core/model_state.hpp"
#include "sprig/stream.hpp"
#include "warden/account/models.hpp"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <string>

namespace keystone {
class Toasts;
}
namespace warden {
class Warden;
}

namespace atrium {

class Router;

struct AuthViewModelState {
    std::optional<warden::EmailAddress> email;
    std::optional<warden::WardenUser> user;
    std::optional<warden::WardenSession> session;

    bool operator==(const AuthViewModelState&) const = default;
    // "AuthViewModelState(email: …, user: …, session: …)"; the session hides its token.
    std::string toString() const;
};

// The step of the sign-in page a state selects; none keeps the current one.
enum class AuthStep { email = 0, verify = 1, name = 2 };
std::optional<AuthStep> stepFor(const AuthViewModelState& state);

class AuthViewModel : public std::enable_shared_from_this<AuthViewModel> {
public:
    using State = keystone::FramewrightModelState<AuthViewModelState>;

    AuthViewModel(std::shared_ptr<warden::Warden> warden, std::shared_ptr<keystone::Toasts> toasts,
                  std::shared_ptr<Router> router);
    AuthViewModel(const AuthViewModel&) = delete;
    AuthViewModel& operator=(const AuthViewModel&) = delete;

    const State& state() const { return state_.state(); }
    // The current state now, then every change.
    sprig::Stream<State> changes() const { return state_.changes(); }

    // Follows the stored user and session until the view model goes; once.
    void initialize();
    QCoro::Task<void> onContinueWithEmail(warden::EmailAddress email);
    QCoro::Task<void> resendEmail();
    void notYou();
    QCoro::Task<void> onContinueWithGithub();
    QCoro::Task<void> onContinueWithGoogle();
    // Closes the verification page first; false when the token was refused.
    QCoro::Task<bool> verifyEmailLink(std::string token);
    QCoro::Task<void> updateName(warden::FirstName firstName, std::string lastName);
    QCoro::Task<void> signOut();

private:
    QCoro::Task<void> social(warden::SocialProvider provider);
    // Error toast for 5 seconds, not loading, in error; the value is kept.
    void fail(const std::optional<std::string>& code);
    void update(const std::function<void(State&)>& change);

    std::shared_ptr<warden::Warden> warden_;
    std::shared_ptr<keystone::Toasts> toasts_;
    std::shared_ptr<Router> router_;
    StateHolder<State> state_{State{}};
    sprig::Subscription userSub_;
    sprig::Subscription sessionSub_;
    bool initialized_ = false;
};

// Released when no page holds it, so the next visit starts afresh. Reads the
// account client from the composition root's account.
extern const Provider<AuthViewModel> authViewModelProvider;

}  // namespace atrium
