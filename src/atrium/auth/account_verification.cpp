/*
 * Completes an email change or an account deletion from a token and reports the outcome in toasts.
 * Both methods show a loading toast, ask the router to leave the current page, await the account
 * client, then replace the loading toast with a success or error one that lasts 5 seconds. They
 * return true only when the client call succeeded.
 */
#include "atrium/auth/account_verification.hpp"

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
constexpr sprig::Millis kToastLifetime{std::chrono::seconds{5}};
}

AccountVerification::AccountVerification(std::shared_ptr<warden::Warden> warden,
                                         std::shared_ptr<keystone::Toasts> toasts, std::shared_ptr<Router> router)
    : warden_(std::move(warden)), toasts_(std::move(toasts)), router_(std::move(router)) {}

QCoro::Task<bool> AccountVerification::verifyChangeEmail(std::string token) {
    // Holds the object across the co_await: its provider releases it when unused, which could
    // otherwise happen while the request is under way. The object must be owned by a shared_ptr.
    auto self = shared_from_this();
    // The loading toast is given no lifetime here, so its id is kept to remove it on both
    // outcomes.
    const std::string loading = toasts_->addMessage("Changing email", ToastType::loading).id;
    router_->maybePop();
    auto verifying = warden_->user().verifyChangeEmail(std::move(token));
    auto verified = co_await verifying;
    toasts_->removeMessage(loading);
    if (!verified) {
        toasts_->addMessage(keystone::ErrorHandler::auth(verified.error().code()), ToastType::error, kToastLifetime);
        co_return false;
    }
    toasts_->addMessage("Email changed successfully", ToastType::success, kToastLifetime);
    co_return true;
}

QCoro::Task<bool> AccountVerification::verifyDeleteUser(std::string token) {
    auto self = shared_from_this();
    const std::string loading = toasts_->addMessage("Deleting account", ToastType::loading).id;
    router_->maybePop();
    auto verifying = warden_->user().verifyDelete(std::move(token));
    auto verified = co_await verifying;
    toasts_->removeMessage(loading);
    if (!verified) {
        toasts_->addMessage(keystone::ErrorHandler::auth(verified.error().code()), ToastType::error, kToastLifetime);
        co_return false;
    }
    toasts_->addMessage("Account deleted successfully", ToastType::success, kToastLifetime);
    co_return true;
}

const Provider<AccountVerification> accountVerificationProvider{
    "accountVerificationProvider", Lifetime::releaseWhenUnused, [](ProviderContainer& c, const NoKey&) {
        auto services = c.read(atriumProvider);
        // The warden client comes only from a WardenAccount. For any other kind of account the
        // cast gives null, and the object is built without a client.
        auto account = std::dynamic_pointer_cast<WardenAccount>(services->account);
        return std::make_shared<AccountVerification>(account ? account->wardenPtr() : nullptr, services->toasts,
                                                     services->router);
    }};

}  // namespace atrium
