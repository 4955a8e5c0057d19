#pragma once
// The self-updater. It reads a signed manifest, offers a newer version, fetches
// its archive into a private staging folder, and restarts into it.
//
// Nothing downloaded is trusted on its word: the manifest must come over HTTPS
// (or from this machine) and carry an Ed25519 signature by the key the program
// was built with; the archive must match the manifest's SHA-256 and size
// before it replaces anything; an older or equal version is never offered.
//
// Manifest document: {"payload": base64 of the signed JSON, "signature": base64}
// Signed JSON: {"name", "version" ("2.1.0"), "mandatory", "releasePage",
//               "linux": {"url", "sha256" (hex), "size" (bytes)}}
// The Linux archive is the program file itself.

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

class QFile;
class QNetworkAccessManager;
class QNetworkReply;

namespace platform {

struct UpdateValues {
    bool updateNeeded = false;  // a newer version is listed for this platform
    bool mandatory = false;
    bool skipped = false;  // for this run
    bool downloading = false;
    bool downloaded = false;
    double progress = 0;          // 0 to 1 of the running download
    qint64 downloadSizeKb = 0;    // size of the archive in kilobytes
    QString applicationName = {};
    QString version = {};
    QUrl releasePage = {};        // where to get it by hand
    bool canInstall = true;       // false: the installed program cannot be replaced here

    bool operator==(const UpdateValues&) const = default;
};

class Updater : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    const UpdateValues& values() const { return values_; }
    virtual void downloadUpdate() = 0;
    virtual void restart() = 0;
    void skipUpdate();

signals:
    void changed();

protected:
    void setValues(UpdateValues values);

private:
    UpdateValues values_;
};

// Keeps what it was asked; the test moves it through its states.
class FakeUpdater final : public Updater {
    Q_OBJECT

public:
    using Updater::Updater;
    using Updater::setValues;
    void downloadUpdate() override;
    void restart() override { ++restarts; }
    int downloads = 0;
    int restarts = 0;
};

struct UpdateManifest {
    QString name;
    QString version = {};
    bool mandatory = false;
    QUrl releasePage;
    QUrl archiveUrl;
    QByteArray sha256;  // raw 32 bytes
    qint64 size = 0;
};

// Whether `signature` is `publicKey`'s (raw 32 bytes) Ed25519 signature of `message`.
bool verifyEd25519(const QByteArray& publicKey, const QByteArray& message, const QByteArray& signature);
// The manifest when its signature is good and its fields are sound; else why not.
std::expected<UpdateManifest, QString> readSignedManifest(const QByteArray& document, const QByteArray& publicKey);
// Compares dotted numeric versions ("2.10.0" > "2.9"); missing parts count as 0.
int compareVersions(const QString& a, const QString& b);
// https, or plain http to this machine.
bool isTrustedUpdateAddress(const QUrl& url);

struct ArchiveUpdaterOptions {
    QUrl manifestUrl = {};
    QByteArray publicKey = {};      // raw 32 bytes; empty turns updates off
    QString currentVersion = {};
    QString installedProgram = {};  // the file the archive replaces
    QString stagingDir = {};        // made private (owner only) before use
    // Starts the installed program again and ends this one.
    std::function<void(const QString& program)> relaunch = {};
};

class ArchiveUpdater final : public Updater {
    Q_OBJECT

public:
    // Starts the version check at once.
    explicit ArchiveUpdater(ArchiveUpdaterOptions options, QObject* parent = nullptr);
    ~ArchiveUpdater() override;

    void downloadUpdate() override;
    // Replaces the installed program with the checked download, then relaunches.
    void restart() override;

    // Whether the version check has ended, and why the last manifest, archive
    // or installation was refused (empty when none was).
    bool checked() const { return checked_; }
    const QString& refusal() const { return refusal_; }
    QString stagedFile() const;

private:
    QCoro::Task<void> check();
    void refuse(const QString& why);
    void finishDownload();

    ArchiveUpdaterOptions options_;
    std::unique_ptr<QNetworkAccessManager> network_;
    std::optional<UpdateManifest> manifest_;
    QPointer<QNetworkReply> reply_;
    std::unique_ptr<QFile> staging_;
    qint64 received_ = 0;
    bool checked_ = false;
    QString refusal_;
};

}  // namespace platform
