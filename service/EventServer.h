#pragma once
// An event-driven HTTP/1.1 server: a few threads wait on every connection at once, so that a
// connection costs a socket and a little memory, never a thread. A request must arrive whole
// within a deadline, a connection idle between requests (or taking no reply bytes) is
// closed, and the connections from one address and in all are limited. Requests are answered
// on a small pool of worker threads; replies, paced live streams included, are written by the
// event threads.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "service/HttpMessage.h"

namespace pelnatro::service {

class RequestLog;

// The limits a server holds its clients to.
struct ServerLimits {
    // From the connection (or the first byte of a following request) to the whole request.
    std::chrono::milliseconds requestTimeout{5000};
    // Between requests on a kept-alive connection, and for a client to take reply bytes.
    std::chrono::milliseconds idleTimeout{15000};
    // Open connections from one address; 0 for no limit.
    std::size_t perAddress = 16;
    // Open connections in all; further ones get status 503.
    std::size_t maxConnections = 4096;
    // The largest request head and body.
    std::size_t maxHeadBytes = 16 * 1024;
    std::size_t maxBodyBytes = 64 * 1024;
};

// Answers a request on a worker thread. A request with refusal set was not read whole: its
// reply should say why.
using HttpAnswer = std::function<HttpReply(const HttpRequest&)>;

// One listening socket and its connections. Writes a log line for every request it answers.
class EventServer {
public:
    EventServer(ServerLimits limits, HttpAnswer answer, RequestLog& log);
    ~EventServer();
    EventServer(const EventServer&) = delete;
    EventServer& operator=(const EventServer&) = delete;

    // Binds host:port (port 0 picks a free one); returns the bound port, -1 with errno set on
    // failure. A port another socket listens on is refused.
    int Bind(const std::string& host, int port);
    // Serves until Stop(); false when nothing is bound.
    bool Listen();
    // Closes every connection and ends Listen(); safe from any thread.
    void Stop();

    // The listening socket, the event loop and the connection counts; defined with the
    // connections that use it.
    struct State;

private:
    std::unique_ptr<State> state_;
};

}  // namespace pelnatro::service
