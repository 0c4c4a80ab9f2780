#pragma once
// One SOAP 1.1 call over HTTP or HTTPS (libcurl): posts a request body, returns the
// whole reply body, and turns every way the call can fail into one clear message.

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/catalogue/XmlDom.h"

namespace pelnatro {

// What kept an update from going through, as a user is told it.
enum class UpdateFailure {
    None,
    Unreachable,  // no connection to the service (address, name, refused, no answer in time)
    Incomplete,   // the service answered, but its reply was cut off or stopped coming
    Unusable,     // the service answered whole, but with an error or a reply that is unusable
    Local,        // this computer could not keep what came (a file could not be written)
};

// A call that did not bring back a successful reply; what() names the endpoint and
// the cause, ready to be shown to the user.
class UpdateError : public std::runtime_error {
public:
    UpdateError(const std::string& what, UpdateFailure kind)
        : std::runtime_error(what), kind_(kind) {}
    // How it failed.
    UpdateFailure Kind() const { return kind_; }

private:
    UpdateFailure kind_;
};

class SoapTransport {
public:
    // A transport posting to endpoint (an http or https URL) with the SOAP action given.
    SoapTransport(std::string endpoint, std::string action);

    // Time allowed to establish the connection (10 s by default).
    void SetConnectTimeout(std::chrono::milliseconds timeout) { connectTimeout_ = timeout; }
    // The transfer is abandoned when it moves less than one byte a second for this long
    // (30 s by default). There is no limit on the whole transfer.
    void SetStallTimeout(std::chrono::seconds timeout) { stallTimeout_ = timeout; }
    // Time the whole call may take (0, the default: no limit).
    void SetTotalTimeout(std::chrono::seconds timeout) { totalTimeout_ = timeout; }
    // The User-Agent header (libcurl sends none by default).
    void SetUserAgent(std::string agent) { userAgent_ = std::move(agent); }
    // Whether to ask for a compressed reply (every coding libcurl decodes; on by default).
    // Post returns the decoded body either way.
    void SetAcceptCompressed(bool accept) { acceptCompressed_ = accept; }

    // Posts body (content type text/xml, the action in a quoted SOAPAction header) and
    // returns the reply body of a 2xx answer. Throws UpdateError when the service
    // cannot be reached, the transfer breaks off or stalls, or the answer has another
    // status (a SOAP fault's faultstring is quoted when the body carries one).
    std::string Post(std::string_view body) const;

    const std::string& Endpoint() const { return endpoint_; }

private:
    std::string endpoint_;
    std::string action_;
    std::string userAgent_;
    bool acceptCompressed_ = true;
    std::chrono::milliseconds connectTimeout_{10000};
    std::chrono::seconds stallTimeout_{30};
    std::chrono::seconds totalTimeout_{0};
};

// The faultstring of a SOAP fault document (whatever prefix its envelope uses; "" when
// the fault has none), or nothing when the document is not a SOAP fault.
std::optional<std::string> SoapFaultString(const XmlDocument& reply);
// The same for a reply body that may not be XML at all.
std::optional<std::string> SoapFaultString(std::string_view body);

}  // namespace pelnatro
