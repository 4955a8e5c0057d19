/*
 * Keeps the session token in the credential store, with each method waiting for the store's
 * operation to end. A read looks in the preferences first and, if a token is there, moves it to
 * the credential store before returning it.
 */
#include "warden/auth/token_storage.hpp"

#include <QSettings>

namespace warden {

namespace {
const QString kTokenKey = QStringLiteral("token");
}

TokenStorage::TokenStorage(std::shared_ptr<platform::CredentialStore> credentials,
                           std::shared_ptr<QSettings> preferences)
    : credentials_(std::move(credentials)),
      preferences_(preferences ? std::move(preferences) : std::make_shared<QSettings>()) {}

QCoro::Task<std::optional<std::string>> TokenStorage::read() {
    // Local copies keep both stores alive across the co_await.
    auto credentials = credentials_;
    auto preferences = preferences_;
    if (preferences->contains(kTokenKey)) {
        // Moved out of the clear text first, whatever the credential store holds.
        const QString legacy = preferences->value(kTokenKey).toString();
        // Written before the old entry is removed, so a stop in between leaves the token in the
        // preferences, and the next read moves it again.
        auto pending1 = credentials->write(kTokenKey, legacy);
        co_await pending1;
        preferences->remove(kTokenKey);
        preferences->sync();
        co_return legacy.toStdString();
    }
    auto pending2 = credentials->read(kTokenKey);
    const std::optional<QString> token = co_await pending2;
    if (!token) co_return std::nullopt;
    co_return token->toStdString();
}

QCoro::Task<void> TokenStorage::write(std::string token) {
    auto credentials = credentials_;
    auto pending3 = credentials->write(kTokenKey, QString::fromStdString(token));
    co_await pending3;
}

QCoro::Task<void> TokenStorage::remove() {
    auto credentials = credentials_;
    auto pending4 = credentials->remove(kTokenKey);
    co_await pending4;
}

}  // namespace warden
