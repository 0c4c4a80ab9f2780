#pragma once
// One HTTP exchange as the service's handlers see it: the request read whole (or refused
// after its head), and the reply they give, with what its log line says about the call.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "service/ReplyStream.h"
#include "service/RequestLog.h"

namespace pelnatro::service {

// A request as it arrived.
struct HttpRequest {
    std::string method;
    std::string path;   // the target's path, %XX decoded
    std::string query;  // what follows '?', as sent
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // The status the server refuses the request with after reading its head (400, 411,
    // 413), its body left unread; 0 for a request read whole.
    int refusal = 0;

    // The value of the first header called name (case ignored), "" when absent.
    std::string Header(std::string_view name) const;
    // True when the request carries a header called name (case ignored).
    bool HasHeader(std::string_view name) const;
    // True when the query holds a parameter called name (case ignored), with or without a
    // value.
    bool HasParameter(std::string_view name) const;
};

// A reply: a whole body, a body made while it is sent, or none.
struct HttpReply {
    int status = 200;
    std::string contentType;
    std::vector<std::pair<std::string, std::string>> headers;  // further headers
    std::shared_ptr<const std::string> body;
    std::shared_ptr<ReplyStream> stream;  // used when body is null
    // The stream's length when known; without it the body ends with the connection.
    std::optional<std::uint64_t> streamLength;
    // What the log line says about the call (guid, versions, reply kind, fault); the server
    // fills in the rest.
    RequestLogEntry call;
};

// A reply whose body is text of the content type.
HttpReply TextReply(int status, std::string text, std::string_view contentType);

}  // namespace pelnatro::service
