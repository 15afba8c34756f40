#include "sonrel/ui/singleinstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

namespace sonrel {

namespace {

const QByteArray kRaise("raise\n");
const QByteArray kRaised("raised\n");

QString socketPath(const QString& folder) {
    return QDir(folder).filePath(QStringLiteral("sonrel.socket"));
}

} // namespace

SingleInstance::SingleInstance(QString folder, QObject* parent)
    : QObject(parent), folder_(std::move(folder)),
      lock_(QDir(folder_).filePath(QStringLiteral("sonrel.lock"))) {
    // Never stale by age: a copy may run for days. A lock whose process is
    // gone is still taken over.
    lock_.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() {
    if (server_) {
        server_->close();
    }
}

QString SingleInstance::defaultFolder() {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

Status SingleInstance::claim() {
    QDir().mkpath(folder_);
    if (!lock_.tryLock(0)) {
        if (lock_.error() == QLockFile::LockFailedError) {
            return Failure{QStringLiteral("another copy is running and does not answer")};
        }
        // Without a place for the lock the program still runs, unguarded.
        qWarning("sonrel: cannot make the lock file in %s", qPrintable(folder_));
        return Status::success();
    }
    // A socket left by a killed copy would refuse the listen.
    QLocalServer::removeServer(socketPath(folder_));
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(socketPath(folder_))) {
        // The copy still runs alone; later starts cannot bring it forward.
        qWarning("sonrel: cannot listen on %s: %s", qPrintable(socketPath(folder_)),
                 qPrintable(server_->errorString()));
        return Status::success();
    }
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::answer);
    return Status::success();
}

void SingleInstance::answer() {
    while (QLocalSocket* peer = server_->nextPendingConnection()) {
        connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
            if (!peer->canReadLine()) {
                return;
            }
            if (peer->readLine() == kRaise) {
                emit raiseRequested();
                peer->write(kRaised);
                peer->flush();
            }
            peer->disconnectFromServer();
        });
    }
}

bool SingleInstance::raiseRunningCopy(int timeoutMs) {
    // The running copy may be between taking the lock and listening.
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    while (true) {
        socket.connectToServer(socketPath(folder_));
        if (socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) {
            break;
        }
        if (deadline.hasExpired()) {
            return false;
        }
        QThread::msleep(50);
    }
    socket.write(kRaise);
    if (!socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime()))) {
        return false;
    }
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
            return false;
        }
    }
    return socket.readLine() == kRaised;
}

} // namespace sonrel
