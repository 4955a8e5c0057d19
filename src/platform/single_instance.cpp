/*
 * Decides whether this process is the running instance or a later start, and carries links from
 * the later one to the running one. `start` makes the folder and tries the lock; the lock's holder
 * clears and opens the socket, while a process that finds it held connects as a client, writes its
 * lines and leaves. On the holder's side `accept` splits the incoming bytes back into lines and
 * emits them as signals, which needs a running event loop. The client side blocks instead and
 * needs none.
 */
#include "platform/single_instance.hpp"

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#else
#include <QLockFile>
#endif

namespace platform {

namespace {

QString folderOrRuntime(const QString& folder) {
    return folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) : folder;
}

}  // namespace

// Held for the whole run. On Unix an advisory lock on the open file: the
// system lets go of it however its holder ends, and taking it waits for no
// disk (a lock file synced to a busy disk held the start up for milliseconds).
class InstanceLock {
public:
    enum class Taken { yes, heldElsewhere, failed };

    explicit InstanceLock(const QString& path)
#ifdef Q_OS_UNIX
        : path_(QFile::encodeName(path)) {
    }
#else
        : file_(path) {
        // Only a dead holder makes it stale, never its age.
        file_.setStaleLockTime(0);
    }
#endif
    ~InstanceLock() {
#ifdef Q_OS_UNIX
        if (fd_ >= 0) ::close(fd_);
#endif
    }
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    Taken take() {
#ifdef Q_OS_UNIX
        // Opened without truncation: a later start opens the same file before it knows whether it
        // may have the lock, and must not wipe the holder's process id. Close-on-exec keeps a
        // launched program from inheriting the descriptor and with it the lock.
        fd_ = ::open(path_.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0) return Taken::failed;
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
            // The holder's process id, for a person looking; the lock holds without it.
            const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
            const bool noted = ::ftruncate(fd_, 0) == 0 && ::write(fd_, pid.constData(), size_t(pid.size())) == pid.size();
            Q_UNUSED(noted);
            return Taken::yes;
        }
        // Read before `close`, which may change errno. Only a lock in use means another instance;
        // other errors are failures.
        const bool held = errno == EWOULDBLOCK;
        ::close(fd_);
        fd_ = -1;
        return held ? Taken::heldElsewhere : Taken::failed;
#else
        if (file_.tryLock(0)) return Taken::yes;
        return file_.error() == QLockFile::LockFailedError ? Taken::heldElsewhere : Taken::failed;
#endif
    }

private:
#ifdef Q_OS_UNIX
    QByteArray path_;
    int fd_ = -1;
#else
    QLockFile file_;
#endif
};

QByteArray linkLines(const QStringList& links) {
    QByteArray out;
    for (const QString& link : links) {
        // The size is counted in UTF-8 bytes without the line end, as the receiver counts it.
        // Trimming comes first, so a newline at the end of a link is cut off, while one inside it
        // drops the link.
        const QByteArray line = link.trimmed().toUtf8();
        if (line.isEmpty() || line.size() > SingleInstance::kMaxLine || line.contains('\n') || line.contains('\r'))
            continue;
        out += line + '\n';
    }
    return out;
}

SingleInstance::SingleInstance(QString name, QString folder, QObject* parent) : QObject(parent) {
    const QString dir = folderOrRuntime(folder);
    socketPath_ = QDir(dir).filePath(name + QStringLiteral(".socket"));
    lock_ = std::make_unique<InstanceLock>(QDir(dir).filePath(name + QStringLiteral(".lock")));
}

SingleInstance::~SingleInstance() {
    // The lock is a member and goes only after this body, so listening ends while no other process
    // can yet take over the socket path.
    if (server_) server_->close();
}

SingleInstance::Role SingleInstance::start(const QStringList& links, std::chrono::milliseconds wait) {
    const QString dir = QFileInfo(socketPath_).absolutePath();
    if (!QDir().mkpath(dir)) return Role::failed;

    const InstanceLock::Taken taken = lock_->take();
    // Holding the lock shows that no live instance is using the socket file, so removing it cuts
    // nobody off.
    if (taken == InstanceLock::Taken::yes) {
        // A socket file left by an instance that died would refuse to listen.
        QLocalServer::removeServer(socketPath_);
        server_ = new QLocalServer(this);
        server_->setSocketOptions(QLocalServer::UserAccessOption);
        if (!server_->listen(socketPath_)) {
            qWarning().noquote() << "Cannot listen for links of later starts:" << server_->errorString();
            return Role::failed;
        }
        connect(server_, &QLocalServer::newConnection, this, &SingleInstance::accept);
        return Role::first;
    }
    if (taken == InstanceLock::Taken::failed) return Role::failed;

    // Another instance holds the lock; it may still be starting to listen.
    const QByteArray lines = linkLines(links);
    QElapsedTimer waited;
    waited.start();
    while (true) {
        QLocalSocket socket;
        socket.connectToServer(socketPath_);
        if (socket.waitForConnected(500)) {
            // With no links the connection alone is the message: the other side emits `activated`
            // for it.
            bool sent = lines.isEmpty() || (socket.write(lines) == lines.size() && socket.waitForBytesWritten(2000));
            while (sent && socket.bytesToWrite() > 0) sent = socket.waitForBytesWritten(2000);
            socket.disconnectFromServer();
            if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(2000);
            return sent ? Role::forwarded : Role::failed;
        }
        // Checked after a try, so a wait of 0 still makes one attempt.
        if (waited.elapsed() >= wait.count()) return Role::failed;
        QThread::msleep(100);
    }
}

void SingleInstance::accept() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        struct Reader {
            QByteArray buffer;
            bool dropped = false;
        };
        auto reader = std::make_shared<Reader>();
        auto drop = [socket, reader] {
            // Set before `abort`, which can emit `disconnected` and so call `take` again; that
            // call must find the flag and stop.
            reader->dropped = true;
            reader->buffer.clear();
            socket->abort();
        };
        // Bytes may come split anywhere, so a partial line stays in the buffer until its end
        // arrives. For "a\nb" followed by a disconnect, "a" is emitted at the newline and "b" by
        // the call with `ended` true.
        auto take = [this, socket, reader, drop](bool ended) {
            if (reader->dropped) return;
            reader->buffer += socket->readAll();
            qsizetype end;
            while ((end = reader->buffer.indexOf('\n')) >= 0) {
                const QByteArray line = reader->buffer.left(end).trimmed();
                reader->buffer.remove(0, end + 1);
                if (line.size() > kMaxLine) return drop();
                if (!line.isEmpty()) emit linkReceived(QString::fromUtf8(line));
            }
            if (reader->buffer.size() > kMaxLine) return drop();
            if (ended && !reader->buffer.trimmed().isEmpty()) {
                emit linkReceived(QString::fromUtf8(reader->buffer.trimmed()));
                reader->buffer.clear();
            }
        };
        connect(socket, &QLocalSocket::readyRead, this, [take] { take(false); });
        connect(socket, &QLocalSocket::disconnected, this, [socket, take] {
            take(true);
            socket->deleteLater();
        });
        emit activated();
        // Bytes that came before the signals were connected may raise no new `readyRead`, so they
        // are fetched here.
        if (socket->bytesAvailable() > 0) take(false);
    }
}

}  // namespace platform
