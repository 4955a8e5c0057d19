#include "platform/credentials.hpp"
#include "platform/device_info.hpp"
#include "platform/media_types.hpp"

#include <QSysInfo>
#include <QUuid>

#include <gtest/gtest.h>

// Whether or not a secret service answers here, what is written is read back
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
