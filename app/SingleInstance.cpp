#include "app/SingleInstance.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "core/settings/InstanceSocket.h"

namespace pelnatro {

namespace {

// Senders served at once: a later start or pelnatro-cli sends one line and goes, so a few
// are plenty; connections past them are closed at once.
constexpr int kMostSenders = 8;
// Time a sender has from its connection to its line feed.
constexpr int kSenderMilliseconds = 2000;
// When no connection can be taken (no descriptor or memory left), the socket rests this
// long before it tries again, instead of spinning on the waiting connection.
constexpr int kRestMilliseconds = 250;

QByteArrayView View(std::string_view text) {
    return QByteArrayView(text.data(), static_cast<qsizetype>(text.size()));
}

bool FromThisUser(int fd) {
    ucred cred{};
    socklen_t length = sizeof cred;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) == 0 && cred.uid == ::getuid();
}

// One sender's connection: its bytes are read as they come until a line feed; a longer line,
// an end or error before it, or the time running out drop the connection. The descriptor is
// closed when the reader goes.
class SenderReader : public QObject {
public:
    SenderReader(int fd, QObject* parent, int& count,
                 std::function<void(const QByteArray& line)> received)
        : QObject(parent),
          fd_(fd),
          count_(count),
          received_(std::move(received)),
          notifier_(new QSocketNotifier(static_cast<qintptr>(fd), QSocketNotifier::Read, this)) {
        ++count_;
        connect(notifier_, &QSocketNotifier::activated, this, [this] { Read(); });
        QTimer::singleShot(kSenderMilliseconds, this, [this] { End(); });
    }
    ~SenderReader() override {
        ::close(fd_);
        --count_;
    }
    SenderReader(const SenderReader&) = delete;
    SenderReader& operator=(const SenderReader&) = delete;

private:
    void Read() {
        char chunk[4096];
        for (;;) {
            const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                return;
            }
            if (n <= 0) {
                End();
                return;
            }
            buffer_.append(chunk, static_cast<qsizetype>(n));
            const qsizetype end = buffer_.indexOf('\n');
            if (end >= 0 && end < static_cast<qsizetype>(kInstanceLongestLine)) {
                // What the line asks may run an event loop that deletes this reader.
                const QByteArray line = buffer_.left(end + 1);
                const auto received = received_;
                End();
                received(line);
                return;
            }
            if (buffer_.size() >= static_cast<qsizetype>(kInstanceLongestLine)) {
                End();
                return;
            }
        }
    }

    void End() {
        if (ended_) {
            return;
        }
        ended_ = true;
        notifier_->setEnabled(false);
        deleteLater();
    }

    int fd_;
    int& count_;
    std::function<void(const QByteArray&)> received_;
    QSocketNotifier* notifier_;
    QByteArray buffer_;
    bool ended_ = false;
};

}  // namespace

QString CSingleInstance::DefaultName() {
    return QString::fromStdString(InstanceSocketName());
}

CSingleInstance::CSingleInstance(QString name) : name_(std::move(name)) {}

CSingleInstance::~CSingleInstance() {
    home_.reset();  // the senders' connections close with their readers
    if (listening_ >= 0) {
        ::close(listening_);
    }
}

bool CSingleInstance::holdsName() const {
    return listening_ >= 0;
}

bool CSingleInstance::IsAlreadyRunning() {
    if (holdsName()) {
        return false;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return false;
    }
    const QByteArray name = name_.toUtf8();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t size =
        std::min(static_cast<std::size_t>(name.size()), sizeof address.sun_path - 1);
    std::memcpy(address.sun_path + 1, name.constData(), size);
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + size);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0 &&
        ::listen(fd, 16) == 0) {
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
    if (listening_ < 0 || home_) {
        return;
    }
    home_ = std::make_unique<QObject>();
    accepting_ =
        new QSocketNotifier(static_cast<qintptr>(listening_), QSocketNotifier::Read, home_.get());
    QObject::connect(accepting_, &QSocketNotifier::activated, home_.get(),
                     [this] { AcceptWaiting(); });
    // Connections made before there was an application object wait on the socket.
    AcceptWaiting();
}

void CSingleInstance::AcceptWaiting() {
    for (;;) {
        const int fd = ::accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED || errno == EPROTO || errno == EPERM) {
                continue;  // that connection is gone; others may wait
            }
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                // Out of descriptors or memory: the connection stays queued until there
                // are some again. The socket itself is kept whatever happens.
                accepting_->setEnabled(false);
                QTimer::singleShot(kRestMilliseconds, accepting_,
                                   [notifier = accepting_] { notifier->setEnabled(true); });
            }
            return;
        }
        // The abstract name is open to every user of the machine: only this user's
        // programs are heard, and only a few at once.
        if (!FromThisUser(fd) || senders_ >= kMostSenders) {
            ::close(fd);
            continue;
        }
        Receive(fd);
    }
}

void CSingleInstance::Receive(int fd) {
    new SenderReader(fd, home_.get(), senders_, [this](const QByteArray& line) { Handle(line); });
}

void CSingleInstance::Handle(const QByteArray& line) {
    const auto argument = [&line](std::string_view prefix) {
        return QString::fromUtf8(line.mid(static_cast<qsizetype>(prefix.size())).chopped(1))
            .trimmed();
    };
    if (line == View(kInstanceShowLine)) {
        if (showRequested_) {
            showRequested_();
        }
    } else if (line.startsWith(View(kInstanceAddPrefix))) {
        const QString location = argument(kInstanceAddPrefix);
        if (!location.isEmpty() && addSourceRequested_) {
            addSourceRequested_(location);
        }
    } else if (line.startsWith(View(kInstanceChangedPrefix))) {
        const QString folder = argument(kInstanceChangedPrefix);
        if (!folder.isEmpty() && catalogueChanged_) {
            catalogueChanged_(folder);
        }
    }
}

bool CSingleInstance::RequestShow() const {
    return SendToInstance(name_.toStdString(), kInstanceShowLine);
}

bool CSingleInstance::RequestAddSource(const QString& location) const {
    if (location.contains('\n') || location.contains('\r')) {
        return false;
    }
    const std::string line = std::string(kInstanceAddPrefix) + location.toStdString() + '\n';
    return SendToInstance(name_.toStdString(), line);
}

bool CSingleInstance::HeldByThisUser() const {
    // Taken but not answering, or not telling by whom: treated as ours rather than start
    // twice.
    const std::optional<uid_t> holder = InstanceHolder(name_.toStdString());
    return !holder || *holder == ::getuid();
}

}  // namespace pelnatro
