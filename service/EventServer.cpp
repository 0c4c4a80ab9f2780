/*
 * Serves HTTP/1.1 on one listening socket with Boost.Asio and Beast. Event threads run the
 * io_context, which accepts connections and drives each Session on its own strand. The HttpAnswer
 * runs on a separate worker pool. State admits a connection only under its total and per-address
 * limits, and the Session's destructor gives the place back. Each request passes through ReadHead,
 * OnHead, OnBody and Dispatch to a worker, then Send and SendNext on the strand, Finish for the
 * log, and finally NextRequest or Close. Bind must succeed before Listen, which blocks until Stop.
 */
#include "service/EventServer.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "core/catalogue/PercentDecoding.h"
#include "service/RequestLog.h"

namespace pelnatro::service {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

// The most of a body written in one step; each step must go out within the idle timeout.
constexpr std::size_t kPieceBytes = 256 * 1024;
// How long a closing connection's unread request bytes are read away, so that the reply
// before them is not lost to a reset.
constexpr auto kLingerTime = std::chrono::seconds(2);
// The pause before accepting again when accepting failed (no descriptor left).
constexpr auto kAcceptRetry = std::chrono::milliseconds(50);

// Content-Length 46 is the byte count of the text after the blank line, so the two must change
// together.
constexpr std::string_view kBusyReply =
    "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain; charset=utf-8\r\n"
    "Content-Length: 46\r\nConnection: close\r\n\r\n"
    "503 Service Unavailable: too many connections\n";

// Threads waiting on the connections, and threads answering requests.
unsigned EventThreads() {
    // hardware_concurrency may report 0, which gives 2 event and 4 worker threads. With 12 cores
    // it gives 8 and 16; with 4 cores, 4 and 8.
    return std::clamp(std::thread::hardware_concurrency(), 2u, 8u);
}
unsigned WorkerThreads() {
    return std::clamp(2 * std::thread::hardware_concurrency(), 4u, 16u);
}

// A whole body sent in steps.
class WholeBody : public ReplyStream {
public:
    explicit WholeBody(std::shared_ptr<const std::string> body) : body_(std::move(body)) {}
    // Returns the next piece of at most 256 KiB; a 600 KiB body goes out as 256, 256 and 88 KiB.
    // Past the end it returns no bytes and no pause, which SendNext takes as the end.
    Piece Next() override {
        const std::size_t n = std::min(kPieceBytes, body_->size() - at_);
        Piece piece{std::string_view(*body_).substr(at_, n), {}};
        at_ += n;
        return piece;
    }

private:
    std::shared_ptr<const std::string> body_;
    std::size_t at_ = 0;
};

// Requests with these methods must carry Content-Length, or OnHead refuses them with 411.
bool TakesBody(const std::string& method) {
    return method == "POST" || method == "PUT" || method == "PATCH";
}

}  // namespace

struct EventServer::State {
    State(ServerLimits l, HttpAnswer a, RequestLog& requestLog)
        : limits(l), answer(std::move(a)), log(requestLog), workers(WorkerThreads()) {}

    void Accept();
    void Admit(tcp::socket socket);
    void Release(const std::string& address);
    HttpReply Answer(const HttpRequest& request);

    const ServerLimits limits;
    const HttpAnswer answer;
    RequestLog& log;

    // Declared before the event loop: sessions give their place back as the loop ends.
    std::mutex mutex;
    // Open sessions per remote address. An entry is erased when its count reaches 0, so only
    // addresses with connections remain.
    std::map<std::string, std::size_t> perAddress;
    std::size_t open = 0;
    std::atomic<bool> stopping{false};
    bool bound = false;

    asio::io_context io;
    tcp::acceptor acceptor{io};
    asio::steady_timer acceptRetry{io};
    // Declared after the event loop: answers still queued end before it.
    asio::thread_pool workers;
};

namespace {

// One connection: its requests read in turn, each answered on a worker, its reply written.
class Session : public std::enable_shared_from_this<Session> {
public:
    // pause_ shares the stream's executor, the strand made in Accept, so its handler is serialized
    // with the reads and writes.
    Session(EventServer::State& state, tcp::socket socket, std::string address, unsigned short port)
        : state_(state),
          stream_(std::move(socket)),
          pause_(stream_.get_executor()),
          address_(std::move(address)),
          port_(port) {}
    // Runs once no pending handler holds the session, returning its connection place to State.
    ~Session() { state_.Release(address_); }

    // requestTimeout bounds the whole first request, head and body, because only Dispatch lifts
    // the deadline.
    void Start() {
        asio::dispatch(stream_.get_executor(), [self = shared_from_this()] {
            self->stream_.expires_after(self->state_.limits.requestTimeout);
            self->ReadHead();
        });
    }

private:
    void ReadHead();
    void OnHead(beast::error_code ec);
    void OnBody(beast::error_code ec);
    void Refuse(int status);
    void Dispatch();
    void Send(HttpReply reply);
    void SendNext();
    void Finish(bool whole);
    void NextRequest();
    void Close(bool linger);
    void Drain();

    EventServer::State& state_;
    beast::tcp_stream stream_;
    asio::steady_timer pause_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    const std::string address_;
    const unsigned short port_;

    HttpRequest request_;
    HttpReply reply_;
    std::shared_ptr<ReplyStream> source_;
    std::string head_;
    bool keepAlive_ = false;
    std::uint64_t sent_ = 0;
};

void Session::ReadHead() {
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(state_.limits.maxHeadBytes));
    // The body's size is checked against the limit once the head is read, so that the reply
    // can say what was refused.
    parser_->body_limit(std::numeric_limits<std::uint64_t>::max());
    http::async_read_header(
        stream_, buffer_, *parser_,
        [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnHead(ec); });
}

// Some errors close the connection without a reply: those outside Beast's HTTP category, such as
// socket errors and the timeout, and a stream that ends before or inside a head. Any other parse
// error is answered, with 431 for a head over maxHeadBytes and 400 otherwise. bad_target only
// supplies that category.
void Session::OnHead(beast::error_code ec) {
    if (ec) {
        if (ec.category() != http::make_error_code(http::error::bad_target).category() ||
            ec == http::error::end_of_stream || ec == http::error::partial_message) {
            Close(false);  // gone, or too slow: nobody to answer
        } else {
            Refuse(ec == http::error::header_limit ? 431 : 400);
        }
        return;
    }
    const auto& head = parser_->get();
    request_.method = std::string(head.method_string());
    const std::string_view target(head.target().data(), head.target().size());
    const std::size_t question = target.find('?');
    // Only the path is percent-decoded; the query stays raw. "/a%20b?x=%41" gives path "/a b" and
    // query "x=%41".
    request_.path = PercentDecoded(target.substr(0, question));
    if (question != std::string_view::npos) {
        request_.query = std::string(target.substr(question + 1));
    }
    for (const auto& field : head) {
        request_.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    }
    keepAlive_ = head.keep_alive();

    // A body in chunks, or one that runs to the end of the connection, would have to be read
    // before its size is known: such requests are refused before their body is read.
    const bool sized = head.find(http::field::content_length) != head.end();
    // A Transfer-Encoding field is refused on every method, even one that takes no body.
    if (head.find(http::field::transfer_encoding) != head.end() ||
        (TakesBody(request_.method) && !sized)) {
        Refuse(411);
        return;
    }
    if (const auto length = parser_->content_length();
        length && *length > state_.limits.maxBodyBytes) {
        Refuse(413);
        return;
    }
    // From here the parser itself stops a body that grows past maxBodyBytes, and OnBody answers
    // that with 413.
    parser_->body_limit(state_.limits.maxBodyBytes);
    if (parser_->is_done()) {
        OnBody({});
        return;
    }
    auto readBody = [self = shared_from_this()] {
        http::async_read(self->stream_, self->buffer_, *self->parser_,
                         [self](beast::error_code e, std::size_t) { self->OnBody(e); });
    };
    // 100 Continue is sent only after the size checks, so a client waiting for it never uploads a
    // body that would be refused.
    if (beast::iequals(head[http::field::expect], "100-continue")) {
        static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
        asio::async_write(stream_, asio::buffer(kContinue.data(), kContinue.size()),
                          [self = shared_from_this(), readBody](beast::error_code e, std::size_t) {
                              if (e) {
                                  self->Close(false);
                              } else {
                                  readBody();
                              }
                          });
        return;
    }
    readBody();
}

void Session::OnBody(beast::error_code ec) {
    if (ec == http::error::body_limit) {
        Refuse(413);
        return;
    }
    if (ec) {
        Close(false);
        return;
    }
    request_.body = std::move(parser_->get().body());
    Dispatch();
}

// The refused request's unread bytes stay on the connection, so it closes after the reply. The
// answer callback still builds that reply, seeing refusal set.
void Session::Refuse(int status) {
    request_.refusal = status;
    keepAlive_ = false;
    Dispatch();
}

// The deadline is lifted while the worker answers. The reply is posted back to the connection's
// strand, so Send runs there and the session touches request_ only once the worker is done.
void Session::Dispatch() {
    stream_.expires_never();
    parser_.reset();
    asio::post(state_.workers, [self = shared_from_this()] {
        HttpReply reply = self->state_.Answer(self->request_);
        asio::post(self->stream_.get_executor(),
                   [self, reply = std::move(reply)]() mutable { self->Send(std::move(reply)); });
    });
}

// A reply with neither body nor stream gets an empty body. The end of an unsized stream can only
// be shown by closing, so keep-alive is dropped for it, and also while stopping.
void Session::Send(HttpReply reply) {
    reply_ = std::move(reply);
    if (!reply_.body && !reply_.stream) {
        reply_.body = std::make_shared<const std::string>();
    }
    const bool sized = reply_.body || reply_.streamLength;
    keepAlive_ = keepAlive_ && sized && !state_.stopping;
    const auto status = static_cast<unsigned>(reply_.status);
    head_ = "HTTP/1.1 " + std::to_string(status) + " " +
            std::string(http::obsolete_reason(http::int_to_status(status))) + "\r\n";
    if (!reply_.contentType.empty()) {
        head_ += "Content-Type: " + reply_.contentType + "\r\n";
    }
    for (const auto& [name, value] : reply_.headers) {
        head_ += name + ": " + value + "\r\n";
    }
    // For HEAD the full Content-Length is still sent, though source_ stays null and no body bytes
    // follow.
    if (sized) {
        const std::uint64_t length = reply_.body ? reply_.body->size() : *reply_.streamLength;
        head_ += "Content-Length: " + std::to_string(length) + "\r\n";
    }
    head_ += keepAlive_ ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    if (request_.method != "HEAD") {
        source_ = reply_.body ? std::make_shared<WholeBody>(reply_.body) : reply_.stream;
    }
    SendNext();
}

// Writes the head (when not yet sent) with the next piece of the body, pauses where the
// body asks for it, and finishes at its end.
void Session::SendNext() {
    // A piece is either bytes to write, an empty piece with a pause to wait, or an empty piece
    // with no pause that ends the body. Until head_ has gone out and been cleared, the head is
    // written together with whatever bytes the piece holds, so even an empty reply sends its head.
    const ReplyStream::Piece piece = source_ ? source_->Next() : ReplyStream::Piece{};
    const bool pause = piece.bytes.empty() && piece.pause.count() > 0;
    const bool end = piece.bytes.empty() && !pause;
    if (head_.empty() && end) {
        Finish(true);
        return;
    }
    if (head_.empty() && pause) {
        pause_.expires_after(piece.pause);
        pause_.async_wait([self = shared_from_this()](beast::error_code ec) {
            if (ec || self->state_.stopping) {
                self->Finish(false);
            } else {
                self->SendNext();
            }
        });
        return;
    }
    const std::array<asio::const_buffer, 2> buffers{
        asio::buffer(head_), asio::buffer(piece.bytes.data(), piece.bytes.size())};
    // The idle deadline is renewed for each write, so each piece must go out within it, not the
    // whole body.
    stream_.expires_after(state_.limits.idleTimeout);
    asio::async_write(stream_, buffers,
                      [self = shared_from_this(), body = piece.bytes.size(), end, pause](
                          beast::error_code ec, std::size_t) {
                          if (ec) {
                              self->Finish(false);
                              return;
                          }
                          self->sent_ += body;
                          self->head_.clear();
                          if (end) {
                              self->Finish(true);
                          } else {
                              // the next piece, or the pause the body asked for after the head
                              self->SendNext();
                          }
                      });
}

// Every reply is logged, whole or cut short. The entry starts from what the answer put in
// reply_.call, and bytes counts only the body bytes that went out.
void Session::Finish(bool whole) {
    RequestLogEntry entry = std::move(reply_.call);
    entry.time = std::chrono::system_clock::now();
    entry.remote = address_ + ":" + std::to_string(port_);
    entry.method = request_.method;
    entry.path = request_.path;
    entry.status = reply_.status;
    entry.bytes = static_cast<std::size_t>(sent_);
    state_.log.Write(entry);

    source_.reset();
    reply_ = HttpReply{};
    // A cut-short reply closes at once without lingering.
    if (whole && keepAlive_ && !state_.stopping) {
        NextRequest();
    } else {
        Close(whole);
    }
}

void Session::NextRequest() {
    request_ = HttpRequest{};
    sent_ = 0;
    // A pipelined request already in the buffer is parsed straight away under the request
    // deadline.
    if (buffer_.size() > 0) {
        stream_.expires_after(state_.limits.requestTimeout);
        ReadHead();
        return;
    }
    // Idle until the next request begins; from its first byte it has the request deadline.
    stream_.expires_after(state_.limits.idleTimeout);
    stream_.async_read_some(buffer_.prepare(4096),
                            [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                                if (ec) {
                                    // An end of stream from the client closes with linger; the
                                    // idle timeout or any other error closes at once.
                                    self->Close(!ec.failed() || ec == asio::error::eof);
                                    return;
                                }
                                self->buffer_.commit(n);
                                self->stream_.expires_after(self->state_.limits.requestTimeout);
                                self->ReadHead();
                            });
}

// Shutting down only the sending side ends the reply for the client while its remaining bytes can
// still be read. Without linger, or when the shutdown fails, the socket closes at once.
void Session::Close(bool linger) {
    beast::error_code ec;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
    if (!linger || ec) {
        stream_.close();
        return;
    }
    // Whatever the client still sends is read away until it closes too, so that a reply
    // sent before unread request bytes is not lost to a reset.
    stream_.expires_after(kLingerTime);
    buffer_.clear();
    Drain();
}

// Reads and discards until the client closes, an error occurs or the kLingerTime deadline set in
// Close expires, then closes.
void Session::Drain() {
    stream_.async_read_some(buffer_.prepare(4096),
                            [self = shared_from_this()](beast::error_code ec, std::size_t) {
                                if (ec) {
                                    self->stream_.close();
                                    return;
                                }
                                self->buffer_.clear();
                                self->Drain();
                            });
}

}  // namespace

// Each accepted socket gets its own strand. After Stop, or once the acceptor is closed, the loop
// is not rearmed. Any other error waits kAcceptRetry before the next accept, so running out of
// descriptors does not spin.
void EventServer::State::Accept() {
    acceptor.async_accept(asio::make_strand(io), [this](beast::error_code ec, tcp::socket socket) {
        if (stopping || ec == asio::error::operation_aborted) {
            return;
        }
        if (ec) {
            // Out of descriptors, or a connection gone before it was taken: try again soon.
            acceptRetry.expires_after(kAcceptRetry);
            acceptRetry.async_wait([this](beast::error_code e) {
                if (!e) {
                    Accept();
                }
            });
            return;
        }
        Admit(std::move(socket));
        Accept();
    });
}

// A socket whose remote endpoint cannot be read is dropped without a reply. Example: with
// maxConnections 100 and perAddress 4, a fifth connection from one address gets the busy reply, as
// does any connection once 100 are open. perAddress 0 lifts the per-address limit.
void EventServer::State::Admit(tcp::socket socket) {
    beast::error_code ec;
    const tcp::endpoint remote = socket.remote_endpoint(ec);
    if (ec) {
        return;
    }
    std::string address = remote.address().to_string();
    bool admitted = false;
    {
        std::lock_guard lock(mutex);
        std::size_t& fromAddress = perAddress[address];
        admitted = open < limits.maxConnections &&
                   (limits.perAddress == 0 || fromAddress < limits.perAddress);
        if (admitted) {
            ++fromAddress;
            ++open;
        } else if (fromAddress == 0) {
            perAddress.erase(address);
        }
    }
    if (!admitted) {
        // The shared pointer keeps the refused socket alive until the write completes; it is then
        // shut down and closed whatever the write's outcome.
        auto refused = std::make_shared<tcp::socket>(std::move(socket));
        asio::async_write(*refused, asio::buffer(kBusyReply.data(), kBusyReply.size()),
                          [refused](beast::error_code, std::size_t) {
                              beast::error_code e;
                              refused->shutdown(tcp::socket::shutdown_both, e);
                              refused->close(e);
                          });
        return;
    }
    std::make_shared<Session>(*this, std::move(socket), std::move(address), remote.port())->Start();
}

void EventServer::State::Release(const std::string& address) {
    std::lock_guard lock(mutex);
    auto it = perAddress.find(address);
    if (it != perAddress.end() && --it->second == 0) {
        perAddress.erase(it);
    }
    --open;
}

// Any exception from the answer callback becomes a 500 reply instead of escaping the worker.
HttpReply EventServer::State::Answer(const HttpRequest& request) {
    try {
        return answer(request);
    } catch (const std::exception&) {
        return TextReply(500, "500 Internal Server Error\n", "text/plain; charset=utf-8");
    }
}

EventServer::EventServer(ServerLimits limits, HttpAnswer answer, RequestLog& log)
    : state_(std::make_unique<State>(limits, std::move(answer), log)) {}

// Stop comes first so the event threads return; join then waits for answers still running on the
// workers.
EventServer::~EventServer() {
    Stop();
    state_->workers.join();
}

// Only the first resolved address is bound. On failure the acceptor is closed and errno carries
// the cause, EADDRNOTAVAIL when host or port does not resolve. The returned port is the one
// actually bound, so port 0 yields the one the system chose.
int EventServer::Bind(const std::string& host, int port) {
    beast::error_code ec;
    tcp::resolver resolver(state_->io);
    const auto found = resolver.resolve(
        host, std::to_string(port), tcp::resolver::passive | tcp::resolver::numeric_service, ec);
    if (ec || found.empty()) {
        errno = EADDRNOTAVAIL;
        return -1;
    }
    const tcp::endpoint endpoint = found.begin()->endpoint();
    tcp::acceptor& acceptor = state_->acceptor;
    // SO_REUSEADDR only: with SO_REUSEPORT a second service would bind a port already served
    // and the two would share its requests.
    acceptor.open(endpoint.protocol(), ec);
    if (!ec) {
        acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    }
    if (!ec) {
        acceptor.bind(endpoint, ec);
    }
    if (!ec) {
        acceptor.listen(asio::socket_base::max_listen_connections, ec);
    }
    if (ec) {
        beast::error_code ignored;
        acceptor.close(ignored);
        errno = ec.value();
        return -1;
    }
    state_->bound = true;
    return acceptor.local_endpoint().port();
}

// The calling thread is one of the EventThreads() threads running the loop. Listen returns false
// at once without a successful Bind, and otherwise only after the loop stops and all threads are
// joined.
bool EventServer::Listen() {
    if (!state_->bound) {
        return false;
    }
    state_->Accept();
    std::vector<std::thread> threads;
    for (unsigned i = 1; i < EventThreads(); ++i) {
        threads.emplace_back([this] { state_->io.run(); });
    }
    state_->io.run();
    for (std::thread& t : threads) {
        t.join();
    }
    return true;
}

// io.stop makes run return on every event thread. The stopping flag also ends accepting,
// keep-alive and pending pauses in any session handler that still runs.
void EventServer::Stop() {
    state_->stopping = true;
    state_->io.stop();
}

}  // namespace pelnatro::service
