#pragma once
// The saved session token: one secret under "token" in the credential store.
// A token that an older build left under "token" in the key-value
// preferences is moved into the credential store and removed from there.

#include "platform/credentials.hpp"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <string>

class QSettings;

namespace warden {

class TokenStorage {
public:
    // `preferences` null: the application's own preferences.
    TokenStorage(std::shared_ptr<platform::CredentialStore> credentials, std::shared_ptr<QSettings> preferences);

    QCoro::Task<std::optional<std::string>> read();
    QCoro::Task<void> write(std::string token);
    QCoro::Task<void> remove();

private:
    std::shared_ptr<platform::CredentialStore> credentials_;
    std::shared_ptr<QSettings> preferences_;
};

}  // namespace warden
