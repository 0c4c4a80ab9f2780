/*
 * Runs one HTTP or HTTPS request through the dynamically loaded libcurl and streams its body to a
 * sink. Perform builds the header list and options, then libcurl calls Transfer's callbacks.
 * OnHeader collects the validators and content coding of the latest answer; OnBody creates a
 * ContentDecoder on the first body bytes and passes decoded pieces through Deliver to the sink.
 * Exceptions raised inside callbacks are parked in Transfer and rethrown after easy_perform
 * returns, and libcurl's own failures become HttpError kinds in ThrowTransferError. After a
 * transfer libcurl reports as good, the received length and the compressed stream's end are
 * checked again before the response is returned.
 */
#include "core/net/HttpRequest.h"

#include <exception>
#include <memory>
#include <optional>
#include <system_error>

#include "core/catalogue/TextTrim.h"
#include "core/net/ContentDecoder.h"
#include "core/net/CurlLibrary.h"

namespace pelnatro {

namespace {

// Both deleters go through CurlLibrary::Get, which has already loaded the library by the time any
// handle or list exists.
struct CurlDeleter {
    void operator()(CURL* curl) const { CurlLibrary::Get().easy_cleanup(curl); }
};
struct HeaderListDeleter {
    void operator()(curl_slist* list) const { CurlLibrary::Get().slist_free_all(list); }
};

// The value of line when it is the header name (lower case) names; nothing otherwise.
std::optional<std::string_view> HeaderValue(std::string_view line, std::string_view name) {
    // The colon must follow the name directly. "ETag: \"x\"" yields "\"x\"" for name "etag", but
    // "ETag : x" yields nothing. Only the line's characters are lowered, so name must already be
    // lower case.
    if (line.size() <= name.size() || line[name.size()] != ':') {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = line[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != name[i]) {
            return std::nullopt;
        }
    }
    return TrimHeaderValue(line.substr(name.size() + 1));
}

// One transfer as it runs: the answer's headers, the decoder, what the sink threw.
struct Transfer {
    CURL* curl = nullptr;
    const HttpRequest::BodySink* sink = nullptr;
    // Points at a std::function that may be empty; OnBody tests it before calling.
    const std::function<void(std::uint64_t)>* sizeHint = nullptr;
    std::uint64_t maxBytes = 0;
    HttpResponse response;
    std::string contentEncoding;
    std::unique_ptr<ContentDecoder> decoder;
    // Holds the first exception thrown inside OnBody, because exceptions must not travel back
    // through libcurl's C callbacks.
    std::exception_ptr failure;

    // Called once per header line, status lines included, with each line's CR LF still attached;
    // TrimHeaderValue strips it from values. Returning the full length tells libcurl the line was
    // taken.
    static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const std::string_view line(data, size * count);
        if (line.starts_with("HTTP/")) {
            // A new answer (after a redirect or a 100 Continue): its own headers count.
            t->response.etag.clear();
            t->response.lastModified.clear();
            t->response.contentType.clear();
            t->contentEncoding.clear();
        } else if (auto v = HeaderValue(line, "etag")) {
            t->response.etag = std::string(*v);
        } else if (auto v = HeaderValue(line, "last-modified")) {
            t->response.lastModified = std::string(*v);
        } else if (auto v = HeaderValue(line, "content-type")) {
            t->response.contentType = std::string(*v);
        } else if (auto v = HeaderValue(line, "content-encoding")) {
            t->contentEncoding = std::string(*v);
        }
        return size * count;
    }

    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const std::size_t n = size * count;
        try {
            // The decoder is made at the first body bytes, once the answer's Content-Encoding is
            // known; an unknown coding throws here and ends the transfer.
            if (!t->decoder) {
                const ContentCoding coding = ContentCodingNamed(t->contentEncoding);
                t->decoder = std::make_unique<ContentDecoder>(
                    coding, [t](std::string_view piece) { t->Deliver(piece); });
                curl_off_t declared = -1;
                // The declared length is passed on as a size hint only for identity bodies,
                // because a compressed body's Content-Length says nothing about its decoded size.
                if (coding == ContentCoding::Identity && *t->sizeHint &&
                    CurlLibrary::Get().easy_getinfo(t->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T,
                                                    &declared) == CURLE_OK &&
                    declared > 0) {
                    (*t->sizeHint)(static_cast<std::uint64_t>(declared));
                }
            }
            // received counts bytes as sent on the wire, which is what Content-Length is compared
            // with later; decoded counts what the sink got.
            t->response.received += n;
            t->decoder->Feed(std::string_view(data, n));
            return n;
        } catch (...) {
            t->failure = std::current_exception();
            // A short return makes libcurl end the transfer with a write error; Perform rethrows
            // the stored exception before looking at that code.
            return 0;  // ends the transfer
        }
    }

    static int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        const auto* cancel = static_cast<const std::atomic<bool>*>(user);
        // A non-zero return aborts the transfer, which ThrowTransferError reports as Cancelled.
        return cancel->load() ? 1 : 0;
    }

    void Deliver(std::string_view piece) {
        response.decoded += piece.size();
        // The limit also applies after decoding, so a small compressed body that expands is
        // stopped too. With maxBytes at 10 MB, a 1 MB gzip body decoding to 50 MB throws once the
        // decoded count passes 10 MB, before the excess reaches the sink.
        if (maxBytes > 0 && response.decoded > maxBytes) {
            throw HttpError(HttpFailure::TooLarge,
                            "the answer is larger than " + SizeLimitText(maxBytes));
        }
        (*sink)(piece);
    }
};

std::string CutOffText(std::uint64_t received) {
    return "the download was cut off after " + std::to_string(received) + " bytes";
}

// The HttpError for a transfer that libcurl ended with rc.
[[noreturn]] void ThrowTransferError(const CurlLibrary& lib, CURL* h, CURLcode rc,
                                     const char* error, const Transfer& t,
                                     const HttpLimits& limits) {
    // The error buffer starts zeroed in Perform, so an empty first byte means libcurl wrote no
    // message and the generic text for rc is used instead.
    const std::string detail = error[0] != '\0' ? error : lib.easy_strerror(rc);
    long osError = 0;
    lib.easy_getinfo(h, CURLINFO_OS_ERRNO, &osError);
    curl_off_t connectTime = 0;
    lib.easy_getinfo(h, CURLINFO_CONNECT_TIME_T, &connectTime);
    curl_off_t totalTime = 0;
    lib.easy_getinfo(h, CURLINFO_TOTAL_TIME_T, &totalTime);
    switch (rc) {
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT:
            throw HttpError(HttpFailure::BadLink, "not a usable http or https link: " + detail,
                            detail);
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT: {
            const std::string why =
                osError != 0 ? std::system_category().message(static_cast<int>(osError)) : detail;
            throw HttpError(HttpFailure::Unreachable, "cannot reach the server: " + why, why);
        }
        case CURLE_OPERATION_TIMEDOUT:
            // A connect time of zero means no connection was made, so the connect timeout is what
            // ran out.
            if (connectTime == 0) {
                throw HttpError(HttpFailure::ConnectTimeout,
                                "the server did not answer within " +
                                    std::to_string(limits.connectTimeout.count()) + " ms");
            }
            // A total time within 0.1 s of the total timeout counts as hitting it. With a 60 s
            // limit, any total of 59,900,000 µs or more gives TimedOut; shorter runs must have hit
            // the low-speed limit, so they give Stalled.
            if (limits.totalTimeout.count() > 0 &&
                totalTime >=
                    std::chrono::duration_cast<std::chrono::microseconds>(limits.totalTimeout)
                            .count() -
                        100000) {
                throw HttpError(HttpFailure::TimedOut,
                                "the download did not end within " +
                                    std::to_string(limits.totalTimeout.count()) + " s");
            }
            throw HttpError(HttpFailure::Stalled, "the transfer stalled (nothing arrived for " +
                                                      std::to_string(limits.stallTimeout.count()) +
                                                      " s)");
        case CURLE_GOT_NOTHING:
            throw HttpError(HttpFailure::NoAnswer,
                            "the server closed the connection without answering");
        case CURLE_PARTIAL_FILE:
        case CURLE_RECV_ERROR:
            // A receive error before any body byte arrived is reported as no answer rather than as
            // a cut-off download.
            if (t.response.received == 0 && rc == CURLE_RECV_ERROR) {
                throw HttpError(HttpFailure::NoAnswer,
                                "the server closed the connection without answering", detail);
            }
            throw HttpError(HttpFailure::CutOff, CutOffText(t.response.received), detail);
        case CURLE_ABORTED_BY_CALLBACK:
            throw HttpError(HttpFailure::Cancelled, "the transfer was cancelled");
        case CURLE_TOO_MANY_REDIRECTS:
            throw HttpError(HttpFailure::TooManyRedirects, "the link redirects too often");
        case CURLE_FILESIZE_EXCEEDED:
            throw HttpError(HttpFailure::TooLarge,
                            "the answer is larger than " + SizeLimitText(limits.maxBytes));
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
            throw HttpError(HttpFailure::Insecure, "cannot reach the server securely: " + detail,
                            detail);
        default:
            throw HttpError(HttpFailure::Other, "the transfer failed: " + detail, detail);
    }
}

}  // namespace

// Rounds down to whole units: 1,572,864 bytes gives "1 MB" and 1536 bytes gives "1 KB".
std::string SizeLimitText(std::uint64_t bytes) {
    if (bytes >= (std::uint64_t{1} << 20)) {
        return std::to_string(bytes >> 20) + " MB";
    }
    return std::to_string(bytes >> 10) + " KB";
}

HttpRequest::HttpRequest(std::string link) : link_(std::move(link)) {}

void HttpRequest::SetPost(std::string body, std::string contentType) {
    post_ = true;
    postBody_ = std::move(body);
    headers_.push_back("Content-Type: " + contentType);
}

void HttpRequest::SetValidators(std::string etag, std::string lastModified) {
    etag_ = std::move(etag);
    lastModified_ = std::move(lastModified);
}

// Collects the body into a string, reserving room ahead of time so that a large body is not copied
// repeatedly as it grows.
HttpResponse HttpRequest::Perform(std::string& body) const {
    body.clear();
    const std::uint64_t limit = limits_.maxBytes;
    const auto append = [&body, limit](std::string_view piece) {
        // Reserves only when the append would outgrow the capacity, a limit is set and the body
        // passes 1 MB. Deliver never lets the body exceed the limit, so after this single reserve
        // the string does not reallocate again.
        if (body.size() + piece.size() > body.capacity() && limit > 0 &&
            body.size() + piece.size() > (std::size_t{1} << 20)) {
            // Past its first megabyte a body of unknown length gets room up to the limit at
            // once: it is then never copied while it grows, and its pages are touched only
            // as they fill.
            body.reserve(static_cast<std::size_t>(limit));
        }
        body.append(piece);
    };
    // Room for the whole body at once when its length is declared: many megabytes then
    // never exist twice while the buffer grows.
    const auto hint = [&body, limit](std::uint64_t declared) {
        // The declared length is trusted for reserving only when it is below 4 GiB and within the
        // limit; otherwise the body grows as it arrives.
        if (declared < (std::uint64_t{1} << 32) && (limit == 0 || declared <= limit)) {
            body.reserve(static_cast<std::size_t>(declared));
        }
    };
    return Perform(append, hint);
}

HttpResponse HttpRequest::Perform(const BodySink& sink) const {
    return Perform(sink, {});
}

HttpResponse HttpRequest::Perform(const BodySink& sink,
                                  const std::function<void(std::uint64_t)>& sizeHint) const {
    const CurlLibrary& lib = CurlLibrary::Get();
    std::unique_ptr<CURL, CurlDeleter> curl(lib.easy_init());
    if (!curl) {
        throw HttpError(HttpFailure::Local, "libcurl could not be initialised");
    }
    CURL* h = curl.get();

    curl_slist* list = nullptr;
    // The list is not yet owned by the unique_ptr made below, so a failed append frees what was
    // built before throwing; that unique_ptr must come after all appends.
    auto add = [&](const std::string& header) {
        curl_slist* grown = lib.slist_append(list, header.c_str());
        if (grown == nullptr) {
            lib.slist_free_all(list);
            throw std::bad_alloc();
        }
        list = grown;
    };
    for (const std::string& header : headers_) {
        add(header);
    }
    if (!etag_.empty()) {
        add("If-None-Match: " + etag_);
    }
    if (!lastModified_.empty()) {
        add("If-Modified-Since: " + lastModified_);
    }
    if (acceptCompressed_) {
        // Only the codings decoded here, so that a compressed body's end can be checked.
        add("Accept-Encoding: gzip, deflate");
    }
    if (post_) {
        // An empty Expect header stops libcurl sending Expect: 100-continue for the POST, so the
        // body goes out without waiting for an interim answer.
        add("Expect:");
    }
    std::unique_ptr<curl_slist, HeaderListDeleter> headers(list);

    Transfer t;
    t.curl = h;
    t.sink = &sink;
    t.sizeHint = &sizeHint;
    t.maxBytes = limits_.maxBytes;
    // Zeroed so ThrowTransferError can tell whether libcurl wrote a message into it.
    char error[CURL_ERROR_SIZE] = {};
    lib.easy_setopt(h, CURLOPT_URL, link_.c_str());
    // Whatever a link names, and wherever it redirects, only the web is contacted.
    if (lib.easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https") != CURLE_OK ||
        lib.easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") != CURLE_OK) {
        throw HttpError(HttpFailure::Local,
                        "this libcurl cannot be limited to http and https (7.85 or later is "
                        "needed)");
    }
    // NOSIGNAL keeps libcurl from using signals for timeouts, which matters because transfers may
    // run on threads other than the main one.
    lib.easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    lib.easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    lib.easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
    // Bodies arrive as sent; ContentDecoder undoes their coding and sees whether it ended.
    lib.easy_setopt(h, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    if (post_) {
        lib.easy_setopt(h, CURLOPT_POST, 1L);
        // libcurl reads the body from postBody_ during the transfer, so it must stay unchanged
        // until easy_perform returns.
        lib.easy_setopt(h, CURLOPT_POSTFIELDS, postBody_.data());
        lib.easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(postBody_.size()));
    }
    if (headers) {
        lib.easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    }
    if (!userAgent_.empty()) {
        lib.easy_setopt(h, CURLOPT_USERAGENT, userAgent_.c_str());
    }
    // A declared length above the limit is refused by libcurl before any body arrives, which gives
    // CURLE_FILESIZE_EXCEEDED.
    if (limits_.maxBytes > 0) {
        lib.easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits_.maxBytes));
    }
    lib.easy_setopt(h, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
    lib.easy_setopt(h, CURLOPT_HEADERDATA, &t);
    lib.easy_setopt(h, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
    lib.easy_setopt(h, CURLOPT_WRITEDATA, &t);
    lib.easy_setopt(h, CURLOPT_ERRORBUFFER, error);
    lib.easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS,
                    static_cast<long>(limits_.connectTimeout.count()));
    // Under one byte per second for stallTimeout seconds makes libcurl time out;
    // ThrowTransferError reports that as Stalled.
    lib.easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    lib.easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits_.stallTimeout.count()));
    if (limits_.totalTimeout.count() > 0) {
        lib.easy_setopt(h, CURLOPT_TIMEOUT_MS,
                        static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                              limits_.totalTimeout)
                                              .count()));
    }

    // The progress callback is installed only when a cancel flag is set, because it costs a call
    // on every progress tick.
    if (cancel_ != nullptr) {
        lib.easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &Transfer::OnProgress);
        lib.easy_setopt(h, CURLOPT_XFERINFODATA, cancel_);
        lib.easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    }

    const CURLcode rc = lib.easy_perform(h);
    // A stored callback exception wins over rc, so a TooLarge or ContentCodingError from the body
    // is reported instead of libcurl's generic write error.
    if (t.failure) {
        std::rethrow_exception(t.failure);
    }
    if (rc != CURLE_OK) {
        ThrowTransferError(lib, h, rc, error, t, limits_);
    }
    lib.easy_getinfo(h, CURLINFO_RESPONSE_CODE, &t.response.status);
    char* effective = nullptr;
    lib.easy_getinfo(h, CURLINFO_EFFECTIVE_URL, &effective);
    // The effective URL is the one after redirects; the requested link is used when libcurl gives
    // none.
    t.response.link = effective != nullptr ? effective : link_;
    // libcurl ends a body short of its declared length or last chunk with an error; the
    // length is checked here too, and a compressed body must have reached its end.
    curl_off_t declared = -1;
    lib.easy_getinfo(h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared);
    // 204 and 304 answers carry no body, even when a Content-Length header is present.
    const bool bodyless = t.response.status == 204 || t.response.status == 304;
    // declared is -1 when no length was given, as with chunked bodies, and the check is skipped.
    // Otherwise the coded bytes received must match it exactly.
    if (!bodyless && declared >= 0 && t.response.received != static_cast<std::uint64_t>(declared)) {
        throw HttpError(HttpFailure::CutOff, CutOffText(t.response.received));
    }
    // No decoder exists when no body bytes arrived, as for a 304, so there is nothing to check.
    if (t.decoder && !t.decoder->Whole()) {
        throw HttpError(HttpFailure::CutOff,
                        CutOffText(t.response.received) + " (its compressed data ends early)");
    }
    return t.response;
}

}  // namespace pelnatro
