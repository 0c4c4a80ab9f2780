// The catalogue service under load, over loopback: 500 connections that send half a request
// and then nothing, while 50 clients at once ask for the whole demo catalogue (every request
// must be answered; the slowest answer counts); then requests per second, with keep-alive
// clients, for the whole of a 100,000-item catalogue and for a change reply, next to the same
// bytes served as static files by the same server (its ceiling). Prints its figures; run it
// from a release build. The service program is the one built beside this benchmark.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/ChildProcess.h"
#include "support/ServiceProcess.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using pelnatro::test::TempDir;

// Each of these connections gets only the first half of a catalogue request, and all of them stay
// open for the whole honest phase. The process may run out of descriptors here, so main lifts the
// soft file limit first.
constexpr int kIdleConnections = 500;
// The 50 clients each make 10 requests, so the latency table has 500 slots.
constexpr int kHonestClients = 50;
constexpr int kHonestRequestsEach = 10;
constexpr int kItems = 100000;
constexpr int kLoadClients = 8;
// Each load client keeps sending until one shared deadline set from this value. The rate divides
// by this nominal time, not by the measured time.
constexpr auto kLoadTime = std::chrono::seconds(3);

// Resolves the Linux /proc link to the running benchmark's own directory. HalfSentLoad looks for
// demo-store in the parent of that directory.
fs::path BuildDir() {
    return fs::read_symlink("/proc/self/exe").parent_path();
}

using Service = pelnatro::test::ServiceProcess;

// A connection to the service, closed when it goes.
class Connection {
public:
    // SOCK_CLOEXEC keeps this descriptor from leaking into programs the process starts later.
    explicit Connection(int port) : fd_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        if (fd_ < 0) {
            throw std::runtime_error("cannot make a socket");
        }
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // A 60-second receive timeout makes a recv that gets no data return an error instead of
        // blocking. Exchange turns that error into a thrown failure.
        timeval guard{60, 0};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &guard, sizeof guard);
        if (connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            // The descriptor must be closed here because a constructor that throws never runs its
            // destructor.
            close(fd_);
            throw std::runtime_error("cannot connect");
        }
    }
    ~Connection() { close(fd_); }
    // Copying is deleted so that two objects never close the same descriptor.
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// What failed anywhere (a request, or a client whose connection broke off): the run
// reports it and ends with status 1.
std::atomic<int> failures{0};

// The Content-Length is counted on the body after the version is spliced in. The callers use
// version "0" to ask for the whole catalogue and "1" to ask for the change reply.
std::string CatalogueCall(const std::string& version) {
    const std::string body =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
        "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><GetAllDataXml "
        "xmlns=\"http://pelnatro.example/tv/\"><versionID>" +
        version + "</versionID><guid>{LOAD}</guid></GetAllDataXml></soap:Body></soap:Envelope>";
    return "POST /tv/service.asmx HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml\r\n"
           "Content-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

// A GET has no body, so only the Host header is needed to make it valid HTTP/1.1.
std::string FileGet(const std::string& name) {
    return "GET /media/" + name + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
}

// A keep-alive client: one request, its whole reply (Content-Length framed); the body size.
std::size_t Exchange(int fd, const std::string& request) {
    // A single send must take the whole request; a short send is treated as a failure, not
    // retried.
    if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(request.size())) {
        throw std::runtime_error("send failed");
    }
    std::string head;
    char buf[1 << 16];
    std::size_t bodyHave = 0;
    std::size_t headEnd = std::string::npos;
    // Reads until the blank line that ends the header. The last read can also carry the first body
    // bytes, which are counted below.
    while (headEnd == std::string::npos) {
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) {
            throw std::runtime_error("the connection ended before a reply");
        }
        head.append(buf, static_cast<std::size_t>(n));
        headEnd = head.find("\r\n\r\n");
    }
    // Any status other than 200 throws, and the caller counts it as a failure.
    if (!head.starts_with("HTTP/1.1 200")) {
        throw std::runtime_error("not answered: " + head.substr(0, 40));
    }
    const std::size_t field = head.find("Content-Length: ");
    // The offset 16 skips the "Content-Length: " text, and stoul stops at the "\r" after the
    // digits.
    const std::size_t length = std::stoul(head.substr(field + 16));
    // Body bytes already read along with the header. For example, head of 300 bytes with headEnd
    // 100 gives 300 - 100 - 4 = 196.
    bodyHave = head.size() - headEnd - 4;
    while (bodyHave < length) {
        // Each read is capped at the bytes still owed, so a reply on a keep-alive connection never
        // eats into the next one. The body is only counted, not kept.
        const ssize_t n = recv(fd, buf, std::min(sizeof buf, length - bodyHave), 0);
        if (n <= 0) {
            throw std::runtime_error("the reply ended short");
        }
        bodyHave += static_cast<std::size_t>(n);
    }
    return length;
}

// Raises the soft descriptor limit to the hard limit. The return values are ignored, so on failure
// the run goes on with the old limit.
void RaiseFileLimit() {
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
}

// 500 idle half-sent connections and 50 honest clients asking for the whole demo catalogue.
void HalfSentLoad(const fs::path& media) {
    Service service(
        BuildDir().parent_path() / "demo-store",
        {"--media", media.string(), "--max-per-address", "0", "--request-timeout", "120"});
    const std::string call = CatalogueCall("0");
    std::vector<std::unique_ptr<Connection>> idle;
    for (int i = 0; i < kIdleConnections; ++i) {
        idle.push_back(std::make_unique<Connection>(service.port()));
        // Sends only the first half of the request, leaving the service waiting for the rest. The
        // result of send is not checked.
        send(idle.back()->fd(), call.data(), call.size() / 2, MSG_NOSIGNAL);
    }
    // Each request writes its own slot, c * 10 + r, so the threads never share an element and need
    // no lock.
    std::vector<double> latencies(kHonestClients * kHonestRequestsEach);
    std::atomic<int> failed{0};
    // Only client 0 writes this value, which avoids racing writes. It holds the size of client 0's
    // last reply, or 0 if all of that client's requests failed.
    std::size_t bytes = 0;
    const auto start = Clock::now();
    std::vector<std::thread> clients;
    for (int c = 0; c < kHonestClients; ++c) {
        clients.emplace_back([&, c] {
            for (int r = 0; r < kHonestRequestsEach; ++r) {
                // The latency includes the connect time. A failed request still records how long
                // it took before failing.
                const auto begin = Clock::now();
                try {
                    const Connection connection(service.port());
                    const std::size_t n = Exchange(connection.fd(), call);
                    if (c == 0) {
                        bytes = n;
                    }
                } catch (const std::exception&) {
                    ++failed;
                }
                latencies[c * kHonestRequestsEach + r] =
                    std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
            }
        });
    }
    for (std::thread& t : clients) {
        t.join();
    }
    // Wall time for the whole honest phase. The requests/s figure counts all 500 requests, failed
    // ones included.
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // After sorting, 500 entries give the median at index 250 and the 99th percentile at index
    // 495.
    std::sort(latencies.begin(), latencies.end());
    std::printf(
        "%d half-sent idle connections, %d clients x %d requests for the whole demo catalogue "
        "(%zu bytes):\n  answered %zu of %zu, median %.1f ms, 99th percentile %.1f ms, "
        "slowest %.1f ms, %.0f requests/s\n",
        kIdleConnections, kHonestClients, kHonestRequestsEach, bytes,
        latencies.size() - static_cast<std::size_t>(failed.load()), latencies.size(),
        latencies[latencies.size() / 2], latencies[latencies.size() * 99 / 100], latencies.back(),
        static_cast<double>(latencies.size()) / seconds);
    failures += failed;
}

std::string Record(const std::string& fields) {
    return "<Record>" + fields + "</Record>\n";
}

// A catalogue of 100,000 channels; changed: 1,000 of them renamed.
std::string BigCatalogue(bool changed) {
    std::string x =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<soap:Envelope "
        "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><R><S><Data>\n"
        "<Versions><Record><ID>1</ID><main>4</main><minor>8</minor></Record></Versions>\n"
        "<ADD>\n<TvChannels>\n";
    // In the changed catalogue every id divisible by 100 is renamed, which is 1,000 of the
    // 100,000. For example, id 200 becomes "Channel 200 (renamed)".
    for (int id = 1; id <= kItems; ++id) {
        const std::string n = std::to_string(id);
        x += Record("<ID>" + n + "</ID><name>Channel " + n +
                    (changed && id % 100 == 0 ? " (renamed)" : "") +
                    "</name><link>http://127.0.0.1:8080/media/stream-" + n +
                    "/index.m3u8</link><description>About channel " + n +
                    "</description><typeChannel>0</typeChannel><status>True</status>"
                    "<countryID>1</countryID><languageID>1</languageID>");
    }
    x += "</TvChannels>\n<ChannelToGenre/>\n<Countries>\n" +
         Record("<ID>1</ID><name>Country</name>") + "</Countries>\n<Languages>\n" +
         Record("<ID>1</ID><name>Language</name>") + "</Languages>\n<Genres/>\n</ADD>\n" +
         "</Data></S></R></soap:Body></soap:Envelope>\n";
    return x;
}

// Requests per second of kLoadClients keep-alive clients sending request for kLoadTime.
void RequestsPerSecond(int port, const char* what, const std::string& request) {
    // Completed exchanges across all clients; it is atomic because every thread increments it.
    std::atomic<long> done{0};
    std::atomic<bool> failed{false};
    std::size_t bytes = 0;
    // One deadline is computed before any thread starts, so all clients stop together. An exchange
    // begun just before the deadline still finishes after it.
    const auto end = Clock::now() + kLoadTime;
    std::vector<std::thread> clients;
    for (int c = 0; c < kLoadClients; ++c) {
        clients.emplace_back([&, c] {
            try {
                // Each client uses one keep-alive connection for its whole run.
                const Connection connection(port);
                while (Clock::now() < end) {
                    const std::size_t n = Exchange(connection.fd(), request);
                    if (c == 0) {
                        bytes = n;
                    }
                    ++done;
                }
            } catch (const std::exception& e) {
                // A failure ends only this client's loop, and the others keep going. The line is
                // then marked FAILED and the run will exit with status 1.
                std::fprintf(stderr, "%s: %s\n", what, e.what());
                failed = true;
                ++failures;
            }
        });
    }
    for (std::thread& t : clients) {
        t.join();
    }
    const double seconds = std::chrono::duration<double>(kLoadTime).count();
    // MB/s assumes every reply is as large as client 0's last one. For example, 3,000 replies of
    // 20,000,000 bytes in 3 s give 1,000 requests/s and 20,000 MB/s.
    std::printf("  %-40s %9zu bytes %10.0f requests/s %8.0f MB/s%s\n", what, bytes,
                static_cast<double>(done) / seconds,
                static_cast<double>(done) * static_cast<double>(bytes) / seconds / 1e6,
                failed ? "  (FAILED)" : "");
}

// Publishes source-1 (the plain catalogue) and then source-2 (the renamed one) into the same
// store, in that order. If either publish fails, the benchmark is aborted.
void Throughput(const fs::path& dir) {
    for (int v = 1; v <= 2; ++v) {
        const fs::path source = dir / ("source-" + std::to_string(v) + ".xml");
        // The temporary stream is flushed and closed at the end of this statement, before Publish
        // reads the file.
        std::ofstream(source, std::ios::binary) << BigCatalogue(v == 2);
        const pelnatro::test::ProgramResult published =
            pelnatro::test::Publish(dir / "store", source);
        if (published.exitCode != 0) {
            throw std::runtime_error("publish failed: " + published.err);
        }
    }
    // The media folder must exist before the service starts. The service's own replies are then
    // saved into it.
    fs::create_directories(dir / "media");
    Service service(dir / "store", {"--media", (dir / "media").string()});
    // The same bytes as static files: what the server sends at most.
    for (const auto& [version, name] : {std::pair{"0", "full.xml"}, {"1", "changes.xml"}}) {
        // Each reply is fetched once over a fresh connection and its body saved as a file. The
        // static-file figures therefore serve exactly the same bytes as the service replies.
        const Connection connection(service.port());
        const std::string call = CatalogueCall(version);
        send(connection.fd(), call.data(), call.size(), MSG_NOSIGNAL);
        std::string raw;
        char buf[1 << 16];
        bool whole = false;
        // The whole buffer is searched again after every read. The reply counts as whole once the
        // header and Content-Length are both present and the body has reached the declared length.
        for (ssize_t n; !whole && (n = recv(connection.fd(), buf, sizeof buf, 0)) > 0;) {
            raw.append(buf, static_cast<std::size_t>(n));
            const std::size_t headEnd = raw.find("\r\n\r\n");
            const std::size_t length = raw.find("Content-Length: ");
            whole = headEnd != std::string::npos && length != std::string::npos &&
                    raw.size() - headEnd - 4 >= std::stoul(raw.substr(length + 16));
            if (whole) {
                std::ofstream(dir / "media" / name, std::ios::binary) << raw.substr(headEnd + 4);
            }
        }
        // If the connection ends or the receive timeout hits before the body is complete, this
        // throws. main reports the message and returns 1.
        if (!whole) {
            throw std::runtime_error(std::string("the reply for ") + name + " did not come whole");
        }
    }
    std::printf("%d keep-alive clients for %lld s each, a %d-item catalogue:\n", kLoadClients,
                static_cast<long long>(kLoadTime.count()), kItems);
    RequestsPerSecond(service.port(), "whole catalogue (versionID 0)", CatalogueCall("0"));
    RequestsPerSecond(service.port(), "  the same bytes as a static file", FileGet("full.xml"));
    RequestsPerSecond(service.port(), "change reply (versionID 1)", CatalogueCall("1"));
    RequestsPerSecond(service.port(), "  the same bytes as a static file", FileGet("changes.xml"));
}

}  // namespace

int main() {
    try {
        // The limit must be raised before HalfSentLoad opens its 500 idle connections.
        RaiseFileLimit();
        TempDir dir;
        fs::create_directories(dir / "empty");
        // The demo service runs with an empty media folder.
        HalfSentLoad(dir / "empty");
        Throughput(dir.path());
        // Failures counted by either phase make the exit status 1, even though every figure has
        // been printed.
        if (failures > 0) {
            std::fprintf(stderr, "service_load_bench: %d requests or clients failed\n",
                         failures.load());
            return 1;
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "service_load_bench: %s\n", e.what());
        return 1;
    }
}
