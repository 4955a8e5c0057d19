/*
 * Checks that one instance per name and folder takes the lead and that later ones pass it their
 * links over a local socket. start() tells the role: first for the one that listens, forwarded
 * once the links are handed over, failed when the lock is held but nobody answers. Links travel as
 * lines of text and come out through linkReceived, so the tests connect collect() and then wait
 * for the expected number.
 */
#include "platform/single_instance.hpp"

#include "support/test_server.hpp"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QLocalSocket>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>

using platform::SingleInstance;
using fwtest::waitUntil;

namespace {

// Each test has a folder of its own, so its lock and socket cannot meet those of another test.
class SingleInstanceTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    QStringList received;

    void collect(SingleInstance& instance) {
        QObject::connect(&instance, &SingleInstance::linkReceived, [this](const QString& l) { received << l; });
    }
    // Writes `bytes` straight to the instance's socket and hangs up.
    void send(const SingleInstance& instance, const QByteArray& bytes) {
        QLocalSocket socket;
        socket.connectToServer(instance.socketPath());
        ASSERT_TRUE(socket.waitForConnected(2000));
        socket.write(bytes);
        // The socket is destroyed when this function returns, so the bytes must have left it
        // before the hang-up.
        ASSERT_TRUE(waitUntil([&] { return socket.bytesToWrite() == 0; }));
        socket.disconnectFromServer();
    }
};

}  // namespace

TEST_F(SingleInstanceTest, TheFirstListensOnAUserOnlySocketAndALaterOneHandsOverItsLinks) {
    SingleInstance first("fw", folder.path());
    ASSERT_EQ(first.start({}), SingleInstance::Role::first);
    collect(first);
    const QFileInfo socket(first.socketPath());
    ASSERT_TRUE(socket.exists());
    // Masks out everything but reading and writing by group and others; nothing may remain.
    EXPECT_EQ(socket.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());

    // The later start blocks until its links are written; they arrive once the loop runs.
    SingleInstance second("fw", folder.path());
    // Only link-1 and link-2 arrive. A line break would split a link in two, and the long one is a
    // single character over the limit. Since link-2 comes last, a dropped link does not stop those
    // after it.
    EXPECT_EQ(second.start({"link-1", "", "bad\nline", QString(SingleInstance::kMaxLine + 1, 'x'), "link-2"}),
              SingleInstance::Role::forwarded);
    ASSERT_TRUE(waitUntil([&] { return received.size() == 2; }));
    EXPECT_EQ(received, (QStringList{"link-1", "link-2"}));
}

TEST_F(SingleInstanceTest, OverlongLinesEndTheConnectionAndTheLastLineNeedsNoEnd) {
    SingleInstance first("fw", folder.path());
    ASSERT_EQ(first.start({}), SingleInstance::Role::first);
    collect(first);
    // ok-1 counts because it was complete before the overlong line; the line after that one is not
    // taken, as the connection has ended.
    send(first, "ok-1\n" + QByteArray(SingleInstance::kMaxLine + 10, 'x') + "\nnever\n");
    // ok-3 has no line end and is taken when the sender hangs up.
    send(first, "ok-2\nok-3");
    ASSERT_TRUE(waitUntil([&] { return received.size() == 3; }));
    EXPECT_EQ(received, (QStringList{"ok-1", "ok-2", "ok-3"}));
    // Must yield no link and leave the instance listening, which ok-4 on a new connection shows.
    send(first, QByteArray(SingleInstance::kMaxLine * 2, 'y'));  // no line end at all
    send(first, "ok-4\n");
    ASSERT_TRUE(waitUntil([&] { return received.size() == 4; }));
    EXPECT_EQ(received.back(), "ok-4");
}

TEST_F(SingleInstanceTest, ALockAndSocketLeftByAnInstanceThatDiedAreRecovered) {
    // A lock held by a process that has ended, and a socket file nobody listens on.
    QProcess gone;
    gone.start("true");
    ASSERT_TRUE(gone.waitForStarted());
    const qint64 pid = gone.processId();
    // Only after the process has ended does its number belong to nobody, which makes the lock
    // below stale.
    ASSERT_TRUE(gone.waitForFinished());
    QFile lock(folder.filePath("fw.lock"));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    // QLockFile keeps the process number, program name and host name on separate lines. With this
    // machine's own name there, the number can be checked against the processes running here.
    lock.write(QByteArray::number(pid) + "\nframewright\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    lock.close();
    QFile stale(folder.filePath("fw.socket"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();

    SingleInstance next("fw", folder.path());
    ASSERT_EQ(next.start({}), SingleInstance::Role::first);
    collect(next);
    SingleInstance later("fw", folder.path());
    // Shows that the recovered instance really listens, and did not merely take over the lock.
    EXPECT_EQ(later.start({"after"}), SingleInstance::Role::forwarded);
    ASSERT_TRUE(waitUntil([&] { return received == QStringList{"after"}; }));
}

TEST_F(SingleInstanceTest, AHeldLockWithoutAListenerFailsAfterTheWait) {
    // This lock belongs to a live process, so it is not stale, yet no socket is open beside it.
    QLockFile held(folder.filePath("fw.lock"));
    ASSERT_TRUE(held.tryLock(0));
    SingleInstance second("fw", folder.path());
    EXPECT_EQ(second.start({"x"}, std::chrono::milliseconds(300)), SingleInstance::Role::failed);
}
