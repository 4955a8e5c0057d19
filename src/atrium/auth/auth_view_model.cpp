/*
 * Keeps the sign-in state and runs the requests behind it. What is known of the address, user and
 * session decides the step through stepFor(), while two flags tell the page about loading and
 * errors. User and session arrive through the subscriptions made in initialize(), so a sign-in
 * that completes elsewhere still moves the page on. Most requests raise the loading flag, wait for
 * the client and then either settle the state or go through fail(). The object must be owned by a
 * shared_ptr, because the requests and subscriptions take pointers to it from itself.
 */
#include "atrium/auth/auth_view_model.hpp"

#include "atrium/account/account.hpp"
#include "atrium/shell/shell.hpp"
#include "atrium/state/atrium_services.hpp"

#include "keystone/core/error_handler.hpp"
#include "keystone/core/toasts.hpp"
#include "warden/warden.hpp"

#include <chrono>

namespace atrium {

using keystone::ToastType;

namespace {
constexpr sprig::Millis kErrorToast{std::chrono::seconds{5}};
}

std::string AuthViewModelState::toString() const {
    return "AuthViewModelState(email: " + (email ? email->toString() : std::string("null")) +
           ", user: " + (user ? user->toString() : std::string("null")) +
           ", session: " + (session ? session->toString() : std::string("null")) + ")";
}

// An address without a user means a mail is on its way, so verify. A user with a session goes to
// the name step; whether a name is already set is not looked at here. A user without a session
// selects nothing. The first test ignores the session, so clearing address and user is enough to
// return to the e-mail step.
std::optional<AuthStep> stepFor(const AuthViewModelState& state) {
    if (!state.email && !state.user) return AuthStep::email;
    if (state.email && !state.user) return AuthStep::verify;
    if (state.user && state.session) return AuthStep::name;
    return std::nullopt;
}

AuthViewModel::AuthViewModel(std::shared_ptr<warden::Warden> warden, std::shared_ptr<keystone::Toasts> toasts,
                             std::shared_ptr<Router> router)
    : warden_(std::move(warden)), toasts_(std::move(toasts)), router_(std::move(router)) {}

// Changes a copy and sets it once, so fields that belong together, such as loading and error,
// reach the listeners in one state.
void AuthViewModel::update(const std::function<void(State&)>& change) {
    State next = state_.state();
    change(next);
    state_.setState(std::move(next));
}

// The shared end of a failed request. Clearing the loading flag unlocks the fields again, and the
// address, user and session are kept, so the user stays on the same step and can retry. Without a
// code the error handler picks the message.
void AuthViewModel::fail(const std::optional<std::string>& code) {
    toasts_->addMessage(keystone::ErrorHandler::auth(code), ToastType::error, kErrorToast);
    update([](State& s) {
        s.isLoading = false;
        s.isError = true;
    });
}

void AuthViewModel::initialize() {
    // A second call would subscribe twice and apply each change twice.
    if (initialized_) return;
    initialized_ = true;
    // Weak: the subscriptions end with the view model, which must not be kept by them.
    std::weak_ptr<AuthViewModel> weak = weak_from_this();
    // The user whose session this device carries, not the stored rows: those
    // outlive a sign-out for a moment, and a page opened then would take the
    // leaving user's address and show the verify step for a mail never sent.
    userSub_ = warden_->signedInUserChanges().subscribe([weak](const std::optional<warden::WardenUser>& user) {
        auto self = weak.lock();
        if (!self) return;
        self->update([&](State& s) {
            // The address is only overwritten by a real user. When there is none, the one typed in
            // stays, and with it the verify step that waits for the mail to be opened.
            if (user) s.value.email.emplace(user->email);
            s.value.user = user;
        });
    });
    sessionSub_ = warden_->sessionChanges().subscribe([weak](const std::optional<warden::WardenSession>& session) {
        auto self = weak.lock();
        if (!self) return;
        self->update([&](State& s) { s.value.session = session; });
    });
}

QCoro::Task<void> AuthViewModel::onContinueWithEmail(warden::EmailAddress email) {
    // Keeps the view model alive across the wait: the page drops the returned task and calls
    // through a weak pointer. The other requests do the same.
    auto self = shared_from_this();
    if (!email.isValid()) {
        // Nothing is sent. The error flag alone makes the e-mail step validate its field and show
        // why.
        update([](State& s) { s.isError = true; });
        co_return;
    }
    update([](State& s) {
        s.isLoading = true;
        s.isError = false;
    });
    auto sending = warden_->signIn().magicLink(email.getOrCrash());
    auto sent = co_await sending;
    if (!sent) {
        fail(sent.error().code());
        co_return;
    }
    // Replaces the whole state. With an address and neither user nor session, stepFor() gives the
    // verify step; both flags go back to false.
    state_.setState(State{AuthViewModelState{std::move(email), std::nullopt, std::nullopt}, false, false});
}

QCoro::Task<void> AuthViewModel::resendEmail() {
    auto self = shared_from_this();
    const auto& email = state().value.email;
    // Checked before getOrCrash(), which needs a valid address.
    if (!email || !email->isValid()) {
        fail(std::nullopt);
        co_return;
    }
    auto sending = warden_->signIn().magicLink(email->getOrCrash());
    auto sent = co_await sending;
    // A success leaves the state alone, as the verify step shows its own cool-down. A failure sets
    // the error flag but keeps the address, so the step does not change.
    if (!sent) fail(sent.error().code());
}

// An empty state selects the e-mail step. No sign-out is asked for, and the subscriptions go on.
void AuthViewModel::notYou() { state_.setState(State{}); }

QCoro::Task<void> AuthViewModel::onContinueWithGithub() { return social(warden::SocialProvider::github); }
QCoro::Task<void> AuthViewModel::onContinueWithGoogle() { return social(warden::SocialProvider::google); }

QCoro::Task<void> AuthViewModel::social(warden::SocialProvider provider) {
    auto self = shared_from_this();
    update([](State& s) {
        s.isLoading = true;
        s.isError = false;
    });
    auto starting = warden_->signIn().social(provider);
    auto started = co_await starting;
    if (!started) {
        fail(started.error().code());
        co_return;
    }
    // Success here only ends the loading. No user is set, so the step changes when the
    // subscriptions deliver one.
    update([](State& s) { s.isLoading = false; });
}

QCoro::Task<bool> AuthViewModel::verifyEmailLink(std::string token) {
    auto self = shared_from_this();
    // The verification page sits above the sign-in page: it goes first, so
    // no spinner is left showing whatever the answer.
    router_->maybePop();
    auto verifying = warden_->magicLink().verify(std::move(token));
    auto verified = co_await verifying;
    if (!verified) {
        fail(verified.error().code());
        co_return false;
    }
    // The state is not touched on success; the new user and session come in through the
    // subscriptions.
    co_return true;
}

QCoro::Task<void> AuthViewModel::updateName(warden::FirstName firstName, std::string lastName) {
    auto self = shared_from_this();
    // Stops an invalid name before getOrCrash() and before any request; the error flag brings up
    // the message on the name step.
    if (!firstName.isValid()) {
        update([](State& s) {
            s.isLoading = false;
            s.isError = true;
        });
        co_return;
    }
    update([](State& s) {
        s.isLoading = true;
        s.isError = false;
    });
    auto saving = warden_->user().updateName(firstName.getOrCrash(), std::move(lastName));
    auto saved = co_await saving;
    if (!saved) {
        fail(saved.error().code());
        co_return;
    }
    update([&](State& s) {
        // Takes the user from the answer itself, so the state has the new name without waiting for
        // the subscription.
        s.value.user = *saved;
        s.isLoading = false;
    });
}

QCoro::Task<void> AuthViewModel::signOut() {
    auto self = shared_from_this();
    update([](State& s) {
        s.isLoading = true;
        s.isError = false;
    });
    // The client signs out locally whatever the server says.
    auto leaving = warden_->signOut();
    co_await leaving;
    // The session is not cleared here. With address and user gone, stepFor() already selects the
    // e-mail step, and the session subscription reports its own change.
    update([](State& s) {
        s.value.email.reset();
        s.value.user.reset();
        s.isLoading = false;
    });
}

const Provider<AuthViewModel> authViewModelProvider{
    "authViewModelProvider", Lifetime::releaseWhenUnused, [](ProviderContainer& c, const NoKey&) {
        auto services = c.read(atriumProvider);
        // Only a WardenAccount has a client to hand over; for any other kind of account the cast
        // gives null and so does the view model's client.
        auto account = std::dynamic_pointer_cast<WardenAccount>(services->account);
        return std::make_shared<AuthViewModel>(account ? account->wardenPtr() : nullptr, services->toasts,
                                               services->router);
    }};

}  // namespace atrium
