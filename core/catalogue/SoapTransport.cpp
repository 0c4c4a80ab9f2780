/*
 * Performs one SOAP call through HttpRequest and extracts fault messages from replies. Post builds
 * a POST with the configured timeouts, user agent and compression choice. It maps each HttpFailure
 * kind to an UpdateError carrying a message and a category, then checks the status and body. The
 * fault extractor matches element names by their local part only, so any namespace prefix is
 * accepted. The string overload treats a parse error as no fault.
 */
#include "core/catalogue/SoapTransport.h"

#include "core/net/HttpRequest.h"

namespace pelnatro {

namespace {

// Strips everything up to the first colon: "soap:Body" gives "Body", and a name without a colon
// stays whole.
std::string_view LocalName(const char* qualified) {
    std::string_view name(qualified);
    std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Returns the first element child with that local name, or a null node. Text and other non-element
// children are skipped.
pugi::xml_node ChildByLocalName(pugi::xml_node parent, std::string_view local) {
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element && LocalName(c.name()) == local) {
            return c;
        }
    }
    return {};
}

}  // namespace

std::optional<std::string> SoapFaultString(const XmlDocument& reply) {
    pugi::xml_node envelope = reply.DocumentElement().raw();
    if (!envelope || LocalName(envelope.name()) != "Envelope") {
        return std::nullopt;
    }
    // A missing Body gives a null node, and the Fault lookup on it then finds nothing, so one
    // check covers both cases.
    pugi::xml_node fault = ChildByLocalName(ChildByLocalName(envelope, "Body"), "Fault");
    if (!fault) {
        return std::nullopt;
    }
    // A fault without a faultstring gives a null node whose child_value is empty. That yields ""
    // rather than nothing, which Post reports as "(no faultstring)".
    return std::string(ChildByLocalName(fault, "faultstring").child_value());
}

std::optional<std::string> SoapFaultString(std::string_view body) {
    try {
        // A body that is not XML is an ordinary non-fault reply here, not an error.
        return SoapFaultString(XmlDocument::Parse(body, "reply"));
    } catch (const XmlError&) {
        return std::nullopt;
    }
}

SoapTransport::SoapTransport(std::string endpoint, std::string action)
    : endpoint_(std::move(endpoint)), action_(std::move(action)) {}

std::string SoapTransport::Post(std::string_view body) const {
    // Every error message starts from this, so each one names the endpoint.
    const std::string service = "the catalogue service at " + endpoint_;
    HttpRequest request(endpoint_);
    HttpLimits limits;
    limits.connectTimeout = connectTimeout_;
    limits.stallTimeout = stallTimeout_;
    limits.totalTimeout = totalTimeout_;
    request.SetLimits(limits);
    request.SetPost(std::string(body), "text/xml; charset=utf-8");
    // SOAP 1.1 expects the action quoted in this header.
    request.AddHeader("SOAPAction: \"" + action_ + "\"");
    request.SetUserAgent(userAgent_);
    // A catalogue compresses about tenfold.
    request.SetAcceptCompressed(acceptCompressed_);

    std::string reply;
    HttpResponse answer;
    try {
        answer = request.Perform(reply);
    } catch (const HttpError& e) {
        // Connection failures, a bad address and unlisted kinds count as Unreachable. A time
        // limit, stall, close without answer, cut-off or undecodable reply count as Incomplete.
        // Local problems count as Local.
        switch (e.Kind()) {
            case HttpFailure::Local:
                throw UpdateError("cannot call " + service + ": " + e.what(), UpdateFailure::Local);
            case HttpFailure::BadLink:
                throw UpdateError("the catalogue service address \"" + endpoint_ +
                                      "\" is not a usable http or https URL: " + e.Detail(),
                                  UpdateFailure::Unreachable);
            case HttpFailure::Unreachable:
                throw UpdateError("cannot reach " + service + ": " + e.Detail(),
                                  UpdateFailure::Unreachable);
            case HttpFailure::Insecure:
                throw UpdateError("cannot reach " + service + " securely: " + e.Detail(),
                                  UpdateFailure::Unreachable);
            case HttpFailure::ConnectTimeout:
                // The connect limit is kept in milliseconds and the others in seconds, hence the
                // different units in the messages.
                throw UpdateError("cannot reach " + service + ": no connection within " +
                                      std::to_string(connectTimeout_.count()) + " ms",
                                  UpdateFailure::Unreachable);
            case HttpFailure::TimedOut:
                throw UpdateError("the reply of " + service + " did not arrive within " +
                                      std::to_string(totalTimeout_.count()) + " s",
                                  UpdateFailure::Incomplete);
            case HttpFailure::Stalled:
                throw UpdateError("the transfer from " + service +
                                      " stalled: nothing arrived for " +
                                      std::to_string(stallTimeout_.count()) + " s",
                                  UpdateFailure::Incomplete);
            case HttpFailure::NoAnswer:
                throw UpdateError(service + " closed the connection without answering",
                                  UpdateFailure::Incomplete);
            case HttpFailure::CutOff:
                throw UpdateError("the reply of " + service + " was cut off: " + e.what(),
                                  UpdateFailure::Incomplete);
            case HttpFailure::BrokenCoding:
                throw UpdateError("the reply of " + service + " is unusable: " + e.what(),
                                  UpdateFailure::Incomplete);
            default:
                throw UpdateError("the call to " + service + " failed: " + e.what(),
                                  UpdateFailure::Unreachable);
        }
    }

    const long status = answer.status;
    // A non-2xx answer may still carry a SOAP fault, whose faultstring is quoted alongside the
    // status. Otherwise only the status is reported.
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
    // A 2xx answer with no body, such as a 204, is also unusable.
    if (reply.empty()) {
        throw UpdateError(service + " sent an empty reply (HTTP " + std::to_string(status) + ")",
                          UpdateFailure::Unusable);
    }
    return reply;
}

}  // namespace pelnatro
