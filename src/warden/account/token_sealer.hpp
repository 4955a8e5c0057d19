#pragma once
// Seals session tokens before they reach the account store: AES-256-GCM under
// a key that lives in the credential store, bound to the session's id, so a
// copied store file shows no token and a sealed token moved to another row
// does not open.

#include "platform/credentials.hpp"
#include "sprig/result.hpp"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace warden {

class TokenSealer {
public:
    static constexpr int kKeyBytes = 32;
    static inline const QString kKeyName = QStringLiteral("warden-store-key");

    explicit TokenSealer(QByteArray key);  // kKeyBytes bytes

    // The key from the credential store, made and stored there on first use.
    static QCoro::Task<sprig::Result<TokenSealer>> load(std::shared_ptr<platform::CredentialStore> credentials);

    // "v1." followed by base64 of nonce, cipher text and tag.
    std::string seal(std::string_view token, std::string_view sessionId) const;
    // None when the text was not sealed by this key for this session, or was altered.
    std::optional<std::string> open(std::string_view sealed, std::string_view sessionId) const;

private:
    QByteArray key_;
};

}  // namespace warden
