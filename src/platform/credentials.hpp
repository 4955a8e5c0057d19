#pragma once
// The operating system's secure credential store (the Secret Service on Linux,
// the keychain on macOS), behind an interface with a fake for tests.

#include <QHash>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace platform {

class CredentialStore {
public:
    virtual ~CredentialStore() = default;
    // The secret under `key`, or none when nothing is stored there.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<void> write(QString key, QString secret) = 0;
    virtual QCoro::Task<void> remove(QString key) = 0;
    // Whether what is written lasts beyond this run.
    virtual bool keepsSecrets() const { return true; }
};

// QtKeychain over the platform's store, under one service name. Where no
// keyring service answers, secrets are kept in memory for this run only and a
// warning says so once: they are never written anywhere in the clear.
class KeychainCredentialStore final : public CredentialStore {
public:
    explicit KeychainCredentialStore(QString service = QStringLiteral("framewright"));
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString secret) override;
    QCoro::Task<void> remove(QString key) override;

    bool usingRunOnlyFallback() const { return fallback_; }
    bool keepsSecrets() const override { return !fallback_; }

private:
    void fallBack(const QString& reason);

    QString service_;
    bool fallback_ = false;
    QHash<QString, QString> runOnly_;
};

// Keeps secrets in memory; tests read back what was stored.
class FakeCredentialStore final : public CredentialStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString secret) override;
    QCoro::Task<void> remove(QString key) override;

    bool keepsSecrets() const override { return !runOnly; }

    QHash<QString, QString> secrets;
    bool runOnly = false;  // as a store without a keyring service behind it
};

}  // namespace platform
