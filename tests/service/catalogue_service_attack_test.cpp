// The service under slow and greedy clients: connections that send half a request and then
// nothing neither keep honest clients waiting nor stay open past the request deadline, one
// address gets no more than its share of connections, and a client that closes its sending
// side after its requests still gets every reply.

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "ServiceTestSupport.h"

namespace pelnatro::test {
namespace {

// A loopback connection; every read gives up after guardSeconds (a guard against a hung
// server, not a measure of speed).
class Connection {
public:
    Connection(int port, int guardSeconds) {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        timeval guard{guardSeconds, 0};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &guard, sizeof guard);
        if (fd_ < 0 || connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            throw std::runtime_error("cannot connect to port " + std::to_string(port));
        }
    }
    ~Connection() { close(fd_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void Send(std::string_view bytes) {
        ASSERT_EQ(send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(bytes.size()));
    }
    void CloseSending() { shutdown(fd_, SHUT_WR); }
    // Everything until the server closes; timedOut tells whether the guard ran out first.
    std::string ReadToEnd(bool& timedOut) {
        std::string all;
        char buf[65536];
        timedOut = false;
        while (true) {
            const ssize_t n = recv(fd_, buf, sizeof buf, 0);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                timedOut = true;
            }
            if (n <= 0) {
                return all;
            }
            all.append(buf, static_cast<std::size_t>(n));
        }
    }

private:
    int fd_ = -1;
};

// The replies in what a connection received, each as status and body (Content-Length
// framed).
std::vector<std::pair<int, std::string>> Replies(const std::string& raw) {
    std::vector<std::pair<int, std::string>> out;
    std::size_t at = 0;
    while (at < raw.size()) {
        const std::size_t headEnd = raw.find("\r\n\r\n", at);
        if (raw.compare(at, 7, "HTTP/1.") != 0 || headEnd == std::string::npos) {
            ADD_FAILURE() << "not an HTTP reply: " << raw.substr(at, 200);
            break;
        }
        const std::string head = Lower(raw.substr(at, headEnd - at));
        const std::size_t field = head.find("\r\ncontent-length:");
        if (field == std::string::npos) {
            ADD_FAILURE() << "a reply without a length: " << head;
            break;
        }
        const std::size_t length = std::stoul(head.substr(field + 17));
        out.emplace_back(std::stoi(head.substr(9, 3)), raw.substr(headEnd + 4, length));
        at = headEnd + 4 + length;
    }
    return out;
}

std::string CatalogueCall(bool close) {
    const std::string body = ClientRequestBody("0", "{GUID}");
    std::string request = "POST /tv/service.asmx HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    for (const auto& [k, v] : ClientHeaders()) {
        request += k + ": " + v + "\r\n";
    }
    if (close) {
        request += "Connection: close\r\n";
    }
    return request + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Half a catalogue call: its head and the start of its body.
std::string HalfACall() {
    const std::string whole = CatalogueCall(false);
    return whole.substr(0, whole.size() - 100);
}

class ServiceAttackTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFile(dir_ / "catalogue.xml", SmallCatalogue().ToXml());
        ProgramResult r = Publish(dir_ / "store", dir_ / "catalogue.xml");
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    void Serve(std::vector<std::string> options) {
        service_ = std::make_unique<ServiceProcess>(dir_ / "store", std::move(options));
    }
    void TearDown() override {
        if (service_) {
            EXPECT_EQ(service_->Stop(), 0) << "a clean stop\n" << service_->Log();
        }
    }
    int port() const { return service_->port(); }

    TempDir dir_;
    std::unique_ptr<ServiceProcess> service_;
};

// With a request deadline far off, only a server that waits on all connections at once
// answers while 300 connections hold half-sent requests.
TEST_F(ServiceAttackTest, HalfSentRequestsDoNotKeepHonestClientsWaiting) {
    Serve({"--max-per-address", "0", "--request-timeout", "600"});
    const std::string whole = AskCatalogue(port(), "0").body;
    std::vector<std::unique_ptr<Connection>> idle;
    for (int i = 0; i < 300; ++i) {
        idle.push_back(std::make_unique<Connection>(port(), 10));
        idle.back()->Send(HalfACall());
    }
    for (int i = 0; i < 5; ++i) {
        Connection honest(port(), 10);
        honest.Send(CatalogueCall(true));
        bool timedOut = false;
        const auto replies = Replies(honest.ReadToEnd(timedOut));
        ASSERT_FALSE(timedOut) << "an honest request waited behind the idle connections";
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(replies[0].first, 200);
        EXPECT_EQ(replies[0].second, whole);
    }
}

// A request that does not arrive whole by the deadline loses its connection, unanswered;
// the service goes on serving.
TEST_F(ServiceAttackTest, HalfSentRequestsAreClosedAtTheDeadline) {
    Serve({"--max-per-address", "0", "--request-timeout", "1"});
    std::vector<std::unique_ptr<Connection>> idle;
    for (int i = 0; i < 50; ++i) {
        idle.push_back(std::make_unique<Connection>(port(), 30));
        idle.back()->Send(i % 2 == 0 ? HalfACall() : std::string("GET /tv/servi"));
    }
    for (auto& c : idle) {
        bool timedOut = false;
        EXPECT_EQ(c->ReadToEnd(timedOut), "");
        EXPECT_FALSE(timedOut) << "a half-sent request kept its connection";
    }
    EXPECT_EQ(AskCatalogue(port(), "0").status, 200);
}

// Connections beyond the per-address limit are refused (status 503, or closed) while the
// others stay open; once they close, the address is served again.
TEST_F(ServiceAttackTest, OneAddressGetsNoMoreThanItsShareOfConnections) {
    Serve({"--max-per-address", "4"});
    std::vector<std::unique_ptr<Connection>> held;
    for (int i = 0; i < 4; ++i) {
        held.push_back(std::make_unique<Connection>(port(), 30));
    }
    for (int i = 0; i < 3; ++i) {
        Connection extra(port(), 30);
        bool timedOut = false;
        const std::string raw = extra.ReadToEnd(timedOut);
        EXPECT_FALSE(timedOut);
        EXPECT_TRUE(raw.empty() || raw.starts_with("HTTP/1.1 503 ")) << raw.substr(0, 200);
    }
    // The held connections are served.
    held[0]->Send(CatalogueCall(true));
    bool timedOut = false;
    const auto replies = Replies(held[0]->ReadToEnd(timedOut));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].first, 200);

    held.clear();
    int status = 0;
    for (int attempt = 0; attempt < 200 && status != 200; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        try {
            status = SendRaw(port(), CatalogueCall(true)).status;
        } catch (const std::runtime_error&) {
            // refused by a close
        }
    }
    EXPECT_EQ(status, 200) << "the address stayed refused after its connections closed";
}

// A client that closes its sending side after its requests (as some proxies and nc -N do)
// gets every reply whole, in order, and the log counts what went out.
TEST_F(ServiceAttackTest, AClientThatClosesItsSendingSideGetsItsReplies) {
    Serve({});
    const std::string whole = AskCatalogue(port(), "0").body;
    const std::string wsdlCall =
        "GET /tv/service.asmx?WSDL HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port()) +
        "\r\n\r\n";
    const std::string wsdl = Http(port(), "GET", "/tv/service.asmx?WSDL").body;
    struct Case {
        const char* name;
        std::string requests;
        std::vector<std::string> bodies;
    };
    const std::vector<Case> cases = {
        {"closing", CatalogueCall(true), {whole}},
        {"kept alive", CatalogueCall(false), {whole}},
        {"two in a row", CatalogueCall(false) + wsdlCall, {whole, wsdl}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Connection client(port(), 30);
        client.Send(c.requests);
        client.CloseSending();
        bool timedOut = false;
        const auto replies = Replies(client.ReadToEnd(timedOut));
        EXPECT_FALSE(timedOut);
        ASSERT_EQ(replies.size(), c.bodies.size());
        for (std::size_t i = 0; i < replies.size(); ++i) {
            EXPECT_EQ(replies[i].first, 200);
            EXPECT_EQ(replies[i].second, c.bodies[i]);
        }
    }
    ASSERT_EQ(service_->Stop(), 0);
    const std::string log = service_->Log();
    EXPECT_NE(log.find(" POST /tv/service.asmx 200 guid=\"{GUID}\" asked=\"0\" sent=1 bytes=" +
                       std::to_string(whole.size()) + " reply=full"),
              std::string::npos)
        << log;
    service_.reset();
}

}  // namespace
}  // namespace pelnatro::test
