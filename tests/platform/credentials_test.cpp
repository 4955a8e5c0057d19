#include "platform/credentials.hpp"
#include "platform/device_info.hpp"
#include "platform/media_types.hpp"

#include <QStringList>
#include <QSysInfo>
#include <QUuid>

#include <gtest/gtest.h>

namespace {
QStringList warnings;
void keepWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtWarningMsg) warnings << message;
}
}  // namespace

// With no session bus, no keyring answers: one warning says so in words a
// user can act on, and the secret still lasts for the run.
TEST(Credentials, KeychainStoreWithoutAKeyringSaysTheSignInLastsThisRunOnly) {
    const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/framewright-test-bus");
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepWarnings);
    platform::KeychainCredentialStore store(QStringLiteral("framewright-test-") + QUuid::createUuid().toString(QUuid::Id128));
    QCoro::waitFor(store.write("token", "secret"));
    const auto read = QCoro::waitFor(store.read("token"));
    QCoro::waitFor(store.remove("token"));
    qInstallMessageHandler(previous);
    if (bus.isNull()) qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    else qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
    if (!store.usingRunOnlyFallback()) GTEST_SKIP() << "a keyring answered on a bus opened earlier in this run";

    EXPECT_EQ(read, QString("secret"));
    ASSERT_EQ(warnings.size(), 1) << warnings.join('\n').toStdString();
    // The library may add its own detail after it, in words that vary by version.
    EXPECT_TRUE(warnings.front().startsWith(
        "credentials: no keyring service is running, so the sign-in lasts for this run only"))
        << warnings.front().toStdString();
}

// Whether or not a keyring service answers here, what is written is read back
// for the rest of the run, and removing it leaves nothing.
TEST(Credentials, KeychainStoreKeepsWhatWasWrittenForTheRun) {
    platform::KeychainCredentialStore store(QStringLiteral("framewright-test-") + QUuid::createUuid().toString(QUuid::Id128));
    EXPECT_EQ(QCoro::waitFor(store.read("token")), std::nullopt);
    QCoro::waitFor(store.write("token", "secret-1"));
    EXPECT_EQ(QCoro::waitFor(store.read("token")), QString("secret-1"));
    QCoro::waitFor(store.write("token", "secret-2"));
    EXPECT_EQ(QCoro::waitFor(store.read("token")), QString("secret-2"));
    QCoro::waitFor(store.remove("token"));
    EXPECT_EQ(QCoro::waitFor(store.read("token")), std::nullopt);
}

TEST(DeviceInfo, NamesThePlatformAndTheHost) {
    const auto device = platform::currentDevice();
#if defined(Q_OS_LINUX)
    EXPECT_EQ(device.type, "linux");
#endif
    EXPECT_EQ(device.name, QSysInfo::machineHostName());
}

TEST(MediaTypes, KnownExtensionsOnly) {
    const std::vector<std::pair<QString, std::optional<QString>>> cases{
        {"face.png", "image/png"},
        {"FACE.JPG", "image/jpeg"},
        {"photo.jpeg", "image/jpeg"},
        {"dir.v2/anim.gif", "image/gif"},
        {"pic.webp", "image/webp"},
        {"README", std::nullopt},
        {"file.nosuchextension", std::nullopt},
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(platform::mediaTypeForFileName(name), expected) << name.toStdString();
}
