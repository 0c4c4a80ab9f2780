#pragma once
// A tiny HTTP server on 127.0.0.1 for the update tests: it reads each request whole and
// answers with canned bytes, which may be anything from a proper reply to a broken one,
// and may then hold the connection open without sending more.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace pelnatro::test {

struct CannedAnswer {
    // Sent as they stand once the request has arrived.
    std::string bytes;
    // Keep the connection open afterwards, sending nothing, until the server stops.
    bool stall = false;
};

// An HTTP answer with Content-Length and Connection: close.
inline std::string HttpAnswer(int status, const std::string& contentType, const std::string& body) {
    return "HTTP/1.1 " + std::to_string(status) + " Canned\r\nContent-Type: " + contentType +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
           body;
}

// A port on 127.0.0.1 where nothing listens (bound once, then released).
inline int ClosedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd);
        throw std::runtime_error("cannot bind a loopback port");
    }
    ::close(fd);
    return ntohs(addr.sin_port);
}

// A socket listening on a free loopback port (backlog connections waiting); port is set to
// that port. Throws std::runtime_error when no port can be had.
inline int ListenOnLoopback(int backlog, int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(fd, backlog) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd);
        throw std::runtime_error("cannot listen on a loopback port");
    }
    port = ntohs(addr.sin_port);
    return fd;
}

class LoopbackServer {
public:
    explicit LoopbackServer(CannedAnswer answer) : answer_(std::move(answer)) {
        listen_ = ListenOnLoopback(8, port_);
        thread_ = std::thread([this] { Serve(); });
    }

    ~LoopbackServer() {
        stop_ = true;
        thread_.join();
        ::close(listen_);
    }

    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const { return port_; }
    std::string Url(const std::string& path = "/tv/service.asmx") const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

    // The requests received so far, each as its raw bytes (head and body).
    std::vector<std::string> Requests() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }

private:
    // Waits until fd is readable or the server stops; false when stopping.
    bool WaitReadable(int fd) const {
        while (!stop_) {
            pollfd p{fd, POLLIN, 0};
            int n = ::poll(&p, 1, 50);
            if (n > 0) {
                return true;
            }
        }
        return false;
    }

    static std::size_t ContentLength(const std::string& head) {
        std::string lower = head;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        std::size_t at = lower.find("\r\ncontent-length:");
        return at == std::string::npos ? 0 : std::stoul(head.substr(at + 17));
    }

    void Serve() {
        while (WaitReadable(listen_)) {
            int fd = ::accept(listen_, nullptr, nullptr);
            if (fd < 0) {
                continue;
            }
            std::string request;
            char buffer[65536];
            std::size_t headEnd = std::string::npos;
            while (WaitReadable(fd)) {
                ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0) {
                    break;
                }
                request.append(buffer, static_cast<std::size_t>(n));
                if (headEnd == std::string::npos) {
                    headEnd = request.find("\r\n\r\n");
                }
                if (headEnd != std::string::npos &&
                    request.size() >= headEnd + 4 + ContentLength(request.substr(0, headEnd))) {
                    break;
                }
            }
            {
                std::lock_guard<std::mutex> lock(mutex_);
                requests_.push_back(request);
            }
            std::string_view rest = answer_.bytes;
            while (!rest.empty() && !stop_) {
                ssize_t n = ::send(fd, rest.data(), rest.size(), MSG_NOSIGNAL);
                if (n <= 0) {
                    break;
                }
                rest.remove_prefix(static_cast<std::size_t>(n));
            }
            if (answer_.stall) {
                while (!stop_) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
            }
            ::close(fd);
        }
    }

    CannedAnswer answer_;
    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

}  // namespace pelnatro::test
