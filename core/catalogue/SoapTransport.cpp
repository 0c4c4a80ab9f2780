#include "core/catalogue/SoapTransport.h"

#include "core/catalogue/CurlLibrary.h"

#include <cstring>
#include <memory>
#include <system_error>

namespace pelnatro {

namespace {

std::string_view LocalName(const char* qualified) {
    std::string_view name(qualified);
    std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

pugi::xml_node ChildByLocalName(pugi::xml_node parent, std::string_view local) {
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element && LocalName(c.name()) == local) {
            return c;
        }
    }
    return {};
}

struct Reply {
    CURL* curl;
    std::string body;
    bool sized = false;
};

std::size_t Collect(char* data, std::size_t size, std::size_t count, void* user) {
    auto* reply = static_cast<Reply*>(user);
    if (!reply->sized) {
        // Room for the whole body at once when its length is announced: a catalogue of
        // many megabytes then never exists twice while the buffer grows.
        reply->sized = true;
        curl_off_t length = -1;
        if (CurlLibrary::Get().easy_getinfo(reply->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T,
                                            &length) == CURLE_OK &&
            length > 0 && length < (curl_off_t{1} << 32)) {
            reply->body.reserve(static_cast<std::size_t>(length));
        }
    }
    reply->body.append(data, size * count);
    return size * count;
}

struct CurlDeleter {
    void operator()(CURL* curl) const { CurlLibrary::Get().easy_cleanup(curl); }
};
struct HeaderListDeleter {
    void operator()(curl_slist* list) const { CurlLibrary::Get().slist_free_all(list); }
};

curl_slist* AddHeader(curl_slist* list, const std::string& header) {
    const CurlLibrary& lib = CurlLibrary::Get();
    curl_slist* grown = lib.slist_append(list, header.c_str());
    if (grown == nullptr) {
        lib.slist_free_all(list);
        throw std::bad_alloc();
    }
    return grown;
}

}  // namespace

std::optional<std::string> SoapFaultString(const XmlDocument& reply) {
    pugi::xml_node envelope = reply.DocumentElement().raw();
    if (!envelope || LocalName(envelope.name()) != "Envelope") {
        return std::nullopt;
    }
    pugi::xml_node fault = ChildByLocalName(ChildByLocalName(envelope, "Body"), "Fault");
    if (!fault) {
        return std::nullopt;
    }
    return std::string(ChildByLocalName(fault, "faultstring").child_value());
}

std::optional<std::string> SoapFaultString(std::string_view body) {
    try {
        return SoapFaultString(XmlDocument::Parse(body, "reply"));
    } catch (const XmlError&) {
        return std::nullopt;
    }
}

SoapTransport::SoapTransport(std::string endpoint, std::string action)
    : endpoint_(std::move(endpoint)), action_(std::move(action)) {}

std::string SoapTransport::Post(std::string_view body) const {
    const std::string service = "the catalogue service at " + endpoint_;
    const CurlLibrary& lib = CurlLibrary::Get();
    std::unique_ptr<CURL, CurlDeleter> curl(lib.easy_init());
    if (!curl) {
        throw UpdateError("cannot call " + service + ": libcurl could not be initialised",
                          UpdateFailure::Local);
    }
    CURL* h = curl.get();
    curl_slist* list = nullptr;
    list = AddHeader(list, "Content-Type: text/xml; charset=utf-8");
    list = AddHeader(list, "SOAPAction: \"" + action_ + "\"");
    list = AddHeader(list, "Expect:");
    std::unique_ptr<curl_slist, HeaderListDeleter> headers(list);

    Reply received{h, {}};
    std::string& reply = received.body;
    char error[CURL_ERROR_SIZE] = {};
    lib.easy_setopt(h, CURLOPT_URL, endpoint_.c_str());
    // Whatever mod64.dll names, only web addresses are ever contacted; a libcurl that
    // cannot be told so (before 7.85) is not used.
    if (lib.easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https") != CURLE_OK) {
        throw UpdateError("cannot call " + service +
                              ": this libcurl cannot be limited to http and https (7.85 or later "
                              "is needed)",
                          UpdateFailure::Local);
    }
    lib.easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    lib.easy_setopt(h, CURLOPT_POST, 1L);
    lib.easy_setopt(h, CURLOPT_POSTFIELDS, body.data());
    lib.easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    lib.easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    if (acceptCompressed_) {
        // "" offers every coding this libcurl decodes; a catalogue compresses about tenfold.
        lib.easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
    }
    if (!userAgent_.empty()) {
        lib.easy_setopt(h, CURLOPT_USERAGENT, userAgent_.c_str());
    }
    lib.easy_setopt(h, CURLOPT_WRITEFUNCTION, &Collect);
    lib.easy_setopt(h, CURLOPT_WRITEDATA, &received);
    lib.easy_setopt(h, CURLOPT_ERRORBUFFER, error);
    lib.easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectTimeout_.count()));
    lib.easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    lib.easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(stallTimeout_.count()));

    CURLcode rc = lib.easy_perform(h);
    if (rc != CURLE_OK) {
        std::string detail = error[0] != '\0' ? error : lib.easy_strerror(rc);
        long osError = 0;
        lib.easy_getinfo(h, CURLINFO_OS_ERRNO, &osError);
        curl_off_t connectTime = 0;
        lib.easy_getinfo(h, CURLINFO_CONNECT_TIME_T, &connectTime);
        switch (rc) {
            case CURLE_UNSUPPORTED_PROTOCOL:
            case CURLE_URL_MALFORMAT:
                throw UpdateError("the catalogue service address \"" + endpoint_ +
                                      "\" is not a usable http or https URL: " + detail,
                                  UpdateFailure::Unreachable);
            case CURLE_COULDNT_RESOLVE_PROXY:
            case CURLE_COULDNT_RESOLVE_HOST:
            case CURLE_COULDNT_CONNECT:
                throw UpdateError(
                    "cannot reach " + service + ": " +
                        (osError != 0 ? std::system_category().message(static_cast<int>(osError))
                                      : detail),
                    UpdateFailure::Unreachable);
            case CURLE_OPERATION_TIMEDOUT:
                if (connectTime == 0) {
                    throw UpdateError("cannot reach " + service + ": no connection within " +
                                          std::to_string(connectTimeout_.count()) + " ms",
                                      UpdateFailure::Unreachable);
                }
                throw UpdateError("the transfer from " + service +
                                      " stalled: nothing arrived for " +
                                      std::to_string(stallTimeout_.count()) + " s",
                                  UpdateFailure::Incomplete);
            case CURLE_GOT_NOTHING:
                throw UpdateError(service + " closed the connection without answering",
                                  UpdateFailure::Incomplete);
            case CURLE_PARTIAL_FILE:
            case CURLE_RECV_ERROR:
                throw UpdateError("the reply of " + service + " was cut off: " + detail,
                                  UpdateFailure::Incomplete);
            case CURLE_SSL_CONNECT_ERROR:
            case CURLE_PEER_FAILED_VERIFICATION:
            case CURLE_SSL_CERTPROBLEM:
            case CURLE_SSL_CIPHER:
            case CURLE_SSL_CACERT_BADFILE:
                throw UpdateError("cannot reach " + service + " securely: " + detail,
                                  UpdateFailure::Unreachable);
            default:
                throw UpdateError("the call to " + service + " failed: " + detail,
                                  UpdateFailure::Unreachable);
        }
    }

    long status = 0;
    lib.easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status > 299) {
        if (std::optional<std::string> fault = SoapFaultString(reply)) {
            throw UpdateError(service + " answered with a SOAP fault: " +
                                  (fault->empty() ? "(no faultstring)" : *fault) + " (HTTP " +
                                  std::to_string(status) + ")",
                              UpdateFailure::Unusable);
        }
        throw UpdateError(service + " answered HTTP " + std::to_string(status),
                          UpdateFailure::Unusable);
    }
    if (reply.empty()) {
        throw UpdateError(service + " sent an empty reply (HTTP " + std::to_string(status) + ")",
                          UpdateFailure::Unusable);
    }
    return std::move(reply);
}

}  // namespace pelnatro
