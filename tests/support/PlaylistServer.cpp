/*
 * Serves canned HTTP answers on loopback for the source tests. Set stores an answer per path, and
 * a listening thread accepts connections and hands each one to a worker thread of its own. Each
 * worker reads one request head, picks the answer, waits out its delay, then writes status,
 * headers and body and closes the connection. One mutex guards the answer map, the request log,
 * the counters and the stop flag. Answers are held by shared pointer, so a worker keeps its answer
 * even if Set replaces it meanwhile.
 */
#include "support/PlaylistServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <stdexcept>

#include "support/LoopbackServer.h"

namespace pelnatro::test {

namespace {

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The value of header name (lower case) in head, "" when absent.
std::string HeaderValue(const std::string& head, const std::string& name) {
    const std::string lower = Lower(head);
    std::size_t at = lower.find("\r\n" + name + ":");
    if (at == std::string::npos) {
        return "";
    }
    at += name.size() + 3;
    std::size_t end = head.find("\r\n", at);
    std::string value = head.substr(at, end - at);
    value.erase(0, value.find_first_not_of(' '));
    return value;
}

void SendAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL turns a peer that has closed into an error return instead of SIGPIPE; an
        // error or zero-length send silently drops the rest.
        ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) {
            return;
        }
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace

std::string Gzip(const std::string& bytes) {
    z_stream z{};
    // A windowBits of 31 is zlib's 15-bit window plus 16, which asks for the gzip wrapper instead
    // of zlib's own.
    if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("deflateInit2 failed");
    }
    // Sized from deflateBound plus slack so the single Z_FINISH call has room for the whole
    // stream; total_out then trims the string to what was written.
    std::string out(deflateBound(&z, bytes.size()) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

PlaylistServer::PlaylistServer() {
    listen_ = ListenOnLoopback(16, port_);
    // Started last, once listen_ and port_ are set, because Serve reads listen_.
    thread_ = std::thread([this] { Serve(); });
}

PlaylistServer::~PlaylistServer() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    // The accept thread is joined before the workers, so workers_ can no longer grow while it is
    // walked.
    thread_.join();
    for (std::thread& t : workers_) {
        t.join();
    }
    ::close(listen_);
}

void PlaylistServer::Set(const std::string& path, PlaylistAnswer answer) {
    std::lock_guard<std::mutex> lock(mutex_);
    answers_[path] = std::make_shared<const PlaylistAnswer>(std::move(answer));
}

std::string PlaylistServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> PlaylistServer::Requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

std::size_t PlaylistServer::NotModifiedCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return notModified_;
}

std::size_t PlaylistServer::MostAtOnce() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return mostAtOnce_;
}

std::size_t PlaylistServer::GzipCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return gzipped_;
}

void PlaylistServer::Serve() {
    while (true) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stop_) {
                return;
            }
        }
        pollfd p{listen_, POLLIN, 0};
        // The 20 ms timeout makes the loop recheck stop_ even when no client connects.
        if (::poll(&p, 1, 20) <= 0) {
            continue;
        }
        int fd = ::accept(listen_, nullptr, nullptr);
        if (fd < 0) {
            continue;
        }
        // Each worker owns its fd and closes it after answering, including when Answer returns
        // early.
        std::lock_guard<std::mutex> lock(mutex_);
        workers_.emplace_back([this, fd] {
            Answer(fd);
            ::close(fd);
        });
    }
}

void PlaylistServer::Answer(int fd) {
    std::string head;
    char buffer[8192];
    // Reads until the blank line that ends the head. A client silent for 2 s, or a closed
    // connection, gets no answer.
    while (head.find("\r\n\r\n") == std::string::npos) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 2000) <= 0) {
            return;
        }
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            return;
        }
        head.append(buffer, static_cast<std::size_t>(n));
    }
    const std::size_t space = head.find(' ');
    // The path is the request line's second word: "GET /list.m3u HTTP/1.1" gives "/list.m3u", with
    // any query string kept in it.
    const std::string path = head.substr(space + 1, head.find(' ', space + 1) - space - 1);
    // Shared, not copied: a benchmark's playlist may be large.
    std::shared_ptr<const PlaylistAnswer> held;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(head);
        auto it = answers_.find(path);
        // An unknown path answers 404 with a short plain-text body built for this request.
        if (it == answers_.end()) {
            PlaylistAnswer missing;
            missing.status = 404;
            missing.body = "not here";
            missing.contentType = "text/plain";
            held = std::make_shared<const PlaylistAnswer>(std::move(missing));
        } else {
            held = it->second;
        }
    }
    const PlaylistAnswer& answer = *held;
    {
        // Counted while the answer is held back: the client cannot have asked again yet, so
        // the count is exact however threads are scheduled once it is sent.
        struct UnderWay {
            PlaylistServer& server;
            explicit UnderWay(PlaylistServer& s) : server(s) {
                std::lock_guard<std::mutex> lock(server.mutex_);
                server.mostAtOnce_ = std::max(server.mostAtOnce_, ++server.atOnce_);
            }
            ~UnderWay() {
                std::lock_guard<std::mutex> lock(server.mutex_);
                --server.atOnce_;
            }
        } underWay(*this);
        // The delay runs in 20 ms steps that recheck stop_. Steps round up, so a delayMs of 50
        // sleeps 60 ms (starting at 0, 20 and 40), and 0 does not sleep.
        for (int waited = 0; waited < answer.delayMs; waited += 20) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            std::lock_guard<std::mutex> lock(mutex_);
            if (stop_) {
                return;
            }
        }
    }
    // Only a 200 answer can become 304. When an ETag is set, only If-None-Match is compared and
    // If-Modified-Since is ignored. Both compare by exact string equality.
    const bool notModified =
        answer.status == 200 &&
        ((!answer.etag.empty() && HeaderValue(head, "if-none-match") == answer.etag) ||
         (answer.etag.empty() && !answer.lastModified.empty() &&
          HeaderValue(head, "if-modified-since") == answer.lastModified));
    std::string out = "HTTP/1.1 " + std::to_string(notModified ? 304 : answer.status) +
                      " Answer\r\nConnection: close\r\n";
    if (!answer.etag.empty()) {
        out += "ETag: " + answer.etag + "\r\n";
    }
    if (!answer.lastModified.empty()) {
        out += "Last-Modified: " + answer.lastModified + "\r\n";
    }
    std::string compressed;
    const std::string* body = &answer.body;
    if (notModified) {
        // A 304 goes out with the empty string as its body and, below, without Content-Type or
        // framing headers.
        body = &compressed;
    } else if (answer.gzip &&
               HeaderValue(head, "accept-encoding").find("gzip") != std::string::npos) {
        compressed = Gzip(answer.body);
        body = &compressed;
        out += "Content-Encoding: gzip\r\n";
        std::lock_guard<std::mutex> lock(mutex_);
        ++gzipped_;
    }
    if (notModified) {
        std::lock_guard<std::mutex> lock(mutex_);
        ++notModified_;
    } else {
        out += "Content-Type: " + answer.contentType + "\r\n";
        if (answer.framing == PlaylistAnswer::Framing::Length) {
            out += "Content-Length: " + std::to_string(body->size()) + "\r\n";
        } else if (answer.framing == PlaylistAnswer::Framing::Chunked) {
            out += "Transfer-Encoding: chunked\r\n";
        }
    }
    out += "\r\n";
    SendAll(fd, out);
    // sentBytes defaults to the largest size_t, so the min keeps the whole body unless a cut was
    // asked for.
    const std::string sent = body->substr(0, std::min(body->size(), answer.sentBytes));
    if (answer.framing != PlaylistAnswer::Framing::Chunked || notModified) {
        SendAll(fd, sent);
        return;
    }
    constexpr std::size_t kChunk = 1000;
    // The body goes out in 1000-byte chunks, each after a hex size line: a 2500-byte body is sent
    // as 3e8, 3e8 and 1f4.
    for (std::size_t at = 0; at < sent.size(); at += kChunk) {
        const std::string chunk = sent.substr(at, kChunk);
        char size[32];
        std::snprintf(size, sizeof size, "%zx\r\n", chunk.size());
        SendAll(fd, size + chunk + "\r\n");
    }
    // The closing zero chunk follows only when the whole body was sent, so a cut body ends without
    // it.
    if (sent.size() == body->size()) {
        SendAll(fd, "0\r\n\r\n");
    }
}

}  // namespace pelnatro::test
