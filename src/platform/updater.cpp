/*
 * Finds, fetches and installs a newer program file, guided by a signed manifest. `ArchiveUpdater`
 * starts `check` on construction; a valid, newer manifest is kept in `manifest_`, and without it
 * the later steps return at once. `downloadUpdate` streams the archive into a staging file,
 * `finishDownload` compares it with the listed size and SHA-256, and `restart` repeats that
 * comparison before replacing the program. The state shown to the user lives in one
 * `UpdateValues`, altered through `setValues`; refusals are kept as text and logged.
 */
#include "platform/updater.hpp"

#include <QCoro/QCoroNetworkReply>
#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>

#include <openssl/evp.h>

#include <cstdio>

namespace platform {

void Updater::skipUpdate() {
    UpdateValues next = values_;
    next.skipped = true;
    setValues(next);
}

// Callers alter a copy and hand it back whole, so a step that changes several fields gives one
// `changed`, and one that changes nothing gives none.
void Updater::setValues(UpdateValues values) {
    if (values == values_) return;
    values_ = std::move(values);
    emit changed();
}

// Transfers nothing: it counts the calls and shows the state of a download under way.
void FakeUpdater::downloadUpdate() {
    ++downloads;
    UpdateValues next = values();
    next.downloading = true;
    setValues(next);
}

bool verifyEd25519(const QByteArray& publicKey, const QByteArray& message, const QByteArray& signature) {
    if (publicKey.size() != 32 || signature.size() != 64) return false;
    EVP_PKEY* key = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                                reinterpret_cast<const unsigned char*>(publicKey.constData()), 32);
    if (!key) return false;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    // Ed25519 does its own hashing, so no digest is named and the message goes in as one piece.
    // Only a result of 1 means a match; mismatches and errors give other values.
    bool good = ctx && EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, key) == 1 &&
                EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char*>(signature.constData()),
                                 std::size_t(signature.size()),
                                 reinterpret_cast<const unsigned char*>(message.constData()),
                                 std::size_t(message.size())) == 1;
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(key);
    return good;
}

bool isTrustedUpdateAddress(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty()) return false;
    if (url.scheme() == "https") return true;
    if (url.scheme() != "http") return false;
    // A host name does not parse as an address and leaves this null, so besides "localhost" plain
    // HTTP passes only for literal loopback addresses such as 127.0.0.1.
    const QHostAddress host(url.host());
    return url.host() == "localhost" || (!host.isNull() && host.isLoopback());
}

// Compares part by part as numbers, missing parts counting as 0: "1.10" is above "1.9", and "1.2"
// equals "1.2.0". A part that is not a number also counts as 0.
int compareVersions(const QString& a, const QString& b) {
    const QStringList x = a.split('.'), y = b.split('.');
    for (qsizetype i = 0; i < std::max(x.size(), y.size()); ++i) {
        const qlonglong p = i < x.size() ? x[i].toLongLong() : 0;
        const qlonglong q = i < y.size() ? y[i].toLongLong() : 0;
        if (p != q) return p < q ? -1 : 1;
    }
    return 0;
}

std::expected<UpdateManifest, QString> readSignedManifest(const QByteArray& document, const QByteArray& publicKey) {
    const QJsonObject outer = QJsonDocument::fromJson(document).object();
    if (!outer.value("payload").isString() || !outer.value("signature").isString())
        return std::unexpected(QStringLiteral("the manifest is not a signed document"));
    // The signature covers the decoded payload bytes exactly as sent, so no agreed JSON layout is
    // needed. The payload is parsed as JSON only after it has been verified.
    const auto payload = QByteArray::fromBase64Encoding(outer.value("payload").toString().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    const auto signature = QByteArray::fromBase64Encoding(outer.value("signature").toString().toLatin1(),
                                                          QByteArray::AbortOnBase64DecodingErrors);
    if (!payload || !signature || !verifyEd25519(publicKey, *payload, *signature))
        return std::unexpected(QStringLiteral("the manifest's signature is not the makers'"));
    // Broken JSON yields an empty object and a missing size reads as -1, so the checks below turn
    // both into refusals.
    const QJsonObject m = QJsonDocument::fromJson(*payload).object();
    const QJsonObject entry = m.value("linux").toObject();
    // One to four groups of up to six digits, which `compareVersions` can read without overflow:
    // "1.2.3" fits, "v1.2" does not.
    static const QRegularExpression version(QStringLiteral("^\\d{1,6}(\\.\\d{1,6}){0,3}$"));
    UpdateManifest out{
        .name = m.value("name").toString(),
        .version = m.value("version").toString(),
        .mandatory = m.value("mandatory").toBool(),
        .releasePage = QUrl(m.value("releasePage").toString()),
        .archiveUrl = QUrl(entry.value("url").toString()),
        .sha256 = QByteArray::fromHex(entry.value("sha256").toString().toLatin1()),
        .size = qint64(entry.value("size").toDouble(-1)),
    };
    if (!version.match(out.version).hasMatch()) return std::unexpected(QStringLiteral("the version is not a version"));
    if (!isTrustedUpdateAddress(out.archiveUrl))
        return std::unexpected(QStringLiteral("the archive address is not HTTPS"));
    if (out.sha256.size() != 32 || out.size <= 0)
        return std::unexpected(QStringLiteral("the archive has no SHA-256 or size"));
    return out;
}

ArchiveUpdater::ArchiveUpdater(ArchiveUpdaterOptions options, QObject* parent)
    : Updater(parent), options_(std::move(options)), network_(std::make_unique<QNetworkAccessManager>()) {
    network_->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    // Runs up to its network wait before the constructor returns, so a refusal for a missing key
    // is recorded before anyone can connect to the signals.
    check();
}

ArchiveUpdater::~ArchiveUpdater() {
    // `abort` makes the reply emit `finished`, so `finishDownload` still runs while the members
    // exist, and removes the partial file.
    if (reply_) reply_->abort();
}

QString ArchiveUpdater::stagedFile() const { return QDir(options_.stagingDir).filePath("framewright.update"); }

void ArchiveUpdater::refuse(const QString& why) {
    refusal_ = why;
    qWarning().noquote() << "Update refused:" << why;
}

QCoro::Task<void> ArchiveUpdater::check() {
    // Tells whether the updater was destroyed during the wait. The reply belongs to `network_` and
    // dies with it, so after the wait neither it nor a member may be touched until `self` is
    // tested.
    QPointer<ArchiveUpdater> self(this);
    if (options_.publicKey.isEmpty() || !isTrustedUpdateAddress(options_.manifestUrl)) {
        // An empty address means that updates are switched off, which is no refusal.
        if (!options_.manifestUrl.isEmpty()) refuse(QStringLiteral("no signing key or no HTTPS manifest address"));
        checked_ = true;
        co_return;
    }
    QNetworkRequest request(options_.manifestUrl);
    QNetworkReply* reply = network_->get(request);
    co_await qCoro(reply).waitForFinished();
    if (!self) co_return;
    const QByteArray body = reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
    const bool ok = reply->error() == QNetworkReply::NoError;
    reply->deleteLater();
    checked_ = true;
    if (!ok) co_return;
    auto manifest = readSignedManifest(body, options_.publicKey);
    if (!manifest) {
        refuse(manifest.error());
        emit changed();
        co_return;
    }
    // An equal version is the normal case and passes without a word; an older one may be correctly
    // signed all the same, so it is refused as a step back. Either way `manifest_` stays unset and
    // nothing can be downloaded.
    if (compareVersions(manifest->version, options_.currentVersion) <= 0) {
        if (compareVersions(manifest->version, options_.currentVersion) < 0) refuse(QStringLiteral("an older version"));
        emit changed();
        co_return;
    }
    manifest_ = *manifest;
    const QFileInfo program(options_.installedProgram);
    UpdateValues next = values();
    next.updateNeeded = true;
    next.mandatory = manifest->mandatory;
    next.applicationName = manifest->name;
    next.version = manifest->version;
    // Rounded up: 2048 bytes give 2, 2049 give 3.
    next.downloadSizeKb = (manifest->size + 1023) / 1024;
    next.releasePage = manifest->releasePage;
    // `restart` puts a new file beside the program and renames it, so the folder must be writable
    // too.
    next.canInstall = program.exists() && QFileInfo(program.absolutePath()).isWritable() && program.isWritable();
    setValues(next);
}

void ArchiveUpdater::downloadUpdate() {
    // Does nothing without a newer manifest, during a transfer or after a good one; a failed
    // download leaves the way open for another try.
    if (!manifest_ || reply_ || values().downloaded) return;
    // Private: nobody else may swap the file between the checks and the install.
    if (!QDir().mkpath(options_.stagingDir) ||
        !QFile::setPermissions(options_.stagingDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        refuse(QStringLiteral("the staging folder cannot be made"));
        return;
    }
    QFile::remove(stagedFile());
    staging_ = std::make_unique<QFile>(stagedFile());
    if (!staging_->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        refuse(QStringLiteral("the staging file cannot be written"));
        staging_.reset();
        return;
    }
    staging_->setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    received_ = 0;
    reply_ = network_->get(QNetworkRequest(manifest_->archiveUrl));
    connect(reply_, &QNetworkReply::readyRead, this, [this] {
        if (!reply_ || !staging_) return;
        const QByteArray chunk = reply_->readAll();
        received_ += chunk.size();
        // Tested before the write, so an oversize chunk never reaches the file. `abort` leads into
        // `finishDownload`, which resets `reply_` and `staging_`; hence the return straight after.
        if (received_ > manifest_->size) {
            refuse(QStringLiteral("the archive is larger than listed"));
            reply_->abort();
            return;
        }
        staging_->write(chunk);
        UpdateValues next = values();
        next.progress = double(received_) / double(manifest_->size);
        setValues(next);
    });
    connect(reply_, &QNetworkReply::finished, this, [this] { finishDownload(); });
    UpdateValues next = values();
    next.downloading = true;
    next.progress = 0;
    setValues(next);
}

void ArchiveUpdater::finishDownload() {
    QNetworkReply* reply = reply_;
    reply_ = nullptr;
    if (!reply || !staging_) return;
    if (reply->error() == QNetworkReply::NoError && received_ <= manifest_->size) staging_->write(reply->readAll());
    const bool transferred = reply->error() == QNetworkReply::NoError;
    reply->deleteLater();
    // Closed first so that buffered data is written out: the hash is taken from the file itself
    // and so also catches a failed write.
    staging_->close();
    staging_.reset();

    bool good = false;
    if (!transferred) {
        // A transfer aborted for its size also lands here and keeps its more exact reason.
        if (refusal_.isEmpty()) refuse(QStringLiteral("the archive could not be fetched"));
    } else {
        QFile file(stagedFile());
        QCryptographicHash hash(QCryptographicHash::Sha256);
        if (file.open(QIODevice::ReadOnly) && hash.addData(&file)) {
            if (file.size() != manifest_->size) refuse(QStringLiteral("the archive's size is not the listed one"));
            else if (hash.result() != manifest_->sha256) refuse(QStringLiteral("the archive's SHA-256 is not the listed one"));
            else good = true;
        }
    }
    if (!good) QFile::remove(stagedFile());
    UpdateValues next = values();
    next.downloading = false;
    next.downloaded = good;
    next.progress = good ? 1 : 0;
    setValues(next);
}

void ArchiveUpdater::restart() {
    if (!values().downloaded || !manifest_) return;
    const QFileInfo program(options_.installedProgram);
    const QString target = program.absoluteFilePath();
    // Checked again: the staged file is what was verified, or nothing is replaced.
    QFile staged(stagedFile());
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!staged.open(QIODevice::ReadOnly) || !hash.addData(&staged) || staged.size() != manifest_->size ||
        hash.result() != manifest_->sha256) {
        refuse(QStringLiteral("the staged archive changed"));
        return;
    }
    staged.close();
    // Copied next to the program first, so the final rename is atomic.
    const QString next = QDir(program.absolutePath()).filePath("." + program.fileName() + ".update");
    // `QFile::copy` does not overwrite, so a leftover from an earlier try must go first.
    QFile::remove(next);
    // The staged file has no execute right, so the copy is given rwxr-xr-x. `std::rename` replaces
    // an existing target, which `QFile::rename` would refuse. If one of these steps fails, the
    // installed program is still the old one.
    if (!QFile::copy(stagedFile(), next) ||
        !QFile::setPermissions(next, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                         QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther) ||
        std::rename(QFile::encodeName(next).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(next);
        refuse(QStringLiteral("the installed program cannot be replaced"));
        return;
    }
    QFile::remove(stagedFile());
    // Comes last, so the path already leads to the new program.
    if (options_.relaunch) options_.relaunch(target);
}

}  // namespace platform
