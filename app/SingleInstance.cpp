#include "app/SingleInstance.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QLocalServer>
#include <QLocalSocket>

namespace pelnatro {

namespace {

constexpr int kConnectMilliseconds = 1000;
// What a later start sends to bring the window forward.
constexpr char kShowLine[] = "show\n";

}  // namespace

QString CSingleInstance::DefaultName() {
    return QStringLiteral("TPelnatroMainForm-%1").arg(static_cast<qulonglong>(::getuid()));
}

CSingleInstance::CSingleInstance(QString name) : name_(std::move(name)) {}

CSingleInstance::~CSingleInstance() {
    delete server_;
}

bool CSingleInstance::holdsName() const {
    return server_ != nullptr && server_->isListening();
}

bool CSingleInstance::IsAlreadyRunning() {
    if (holdsName()) {
        return false;
    }
    auto* server = new QLocalServer;
    server->setSocketOptions(QLocalServer::AbstractNamespaceOption);
    // A later start checks the name and may ask for the window with one line; anything
    // else is dropped.
    QObject::connect(server, &QLocalServer::newConnection, server, [this, server] {
        while (QLocalSocket* peer = server->nextPendingConnection()) {
            QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            QObject::connect(peer, &QLocalSocket::readyRead, peer, [this, peer] {
                if (!peer->canReadLine()) {
                    if (peer->bytesAvailable() > 64) {
                        peer->abort();
                    }
                    return;
                }
                const bool show = peer->readLine(64) == kShowLine;
                peer->disconnectFromServer();
                if (show && showRequested_) {
                    showRequested_();
                }
            });
        }
    });
    if (server->listen(name_)) {
        server_ = server;
        return false;
    }
    const bool taken = server->serverError() == QAbstractSocket::AddressInUseError;
    delete server;
    return taken && HeldByThisUser();
}

bool CSingleInstance::RequestShow() const {
    QLocalSocket socket;
    socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    socket.connectToServer(name_);
    if (!socket.waitForConnected(kConnectMilliseconds)) {
        return false;
    }
    socket.write(kShowLine);
    const bool sent = socket.waitForBytesWritten(kConnectMilliseconds);
    socket.disconnectFromServer();
    return sent;
}

bool CSingleInstance::HeldByThisUser() const {
    QLocalSocket socket;
    socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    socket.connectToServer(name_);
    if (!socket.waitForConnected(kConnectMilliseconds)) {
        // Taken but not answering: treat it as ours rather than start twice.
        return true;
    }
    ucred peer{};
    socklen_t length = sizeof(peer);
    const bool known = ::getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET,
                                    SO_PEERCRED, &peer, &length) == 0;
    socket.abort();
    return !known || peer.uid == ::getuid();
}

}  // namespace pelnatro
