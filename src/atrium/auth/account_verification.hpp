#pragma once
// The last step of an e-mail change and of an account deletion: the token of
// the mailed link goes to the server once. Each shows its progress and its
// outcome as toasts and closes the verification page before it asks, so the
// user is back where they were whatever the answer.

#include "atrium/providers/provider_container.hpp"

#include <QCoro/QCoroTask>

#include <memory>
#include <string>

namespace keystone {
class Toasts;
}
namespace warden {
class Warden;
}

namespace atrium {

class Router;

class AccountVerification : public std::enable_shared_from_this<AccountVerification> {
public:
    AccountVerification(std::shared_ptr<warden::Warden> warden, std::shared_ptr<keystone::Toasts> toasts,
                        std::shared_ptr<Router> router);

    // The account client stores the changed user; true on success.
    QCoro::Task<bool> verifyChangeEmail(std::string token);
    // The account client forgets the user, which signs this device out.
    QCoro::Task<bool> verifyDeleteUser(std::string token);

private:
    std::shared_ptr<warden::Warden> warden_;
    std::shared_ptr<keystone::Toasts> toasts_;
    std::shared_ptr<Router> router_;
};

extern const Provider<AccountVerification> accountVerificationProvider;

}  // namespace atrium
