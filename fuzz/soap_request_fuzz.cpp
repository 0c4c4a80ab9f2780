// The service's request reader: Content-Type (first line), SOAPAction (second line) and
// body (the rest) are arbitrary; a request is read or refused with a SoapFault, and the
// fault document written for it is XML.
// Dictionary: fuzz/soap_request.dict

#include <cstdint>
#include <string>

#include "core/catalogue/XmlDom.h"
#include "fuzz/FuzzSupport.h"
#include "service/SoapEndpoint.h"

namespace {

// The text up to the first line feed, taken off the front of rest.
std::string_view TakeLine(std::string_view& rest) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pelnatro;
    std::string_view rest = fuzz::AsText(data, size);
    const std::string_view contentType = TakeLine(rest);
    const std::string_view soapAction = TakeLine(rest);
    service::CatalogueRequest request;
    try {
        service::ParseCatalogueRequest(rest, contentType, soapAction, request);
        fuzz::Require(request.haveVersionId || request.versionId.empty(), "no version, no text");
    } catch (const service::SoapFault& fault) {
        const std::string document = service::FaultDocument(fault.code(), fault.what());
        try {
            (void)XmlDocument::Parse(document, "fault");
        } catch (const XmlError&) {
            fuzz::Require(false, "a fault document is XML");
        }
    }
    return 0;
}
