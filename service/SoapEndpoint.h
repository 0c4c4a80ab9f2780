#pragma once
// The SOAP 1.1 side of the service: reading a GetAllDataXml request, writing faults, and
// the WSDL that describes the operation.

#include <stdexcept>
#include <string>
#include <string_view>

namespace pelnatro::service {

// A request the service refuses. code is the SOAP faultcode ("soap:Client", ...).
class SoapFault : public std::runtime_error {
public:
    SoapFault(std::string code, const std::string& message)
        : std::runtime_error(message), code_(std::move(code)) {}
    const std::string& code() const { return code_; }

private:
    std::string code_;
};

// The parameters of one GetAllDataXml call, as texts.
struct CatalogueRequest {
    std::string versionId;
    std::string guid;
    bool haveVersionId = false;
    bool haveGuid = false;
};

// Reads a GetAllDataXml request. contentType and soapAction are the HTTP headers ("" when
// absent). Fills request with what it could read, then throws SoapFault when the request is
// not a well-formed SOAP 1.1 call of the operation.
void ParseCatalogueRequest(std::string_view body, std::string_view contentType,
                           std::string_view soapAction, CatalogueRequest& request);

// A SOAP 1.1 fault document; message is cut to a sane length and escaped.
std::string FaultDocument(std::string_view code, std::string_view message);

// The WSDL 1.1 document for the endpoint at endpointUrl.
std::string WsdlDocument(std::string_view endpointUrl);

}  // namespace pelnatro::service
