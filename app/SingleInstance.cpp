#include "app/SingleInstance.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QLocalServer>
#include <QLocalSocket>

namespace pelnatro {

namespace {

constexpr int kConnectMilliseconds = 1000;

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
    // A later instance only checks the name; drop whatever connects.
    QObject::connect(server, &QLocalServer::newConnection, server, [server] {
        while (QLocalSocket* peer = server->nextPendingConnection()) {
            peer->abort();
            peer->deleteLater();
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
