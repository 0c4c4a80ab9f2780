/*
 * Sending side of the per-user socket in Linux's abstract namespace. ConnectToInstance retries a
 * non-blocking connect until a deadline. InstanceHolder connects only to read the listener's user
 * id through SO_PEERCRED, and SendToInstance writes one line with poll-bounded sends.
 * TellCatalogueChanged checks that the holder is this user, then sends a "changed" line. Each call
 * opens and closes its own connection, so the holder check and the send use two separate
 * connections.
 */
#include "core/settings/InstanceSocket.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <system_error>
#include <thread>

namespace pelnatro {

namespace {

constexpr std::chrono::milliseconds kSendTimeout{1000};

// The socket address of name in the abstract namespace: a NUL, then the name's bytes.
struct AbstractAddress {
    sockaddr_un address{};
    socklen_t length = 0;

    explicit AbstractAddress(std::string_view name) {
        address.sun_family = AF_UNIX;
        // Names longer than sun_path minus the leading NUL are cut. The NUL at sun_path[0] comes
        // from the zero-initialised address.
        const std::size_t size = std::min(name.size(), sizeof address.sun_path - 1);
        std::memcpy(address.sun_path + 1, name.data(), size);
        // The length covers only the used bytes, because an abstract name is not NUL-terminated
        // and any trailing zeros would count as part of it. A 20-byte name gives sun_path's offset
        // plus 21.
        length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + size);
    }
    const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&address); }
};

}  // namespace

std::string InstanceSocketName() {
    // The user id keeps each user's window apart, but the name is still open to anyone to bind.
    return "TPelnatroMainForm-" + std::to_string(::getuid());
}

int ConnectToInstance(std::string_view name, std::chrono::milliseconds timeout) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return -1;
    }
    const AbstractAddress to(name);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (::connect(fd, to.get(), to.length) == 0) {
            return fd;
        }
        if (errno == EINTR) {
            continue;
        }
        // Any error other than EAGAIN ends at once; ECONNREFUSED, for one, means nobody listens.
        // Only a full queue waits, in 10 ms steps, until the timeout.
        if (errno != EAGAIN || std::chrono::steady_clock::now() >= deadline) {
            break;
        }
        // The listener's queue is full; it takes connections as it goes.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::close(fd);
    return -1;
}

std::optional<uid_t> InstanceHolder(std::string_view name) {
    const int fd = ConnectToInstance(name, kSendTimeout);
    if (fd < 0) {
        return std::nullopt;
    }
    ucred peer{};
    socklen_t length = sizeof peer;
    // For a listening socket, SO_PEERCRED reports the credentials the listener had when it called
    // listen.
    const bool known = ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0;
    ::close(fd);
    return known ? std::optional<uid_t>(peer.uid) : std::nullopt;
}

bool SendToInstance(std::string_view name, std::string_view line) {
    // The length is checked before connecting, so an overlong line never opens a connection.
    if (line.size() > kInstanceLongestLine) {
        return false;
    }
    const int fd = ConnectToInstance(name, kSendTimeout);
    if (fd < 0) {
        return false;
    }
    std::size_t sent = 0;
    while (sent < line.size()) {
        pollfd wait{fd, POLLOUT, 0};
        // Each wait for room lasts up to one second. A timeout or error stops the loop with a
        // partial send, which returns false.
        if (::poll(&wait, 1, static_cast<int>(kSendTimeout.count())) != 1) {
            break;
        }
        // MSG_NOSIGNAL turns a peer that has closed into an error return instead of a SIGPIPE.
        const ssize_t n = ::send(fd, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            break;
        }
        sent += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return sent == line.size();
}

bool TellCatalogueChanged(const std::filesystem::path& folder) {
    std::error_code ec;
    // lexically_normal gives the receiver one spelling per folder: "/d/./x/../y" becomes "/d/y".
    const std::filesystem::path absolute = std::filesystem::absolute(folder, ec).lexically_normal();
    const std::string path = absolute.string();
    // A line break inside the path would split the one-line message.
    if (ec || path.find_first_of("\r\n") != std::string::npos) {
        return false;
    }
    // Only a window of this user: the abstract name can be taken by anyone on the machine.
    const std::string name = InstanceSocketName();
    // nullopt compares unequal to every uid, so no answer, or a kernel that does not tell, also
    // returns false.
    if (InstanceHolder(name) != ::getuid()) {
        return false;
    }
    return SendToInstance(name, std::string(kInstanceChangedPrefix) + path + "\n");
}

}  // namespace pelnatro
