#pragma once
// One running instance per data folder. The first start takes a lock file and
// listens on a local socket in the user's runtime folder (user-only access);
// a later start finds the lock held, hands its links to the running instance
// over the socket, one line per link, and ends. It never opens the stores, so
// it cannot disturb the running instance's data. A lock or socket left behind
// by an instance that died is recovered.

#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>

class QLocalServer;

namespace platform {

class InstanceLock;

class SingleInstance : public QObject {
    Q_OBJECT

public:
    static constexpr qsizetype kMaxLine = 8 * 1024;  // longer lines are refused

    enum class Role {
        first,      // this process runs the program and receives links
        forwarded,  // another instance runs and has the links now
        failed,     // neither: the folder or the socket cannot be used
    };

    // `folder`: where the lock and the socket live; empty: the user's runtime folder.
    explicit SingleInstance(QString name, QString folder = {}, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Waits at most `wait` for a running instance that has not started listening yet.
    Role start(const QStringList& links, std::chrono::milliseconds wait = std::chrono::seconds{5});

    QString socketPath() const { return socketPath_; }

signals:
    void linkReceived(const QString& link);
    // Another start reached this instance: its window should come forward.
    void activated();

private:
    void accept();

    QString socketPath_;
    std::unique_ptr<InstanceLock> lock_;
    QLocalServer* server_ = nullptr;
};

// The lines a later start sends: each link that fits on one line, with its end.
QByteArray linkLines(const QStringList& links);

}  // namespace platform
