// The self-updater against manifests and archives from the test server, signed
// with a key made for the test.

#include "platform/updater.hpp"

#include "support/test_server.hpp"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <openssl/evp.h>

namespace {

using platform::ArchiveUpdater;

// Owns one freshly generated Ed25519 key pair, so two Key objects never accept each other's
// signatures. The destructor frees the handle, so hand a Key on by pointer or reference, as
// publish() does.
struct Key {
    EVP_PKEY* key = nullptr;
    Key() { key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"); }
    ~Key() { EVP_PKEY_free(key); }
    QByteArray publicKey() const {
        // A raw Ed25519 public key is 32 bytes. `size` goes in as the room available and comes
        // back as the length written.
        QByteArray out(32, '\0');
        std::size_t size = 32;
        EVP_PKEY_get_raw_public_key(key, reinterpret_cast<unsigned char*>(out.data()), &size);
        return out;
    }
    QByteArray sign(const QByteArray& message) const {
        // An Ed25519 signature has a fixed length of 64 bytes, so the buffer can be sized before
        // signing.
        QByteArray out(64, '\0');
        std::size_t size = 64;
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        // The digest argument stays null because Ed25519 does its own hashing; OpenSSL accepts it
        // only through the one-shot EVP_DigestSign, not through update and final calls.
        EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key);
        EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(out.data()), &size,
                       reinterpret_cast<const unsigned char*>(message.constData()), std::size_t(message.size()));
        EVP_MD_CTX_free(ctx);
        return out;
    }
};

// Stands in for one installation. A test calls publish() to script the server, then updater() to
// build an updater that reads it; the order matters, because updater() waits for the check to end.
class UpdaterTest : public ::testing::Test {
protected:
    fwtest::TestServer server;
    QTemporaryDir dir;
    Key key;
    // Read when updater() runs, so a test can point it elsewhere before that call.
    QString installed;
    QString currentVersion = "1.0.0";
    // Filled by the relaunch callback in place of starting a process. That callback holds the
    // fixture's `this`, so an updater must not outlive the fixture.
    std::vector<QString> relaunched;
    // 31 bytes long; the size checks below build on this length.
    const QByteArray newProgram = "#!/bin/sh\necho new framewright\n";

    void SetUp() override {
        installed = dir.filePath("framewright");
        QFile f(installed);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old program");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Publishes a manifest for `version` describing `archive`; the listed hash
    // and size can be set apart from the archive's own.
    void publish(const QString& version, const QByteArray& archive, std::optional<QByteArray> listedHash = {},
                 std::optional<qint64> listedSize = {}, const Key* signer = nullptr, bool mandatory = false) {
        // Without overrides the entry describes the archive truthfully. A test passes listedHash
        // or listedSize to make the signed manifest disagree with what the server delivers.
        QJsonObject entry{{"url", server.baseUrl() + "/archive"},
                          {"sha256", QString::fromLatin1(listedHash.value_or(
                                         QCryptographicHash::hash(archive, QCryptographicHash::Sha256)).toHex())},
                          {"size", double(listedSize.value_or(archive.size()))}};
        // The signature covers these exact bytes, and the same bytes travel as base64. Serialising
        // the object a second time for the envelope could change them and break the signature.
        const QByteArray payload = QJsonDocument(QJsonObject{{"name", "Framewright"},
                                                             {"version", version},
                                                             {"mandatory", mandatory},
                                                             {"releasePage", "https://framewright.test/releases"},
                                                             {"linux", entry}})
                                       .toJson(QJsonDocument::Compact);
        // Both arms name an existing Key, so nothing is copied here. A foreign signer gives a
        // well-formed signature that does not match the public key handed to the updater.
        const QByteArray signature = (signer ? *signer : key).sign(payload);
        server.script("GET", "/application/framewright-archive.json", 200,
                      fwtest::Json{{"payload", payload.toBase64().toStdString()},
                                   {"signature", signature.toBase64().toStdString()}});
        server.script("GET", "/archive", 200, archive.toStdString());
    }

    // Builds an updater from the fixture's present state and returns it once its check is over, so
    // that values() can be read at once. The wait uses EXPECT because the ASSERT macros need a
    // function returning void.
    std::unique_ptr<ArchiveUpdater> updater() {
        auto u = std::make_unique<ArchiveUpdater>(platform::ArchiveUpdaterOptions{
            .manifestUrl = QUrl(server.baseUrl() + "/application/framewright-archive.json"),
            .publicKey = key.publicKey(),
            .currentVersion = currentVersion,
            .installedProgram = installed,
            .stagingDir = dir.filePath("staging"),
            .relaunch = [this](const QString& program) { relaunched.push_back(program); },
        });
        EXPECT_TRUE(fwtest::waitUntil([&] { return u->checked(); }));
        return u;
    }
    // Gives empty bytes when the file cannot be opened, so a vanished program also fails the
    // comparison with "old program".
    QByteArray installedBytes() const {
        QFile f(installed);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Adds one for each recorded request whose path is the archive's; the comparison yields 0 or
    // 1.
    int archiveRequests() {
        int n = 0;
        for (const auto& r : server.requests()) n += r["path"] == "/archive";
        return n;
    }
};

TEST_F(UpdaterTest, ANewerSignedVersionIsOfferedDownloadedPrivatelyCheckedAndInstalled) {
    publish("1.2.0", newProgram);
    auto u = updater();
    const auto& v = u->values();
    ASSERT_TRUE(v.updateNeeded) << u->refusal().toStdString();
    EXPECT_EQ(v.version, "1.2.0");
    EXPECT_EQ(v.applicationName, "Framewright");
    // The 31 bytes are expected as 1, so a download below one kilobyte must not be shown as 0.
    EXPECT_EQ(v.downloadSizeKb, 1);
    EXPECT_TRUE(v.canInstall);
    EXPECT_FALSE(v.downloaded);

    u->downloadUpdate();
    // Has to hold right after the call; otherwise the wait below would end before the download had
    // begun.
    EXPECT_TRUE(u->values().downloading);
    ASSERT_TRUE(fwtest::waitUntil([&] { return !u->values().downloading; }));
    ASSERT_TRUE(u->values().downloaded) << u->refusal().toStdString();
    // Equality also rules out any group or other bits. Qt reports the User flags for the current
    // user, who owns the folder, so they appear beside the Owner flags.
    EXPECT_EQ(QFile::permissions(dir.filePath("staging")),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser | QFile::WriteUser |
                  QFile::ExeUser);
    EXPECT_EQ(installedBytes(), "old program");  // nothing replaced before the restart

    // Only this step touches the installed file: the new bytes take its place, it stays
    // executable, the program is relaunched once and the staged file is gone.
    u->restart();
    EXPECT_EQ(installedBytes(), newProgram);
    EXPECT_TRUE(QFileInfo(installed).isExecutable());
    ASSERT_EQ(relaunched.size(), 1u);
    EXPECT_EQ(relaunched[0], QFileInfo(installed).absoluteFilePath());
    EXPECT_FALSE(QFile::exists(u->stagedFile()));
}

TEST_F(UpdaterTest, RefusesWhatItCannotTrustAndReplacesNothing) {
    Key stranger;
    const QByteArray wrongHash = QCryptographicHash::hash("other", QCryptographicHash::Sha256);
    // The lambda publishes only when the loop calls it. Since it captures by reference, `stranger`
    // and `wrongHash` must be declared before the table and live as long.
    struct Case {
        const char* name;
        std::function<void()> publish;
        bool offered;  // the version is offered, and its archive refused
    };
    // The first three are turned down from the manifest alone. The others carry a valid signature
    // and fail on the archive: for its 31 bytes the manifest lists another hash, 26 bytes, or 36
    // bytes.
    const Case cases[] = {
        {"signed by another key", [&] { publish("2.0.0", newProgram, {}, {}, &stranger); }, false},
        {"an older version", [&] { publish("0.9.0", newProgram); }, false},
        {"the running version", [&] { publish("1.0.0", newProgram); }, false},
        {"a wrong hash", [&] { publish("2.0.0", newProgram, wrongHash); }, true},
        {"larger than listed", [&] { publish("2.0.0", newProgram, {}, newProgram.size() - 5); }, true},
        {"smaller than listed", [&] { publish("2.0.0", newProgram, {}, newProgram.size() + 5); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case publishes to a reset server, before updater() reads the manifest.
        server.reset();
        c.publish();
        auto u = updater();
        EXPECT_EQ(u->values().updateNeeded, c.offered);
        if (c.offered) {
            u->downloadUpdate();
            ASSERT_TRUE(fwtest::waitUntil([&] { return !u->values().downloading; }));
            EXPECT_FALSE(u->values().downloaded);
            EXPECT_FALSE(QFile::exists(u->stagedFile()));
            // A restart after a refused download must do nothing; the checks at the end of the
            // loop confirm that the old program is still there and nothing was relaunched.
            u->restart();
        } else {
            EXPECT_EQ(archiveRequests(), 0);
        }
        // Being up to date is an ordinary result, so no refusal text is demanded for it.
        if (std::string(c.name) != "the running version") {
            EXPECT_FALSE(u->refusal().isEmpty());
        }
        EXPECT_EQ(installedBytes(), "old program");
        EXPECT_TRUE(relaunched.empty());
    }
}

TEST_F(UpdaterTest, NeedsAKeyAnHttpsManifestAndAnInstallationItCanReplace) {
    publish("2.0.0", newProgram);
    ArchiveUpdater plain({.manifestUrl = QUrl("http://updates.framewright.test/application/framewright-archive.json"),
                          .publicKey = key.publicKey(),
                          .currentVersion = "1.0.0",
                          .installedProgram = installed,
                          .stagingDir = dir.filePath("staging"),
                          .relaunch = {}});
    // Uses the address that works for updater() below, which leaves the missing key as the reason
    // for turning it down.
    ArchiveUpdater keyless({.manifestUrl = QUrl(server.baseUrl() + "/application/framewright-archive.json"),
                            .publicKey = {},
                            .currentVersion = "1.0.0",
                            .installedProgram = installed,
                            .stagingDir = dir.filePath("staging"),
                            .relaunch = {}});
    // Neither object is waited for: both must be finished with their check as soon as the
    // constructor returns.
    EXPECT_TRUE(plain.checked());
    EXPECT_TRUE(keyless.checked());
    EXPECT_FALSE(plain.values().updateNeeded);
    EXPECT_FALSE(keyless.values().updateNeeded);
    // The plain one points at another host, so this count speaks for the keyless one.
    EXPECT_TRUE(server.requests().empty());

    // A program that is not where it can be replaced (root may write anywhere,
    // so a missing one stands for a read-only installation here).
    installed = dir.filePath("elsewhere/framewright");
    // Reads the manifest published at the top. The update is still offered, with the release page
    // as the way to get it, although it cannot be installed in place.
    auto u = updater();
    EXPECT_TRUE(u->values().updateNeeded);
    EXPECT_FALSE(u->values().canInstall);
    EXPECT_EQ(u->values().releasePage, QUrl("https://framewright.test/releases"));
}

// Parts compare as numbers, so 10 beats 9 although "10" sorts before "9" as text, and a missing
// part counts as zero, which makes 2.1 equal to 2.1.0.
TEST(UpdateVersions, CompareNumerically) {
    EXPECT_GT(platform::compareVersions("2.10.0", "2.9.9"), 0);
    EXPECT_EQ(platform::compareVersions("2.1", "2.1.0"), 0);
    EXPECT_LT(platform::compareVersions("1.0.0", "1.0.1"), 0);
}

}  // namespace
