/*
 * Keeps one process per data folder with an flock on a file whose name comes from the folder's
 * path; the socket beside it only carries the request to show the window. Acquire comes first, and
 * AskRunningToShow is for a start that got false from it. The holder answers from ServeRequest, so
 * its event loop has to run before the asker's wait ends.
 */
#include "ui/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

constexpr char kShowRequest[] = "show\n";
constexpr int kAnswerWaitMs = 3000;

} // namespace

TSingleInstance::TSingleInstance(const QString &dataFolder, QObject *parent) : QObject(parent)
{
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        runtime = QDir::tempPath();
    // canonicalPath resolves symbolic links, so two routes to one folder give one key; it is empty
    // for a folder that does not exist, and then the cleaned absolute path serves.
    const QString folder = QDir(dataFolder).canonicalPath().isEmpty() ? QDir::cleanPath(QDir(dataFolder).absolutePath())
                                                                      : QDir(dataFolder).canonicalPath();
    // Sixteen hex digits keep the name short, as the path of a local socket has a small length
    // limit.
    const QString key
        = QString::fromLatin1(QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
    lockPath_ = runtime + QStringLiteral("/domscout-") + key + QStringLiteral(".lock");
    socketPath_ = runtime + QStringLiteral("/domscout-") + key + QStringLiteral(".socket");
}

TSingleInstance::~TSingleInstance()
{
    // The socket closes before the lock goes, so the next holder cannot have its new socket
    // removed by this one.
    if (server_)
        server_->close();
    if (lockFd_ >= 0)
        ::close(lockFd_); // lets the lock go
}

bool TSingleInstance::Acquire()
{
    const QByteArray path = QFile::encodeName(lockPath_);
    // O_CLOEXEC keeps started programs from inheriting the descriptor and holding the lock on. The
    // file itself may stay behind: the kernel drops the lock when the process ends.
    lockFd_ = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd_ < 0)
        return true; // no lock to be had: start anyway
    if (::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
        ::close(lockFd_);
        lockFd_ = -1;
        return false;
    }
    // The lock is ours, so a socket file left there is a crashed start's.
    QLocalServer::removeServer(socketPath_);
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &TSingleInstance::ServeRequest);
    server_->listen(socketPath_); // without it a later start still ends; it only cannot call us up
    return true;
}

void TSingleInstance::ServeRequest()
{
    while (QLocalSocket *peer = server_->nextPendingConnection()) {
        connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
            // A request may arrive in pieces; an incomplete line stays buffered until the next
            // readyRead.
            if (!peer->canReadLine())
                return;
            const QByteArray request = peer->readLine(64);
            if (request == kShowRequest) {
                peer->write("ok\n");
                peer->flush();
                emit ShowRequested();
            }
            peer->disconnectFromServer();
        });
    }
}

bool TSingleInstance::AskRunningToShow() const
{
    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    if (!socket.waitForConnected(kAnswerWaitMs))
        return false;
    socket.write(kShowRequest);
    if (!socket.waitForBytesWritten(kAnswerWaitMs))
        return false;
    while (!socket.canReadLine()) {
        // The wait applies to each step anew, not to the whole exchange.
        if (!socket.waitForReadyRead(kAnswerWaitMs))
            return false;
    }
    return socket.readLine(64) == "ok\n";
}
