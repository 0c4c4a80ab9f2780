#include "app/SingleInstance.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>

namespace pelnatro {

namespace {

constexpr int kConnectMilliseconds = 1000;
// What a later start sends to bring the window forward.
constexpr char kShowLine[] = "show\n";
constexpr char kAddPrefix[] = "add ";
// The longest line a later start may send: a playlist's link or file.
constexpr qint64 kLongestLine = 8192;

// The socket address of name in the abstract namespace: a NUL, then the name's bytes.
struct AbstractAddress {
    sockaddr_un address{};
    socklen_t length = 0;

    explicit AbstractAddress(const QString& name) {
        const QByteArray bytes = name.toUtf8();
        address.sun_family = AF_UNIX;
        const std::size_t size =
            std::min(static_cast<std::size_t>(bytes.size()), sizeof address.sun_path - 1);
        std::memcpy(address.sun_path + 1, bytes.constData(), size);
        length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + size);
    }
    const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&address); }
};

// A stream socket of the local domain; -1 when none can be made.
int LocalSocket() {
    return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
}

// A socket connected to name, or -1 when nobody answers within the time allowed.
int ConnectTo(const QString& name) {
    const int fd = LocalSocket();
    if (fd < 0) {
        return -1;
    }
    const AbstractAddress to(name);
    if (::connect(fd, to.get(), to.length) == 0) {
        return fd;
    }
    if (errno == EINPROGRESS || errno == EAGAIN) {
        pollfd wait{fd, POLLOUT, 0};
        int error = 0;
        socklen_t size = sizeof error;
        if (::poll(&wait, 1, kConnectMilliseconds) == 1 &&
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0) {
            return fd;
        }
    }
    ::close(fd);
    return -1;
}

}  // namespace

QString CSingleInstance::DefaultName() {
    return QStringLiteral("TPelnatroMainForm-%1").arg(static_cast<qulonglong>(::getuid()));
}

CSingleInstance::CSingleInstance(QString name) : name_(std::move(name)) {}

CSingleInstance::~CSingleInstance() {
    delete server_;
    if (listening_ >= 0) {
        ::close(listening_);
    }
}

bool CSingleInstance::holdsName() const {
    return listening_ >= 0 || (server_ != nullptr && server_->isListening());
}

bool CSingleInstance::IsAlreadyRunning() {
    if (holdsName()) {
        return false;
    }
    const int fd = LocalSocket();
    if (fd < 0) {
        return false;
    }
    const AbstractAddress address(name_);
    if (::bind(fd, address.get(), address.length) == 0 && ::listen(fd, 8) == 0) {
        listening_ = fd;
        if (QCoreApplication::instance() != nullptr) {
            Serve();
        }
        return false;
    }
    const bool taken = errno == EADDRINUSE;
    ::close(fd);
    return taken && HeldByThisUser();
}

void CSingleInstance::Serve() {
    if (listening_ < 0) {
        return;
    }
    auto* server = new QLocalServer;
    // A later start checks the name and may ask for the window with one line; anything
    // else is dropped.
    QObject::connect(server, &QLocalServer::newConnection, server, [this, server] {
        while (QLocalSocket* peer = server->nextPendingConnection()) {
            QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            QObject::connect(peer, &QLocalSocket::readyRead, peer, [this, peer] {
                if (!peer->canReadLine()) {
                    if (peer->bytesAvailable() > kLongestLine) {
                        peer->abort();
                    }
                    return;
                }
                const QByteArray line = peer->readLine(kLongestLine + 1);
                // Only this user's own starts may add a source: the abstract socket name
                // is open to every user of the machine.
                ucred cred{};
                socklen_t length = sizeof(cred);
                const bool sameUser = ::getsockopt(static_cast<int>(peer->socketDescriptor()),
                                                   SOL_SOCKET, SO_PEERCRED, &cred, &length) == 0 &&
                                      cred.uid == ::getuid();
                peer->disconnectFromServer();
                if (line == kShowLine) {
                    if (showRequested_) {
                        showRequested_();
                    }
                } else if (line.startsWith(kAddPrefix) && line.endsWith('\n') && sameUser &&
                           addSourceRequested_) {
                    const QString location =
                        QString::fromUtf8(line.mid(sizeof kAddPrefix - 1).chopped(1)).trimmed();
                    if (!location.isEmpty()) {
                        addSourceRequested_(location);
                    }
                }
            });
        }
    });
    if (server->listen(listening_)) {
        server_ = server;  // the server owns the socket now
        listening_ = -1;
    } else {
        delete server;
    }
}

bool CSingleInstance::RequestShow() const {
    return Send(QByteArray(kShowLine));
}

bool CSingleInstance::RequestAddSource(const QString& location) const {
    const QByteArray line = kAddPrefix + location.toUtf8() + '\n';
    if (location.contains('\n') || location.contains('\r') || line.size() > kLongestLine) {
        return false;
    }
    return Send(line);
}

bool CSingleInstance::Send(const QByteArray& line) const {
    const int fd = ConnectTo(name_);
    if (fd < 0) {
        return false;
    }
    std::size_t sent = 0;
    const auto size = static_cast<std::size_t>(line.size());
    while (sent < size) {
        pollfd wait{fd, POLLOUT, 0};
        if (::poll(&wait, 1, kConnectMilliseconds) != 1) {
            break;
        }
        const ssize_t n = ::send(fd, line.constData() + sent, size - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            break;
        }
        sent += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return sent == size;
}

bool CSingleInstance::HeldByThisUser() const {
    const int fd = ConnectTo(name_);
    if (fd < 0) {
        // Taken but not answering: treat it as ours rather than start twice.
        return true;
    }
    ucred peer{};
    socklen_t length = sizeof(peer);
    const bool known = ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0;
    ::close(fd);
    return !known || peer.uid == ::getuid();
}

}  // namespace pelnatro
