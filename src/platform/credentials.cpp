/*
 * Keeps secrets through asynchronous keychain jobs and turns to memory when no service answers.
 * Each keychain operation sets up a job, suspends on JobAwaiter and then reads the result off the
 * job. The first job that finds no service sets fallback_; nothing sets it back, so later
 * operations work on runOnly_ and start no more jobs. The fake offers the same coroutines over a
 * plain hash.
 */
#include "platform/credentials.hpp"

#include <qt6keychain/keychain.h>

#include <QObject>

#include <coroutine>

namespace platform {

namespace {

// Starts a keychain job and resumes once it has finished. The job deletes
// itself after its finished signal, so its results are read before the next
// return to the event loop.
class JobAwaiter {
public:
    explicit JobAwaiter(QKeychain::Job* job) : job_(job) {}
    // The job starts only in await_suspend, so there is never a result to skip the suspension for.
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) {
        // Connected before start() so that the signal cannot be missed, and single-shot because a
        // coroutine must not be resumed twice for one suspension.
        QObject::connect(job_, &QKeychain::Job::finished, job_, [handle](QKeychain::Job*) { handle.resume(); },
                         Qt::SingleShotConnection);
        job_->start();
    }
    void await_resume() const noexcept {}

private:
    QKeychain::Job* job_;
};

// No store answered at all, as opposed to a refusal or a missing entry.
bool noService(QKeychain::Error error) {
    // OtherError counts as well, so an unspecific failure also moves the store to memory.
    return error == QKeychain::NoBackendAvailable || error == QKeychain::NotImplemented ||
           error == QKeychain::OtherError;
}

}  // namespace

KeychainCredentialStore::KeychainCredentialStore(QString service) : service_(std::move(service)) {}

void KeychainCredentialStore::fallBack(const QString& reason) {
    // Several operations may be waiting on jobs when the service proves absent, and each then
    // comes here; testing the flag first keeps it to one warning.
    if (!fallback_) {
        // Without a session bus or a keyring on it, QtKeychain says no more than "Unknown error".
        const QString detail = reason.isEmpty() || reason == QLatin1String("Unknown error")
                                   ? QString()
                                   : QStringLiteral(" (%1)").arg(reason);
        qWarning("credentials: no keyring service is running, so the sign-in lasts for this run only%s",
                 qPrintable(detail));
    }
    fallback_ = true;
}

// The key is taken by value so that the coroutine has its own copy after the suspension, when the
// caller's string may be gone.
QCoro::Task<std::optional<QString>> KeychainCredentialStore::read(QString key) {
    if (fallback_) co_return runOnly_.contains(key) ? std::optional<QString>(runOnly_.value(key)) : std::nullopt;
    auto* job = new QKeychain::ReadPasswordJob(service_);
    // With this off, a missing backend comes back as an error instead of QtKeychain turning to
    // plain-text settings.
    job->setInsecureFallback(false);
    job->setKey(key);
    JobAwaiter finished(job);
    co_await finished;
    if (job->error() == QKeychain::NoError) co_return job->textData();
    // A missing entry is an ordinary answer, so it is not logged.
    if (job->error() == QKeychain::EntryNotFound) co_return std::nullopt;
    if (noService(job->error())) {
        fallBack(job->errorString());
        // A write may have put the secret in memory while this read was waiting.
        co_return runOnly_.contains(key) ? std::optional<QString>(runOnly_.value(key)) : std::nullopt;
    }
    qWarning("credentials: cannot read %s: %s", qPrintable(key), qPrintable(job->errorString()));
    co_return std::nullopt;
}

QCoro::Task<void> KeychainCredentialStore::write(QString key, QString secret) {
    if (!fallback_) {
        auto* job = new QKeychain::WritePasswordJob(service_);
        job->setInsecureFallback(false);
        job->setKey(key);
        job->setTextData(secret);
        JobAwaiter finished(job);
        co_await finished;
        if (job->error() == QKeychain::NoError) co_return;
        // A refusal leaves fallback_ unset, so the next write tries the keychain again.
        if (!noService(job->error())) {
            qWarning("credentials: cannot store %s: %s; keeping it for this run only", qPrintable(key),
                     qPrintable(job->errorString()));
        } else {
            fallBack(job->errorString());
        }
    }
    // Reached when the store was already in fallback and after either kind of failure; a
    // successful job has returned above.
    runOnly_.insert(key, secret);
}

QCoro::Task<void> KeychainCredentialStore::remove(QString key) {
    // Done before the job, so the copy in memory is gone whatever the keychain answers.
    runOnly_.remove(key);
    if (fallback_) co_return;
    auto* job = new QKeychain::DeletePasswordJob(service_);
    job->setInsecureFallback(false);
    job->setKey(key);
    JobAwaiter finished(job);
    co_await finished;
    // An entry that was not there is as good as removed, so it passes without a warning.
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound) {
        if (noService(job->error())) fallBack(job->errorString());
        else qWarning("credentials: cannot remove %s: %s", qPrintable(key), qPrintable(job->errorString()));
    }
}

QCoro::Task<std::optional<QString>> FakeCredentialStore::read(QString key) {
    // value() alone would give a default string for an unknown key, which the caller could not
    // tell from a stored one.
    if (!secrets.contains(key)) co_return std::nullopt;
    co_return secrets.value(key);
}

QCoro::Task<void> FakeCredentialStore::write(QString key, QString secret) {
    secrets.insert(key, secret);
    // Nothing is awaited here; the co_return is what makes the function a coroutine that yields a
    // Task.
    co_return;
}

QCoro::Task<void> FakeCredentialStore::remove(QString key) {
    secrets.remove(key);
    co_return;
}

}  // namespace platform
