#pragma once
// Everything the program fetches goes through here: one GET or POST over http or https
// (libcurl), with the limits on time and size, the conditional request's validators, the
// content coding undone, and one rule for what counts as arrived. An answer counts only
// when it ended whole: the length the server declared arrived, a chunked body its last
// chunk, a compressed body its end and check. Anything else is an HttpError.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pelnatro {

// How a fetch failed.
enum class HttpFailure {
    Local,             // this computer could not make the request (libcurl missing, memory)
    BadLink,           // not an http or https link libcurl can use
    Unreachable,       // no connection (name, refused, network)
    Insecure,          // the TLS connection could not be made or verified
    ConnectTimeout,    // no connection within the connect limit
    Stalled,           // nothing arrived for the stall limit
    TimedOut,          // the whole transfer took longer than its limit
    NoAnswer,          // the server closed the connection without answering
    CutOff,            // the answer ended before it was whole
    TooManyRedirects,  // more redirects than allowed
    TooLarge,          // the (decoded) body passed the size limit
    BrokenCoding,      // compressed data that cannot be decoded
    Cancelled,         // the caller's cancel flag was raised
    Other,             // any other failure of the transfer
};

// A fetch that did not bring a whole answer. what() is the cause alone, ready to follow
// the caller's words for what was fetched ("cannot reach the server: Connection refused").
class HttpError : public std::runtime_error {
public:
    HttpError(HttpFailure kind, const std::string& cause, std::string detail = {})
        : std::runtime_error(cause), kind_(kind), detail_(std::move(detail)) {}
    // How it failed.
    HttpFailure Kind() const { return kind_; }
    // libcurl's or the system's own words, where the cause quotes them ("" otherwise).
    const std::string& Detail() const { return detail_; }

private:
    HttpFailure kind_;
    std::string detail_;
};

// Limits of one fetch.
struct HttpLimits {
    std::chrono::milliseconds connectTimeout{10000};  // to connect
    std::chrono::seconds stallTimeout{30};            // with nothing arriving
    std::chrono::seconds totalTimeout{0};             // for the whole transfer (0: none)
    std::uint64_t maxBytes = 0;                       // of the decoded body (0: none)
};

// What the server answered.
struct HttpResponse {
    long status = 0;             // the last answer's HTTP status (after redirects)
    std::string etag;            // its validators, as sent
    std::string lastModified;    //
    std::string contentType;     //
    std::uint64_t received = 0;  // bytes of the body as sent (before decoding)
    std::uint64_t decoded = 0;   // bytes of the body handed out
    std::string link;            // the last answer's link (after redirects)
};

class HttpRequest {
public:
    // Receives the decoded body piece by piece; whatever it throws ends the transfer and
    // passes through Perform.
    using BodySink = std::function<void(std::string_view)>;

    // A GET of link, which must be an http or https link (redirects too).
    explicit HttpRequest(std::string link);

    // Limits (HttpLimits' defaults otherwise).
    void SetLimits(const HttpLimits& limits) { limits_ = limits; }
    // Makes it a POST of body with the content type given.
    void SetPost(std::string body, std::string contentType);
    // Adds a header line ("Name: value"); "Name:" removes one libcurl would send.
    void AddHeader(std::string line) { headers_.push_back(std::move(line)); }
    // Asks only for a body newer than the one these validators describe (empty: none).
    void SetValidators(std::string etag, std::string lastModified);
    // The User-Agent header ("Pelnatro" unless set; empty: none).
    void SetUserAgent(std::string agent) { userAgent_ = std::move(agent); }
    // Whether to offer compressed codings (on by default); a compressed answer is decoded
    // either way.
    void SetAcceptCompressed(bool accept) { acceptCompressed_ = accept; }
    // A flag that ends the transfer within a moment once raised (it must outlive Perform).
    void SetCancelFlag(const std::atomic<bool>* cancel) { cancel_ = cancel; }

    const std::string& Link() const { return link_; }
    const HttpLimits& Limits() const { return limits_; }

    // Performs the request: the body of any status goes to sink. Returns the answer once
    // it ended whole. Throws HttpError (no answer, cut off, too slow, too large, broken
    // coding), or whatever sink throws.
    HttpResponse Perform(const BodySink& sink) const;
    // The same, collecting the body into body (replaced).
    HttpResponse Perform(std::string& body) const;

private:
    // Perform, telling sizeHint the body's declared length (when it is told) before the
    // first piece.
    HttpResponse Perform(const BodySink& sink,
                         const std::function<void(std::uint64_t)>& sizeHint) const;

    std::string link_;
    HttpLimits limits_;
    bool post_ = false;
    std::string postBody_;
    std::vector<std::string> headers_;
    std::string etag_;
    std::string lastModified_;
    std::string userAgent_ = "Pelnatro";
    bool acceptCompressed_ = true;
    const std::atomic<bool>* cancel_ = nullptr;
};

// The size limit as a text ("256 MB", "512 KB").
std::string SizeLimitText(std::uint64_t bytes);

}  // namespace pelnatro
