/*
 * Checks a SOAP 1.1 GetAllDataXml call and takes out its versionID and guid; it also writes the
 * fault and WSDL documents the server sends. pugixml does not resolve namespaces, so NamespaceOf
 * looks up the xmlns declarations in scope by hand, and every namespace check goes through it.
 * Each refusal is a SoapFault thrown at the first problem found. It carries a code for the client
 * (soap:Client, soap:VersionMismatch or soap:MustUnderstand) and a message in which client text is
 * quoted through Printable.
 */
#include "service/SoapEndpoint.h"

#include <pugixml.hpp>

#include "service/BlankTrim.h"
#include "service/CatalogueFormat.h"

namespace pelnatro::service {

namespace {

constexpr std::string_view kSoap12EnvelopeNamespace = "http://www.w3.org/2003/05/soap-envelope";
constexpr std::size_t kQuotedMax = 80;
constexpr std::size_t kFaultMessageMax = 400;

// A client's text made safe to show: control characters replaced, length bounded on a
// character boundary.
std::string Printable(std::string_view text, std::size_t max) {
    std::string out;
    std::size_t i = 0;
    // Control bytes become '?', while bytes from 0x80 up pass through so UTF-8 text stays
    // readable.
    for (; i < text.size() && out.size() < max; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        out += (c < 0x20 || c == 0x7F) ? '?' : static_cast<char>(c);
    }
    // When the text was cut, a trailing partial UTF-8 sequence is dropped: continuation bytes
    // (10xxxxxx) first, then the lead byte before them. For example, max 3 on "ab" followed by "é"
    // (C3 A9) keeps a, b and C3; C3 is a lead byte, so it goes, giving "ab...".
    if (i < text.size()) {
        while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xC0) == 0x80) {
            out.pop_back();
        }
        if (!out.empty() && static_cast<unsigned char>(out.back()) >= 0xC0) {
            out.pop_back();
        }
        out += "...";
    }
    return out;
}

std::string Quote(std::string_view text) {
    return std::string("'").append(Printable(text, kQuotedMax)).append("'");
}

// Declared noreturn, so the checks that call it need no return after it.
[[noreturn]] void Refuse(const std::string& message) {
    throw SoapFault("soap:Client", message);
}

// The namespace URI of a qualified name used on node, resolved through the xmlns
// declarations in scope; "" for no namespace.
std::string_view NamespaceOf(pugi::xml_node node, std::string_view qualified) {
    // For example, "soap:Envelope" is looked up as xmlns:soap, and an unprefixed name as the
    // default xmlns.
    std::size_t colon = qualified.find(':');
    std::string attr = colon == std::string_view::npos
                           ? std::string("xmlns")
                           : "xmlns:" + std::string(qualified.substr(0, colon));
    // The nearest declaration wins, walking up through element ancestors only. The result views
    // the attribute's value and lives only as long as the document.
    for (pugi::xml_node n = node; n && n.type() == pugi::node_element; n = n.parent()) {
        if (pugi::xml_attribute a = n.attribute(attr.c_str())) {
            return a.value();
        }
    }
    return {};
}

std::string_view NamespaceOf(pugi::xml_node element) {
    return NamespaceOf(element, element.name());
}

bool IsSoapElement(pugi::xml_node node, std::string_view local) {
    return node.type() == pugi::node_element && LocalName(node.name()) == local &&
           NamespaceOf(node) == kSoapEnvelopeNamespace;
}

void CheckHeaders(pugi::xml_node header) {
    for (pugi::xml_node entry = FirstElement(header); entry; entry = entry.next_sibling()) {
        // next_sibling also yields text and other nodes, which are skipped.
        if (entry.type() != pugi::node_element) {
            continue;
        }
        for (pugi::xml_attribute a = entry.first_attribute(); a; a = a.next_attribute()) {
            std::string_view v = a.value();
            // Unprefixed attributes have no namespace in XML, so only a prefixed mustUnderstand
            // can belong to the SOAP envelope. The values 1 and true both count, and since no
            // header entry is understood, any such entry ends the call.
            if (LocalName(a.name()) == "mustUnderstand" && (v == "1" || v == "true") &&
                std::string_view(a.name()).find(':') != std::string_view::npos &&
                NamespaceOf(entry, a.name()) == kSoapEnvelopeNamespace) {
                throw SoapFault("soap:MustUnderstand",
                                "the header entry " + Quote(entry.name()) + " is not understood");
            }
        }
    }
}

// The text of a parameter element; refuses one that holds elements.
std::string ParameterText(pugi::xml_node element) {
    if (FirstElement(element)) {
        Refuse("the parameter " + Quote(LocalName(element.name())) + " must hold text only");
    }
    std::string text;
    // Text and CDATA pieces are joined in order, so ab followed by a CDATA section holding cd
    // gives "abcd"; other node kinds add nothing.
    for (pugi::xml_node c = element.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
            text += c.value();
        }
    }
    return text;
}

}  // namespace

void ParseCatalogueRequest(std::string_view body, std::string_view contentType,
                           std::string_view soapAction, CatalogueRequest& request) {
    // A missing Content-Type is accepted. Otherwise only the media type before ';' counts, trimmed
    // and lower-cased, so "Text/XML; charset=utf-8" passes as text/xml.
    if (!contentType.empty()) {
        std::string media = AsciiLower(TrimBlanks(contentType.substr(0, contentType.find(';'))));
        // SOAP 1.2 is recognised by its media type and answered with VersionMismatch rather than a
        // plain client fault.
        if (media == "application/soap+xml") {
            throw SoapFault("soap:VersionMismatch",
                            "SOAP 1.2 (application/soap+xml) is not supported; send a SOAP 1.1 "
                            "request as text/xml");
        }
        if (media != "text/xml" && media != "application/xml") {
            Refuse("the content type " + Quote(contentType) + " is not text/xml");
        }
    }
    // A blank body is refused here, with a plainer message than the parser would give.
    if (body.find_first_not_of(" \t\r\n") == std::string_view::npos) {
        Refuse("the request body is empty; expected a SOAP 1.1 envelope");
    }

    pugi::xml_document doc;
    pugi::xml_parse_result r = doc.load_buffer(body.data(), body.size(), pugi::parse_default);
    if (!r) {
        // The parser's description and byte offset tell the client where the XML broke.
        Refuse(std::string("the request is not well-formed XML: ") + r.description() + " at byte " +
               std::to_string(r.offset));
    }
    pugi::xml_node envelope = doc.document_element();
    if (!envelope) {
        Refuse("the request holds no XML element");
    }
    // Only the local name is compared here, so the namespace check below can report a wrong
    // envelope version.
    if (LocalName(envelope.name()) != "Envelope") {
        Refuse("the document element is " + Quote(envelope.name()) + ", not a SOAP 1.1 Envelope");
    }
    std::string_view ns = NamespaceOf(envelope);
    if (ns == kSoap12EnvelopeNamespace) {
        throw SoapFault("soap:VersionMismatch",
                        "SOAP 1.2 envelopes are not supported; send a SOAP 1.1 envelope");
    }
    if (ns != kSoapEnvelopeNamespace) {
        throw SoapFault("soap:VersionMismatch", "the envelope's namespace is " + Quote(ns) +
                                                    ", not " + std::string(kSoapEnvelopeNamespace));
    }

    pugi::xml_node body_;
    // Header blocks are checked only up to the first Body; anything after it is never looked at.
    for (pugi::xml_node c = FirstElement(envelope); c; c = c.next_sibling()) {
        if (IsSoapElement(c, "Header")) {
            CheckHeaders(c);
        } else if (IsSoapElement(c, "Body")) {
            body_ = c;
            break;
        }
    }
    if (!body_) {
        Refuse("the SOAP envelope has no Body");
    }
    // Only the first element in the Body is taken as the operation.
    pugi::xml_node operation = FirstElement(body_);
    if (!operation) {
        Refuse("the SOAP Body holds no operation; expected GetAllDataXml");
    }
    if (LocalName(operation.name()) != kOperationName) {
        Refuse("unknown operation " + Quote(LocalName(operation.name())) +
               "; this endpoint offers GetAllDataXml");
    }
    if (NamespaceOf(operation) != kServiceNamespace) {
        Refuse("GetAllDataXml is in the namespace " + Quote(NamespaceOf(operation)) +
               "; expected " + std::string(kServiceNamespace));
    }
    std::string_view action = TrimBlanks(soapAction);
    // A quoted SOAPAction has its quotes stripped before the comparison; an empty or absent
    // SOAPAction is accepted.
    if (action.size() >= 2 && action.front() == '"' && action.back() == '"') {
        action = action.substr(1, action.size() - 2);
    }
    if (!action.empty() && action != kSoapAction) {
        Refuse("the SOAPAction " + Quote(action) + " does not name this operation (" +
               std::string(kSoapAction) + ")");
    }

    // Parameters are matched by local name alone, in any namespace; the first of each name wins,
    // and unknown elements are skipped.
    for (pugi::xml_node p = FirstElement(operation); p; p = p.next_sibling()) {
        if (p.type() != pugi::node_element) {
            continue;
        }
        std::string_view local = LocalName(p.name());
        // request should come in with both flags false, because a flag already set keeps the value
        // passed in.
        if (local == "versionID" && !request.haveVersionId) {
            request.versionId = ParameterText(p);
            request.haveVersionId = true;
        } else if (local == "guid" && !request.haveGuid) {
            request.guid = ParameterText(p);
            request.haveGuid = true;
        }
    }
    // versionID is checked before guid, and request keeps what was read, so a fault for a missing
    // guid still leaves versionId filled.
    if (!request.haveVersionId) {
        Refuse("GetAllDataXml has no versionID");
    }
    if (!request.haveGuid) {
        Refuse("GetAllDataXml has no guid");
    }
}

std::string FaultDocument(std::string_view code, std::string_view message) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
        "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
        "<soap:Body><soap:Fault><faultcode>";
    // Both code and message are escaped as XML text; the message is first made printable and
    // bounded to 400 bytes.
    AppendEscapedText(out, code);
    out += "</faultcode><faultstring>";
    AppendEscapedText(out, Printable(message, kFaultMessageMax));
    out += "</faultstring></soap:Fault></soap:Body></soap:Envelope>";
    return out;
}

std::string WsdlDocument(std::string_view endpointUrl) {
    std::string location;
    // The endpoint URL can come from the client's Host header, so it is escaped as an attribute
    // value before it is spliced into soap:address.
    AppendEscapedAttribute(location, endpointUrl);
    std::string out = R"(<?xml version="1.0" encoding="utf-8"?>
<wsdl:definitions xmlns:wsdl="http://schemas.xmlsoap.org/wsdl/"
    xmlns:soap="http://schemas.xmlsoap.org/wsdl/soap/"
    xmlns:s="http://www.w3.org/2001/XMLSchema"
    xmlns:tns="http://pelnatro.example/tv/"
    targetNamespace="http://pelnatro.example/tv/">
  <wsdl:types>
    <s:schema elementFormDefault="qualified" targetNamespace="http://pelnatro.example/tv/">
      <s:element name="GetAllDataXml">
        <s:complexType>
          <s:sequence>
            <s:element minOccurs="1" maxOccurs="1" name="versionID" type="s:string"/>
            <s:element minOccurs="1" maxOccurs="1" name="guid" type="s:string"/>
          </s:sequence>
        </s:complexType>
      </s:element>
      <s:element name="GetAllDataXmlResponse">
        <s:complexType>
          <s:sequence>
            <s:element minOccurs="0" maxOccurs="1" name="GetAllDataXmlResult">
              <s:complexType mixed="true">
                <s:sequence>
                  <s:any processContents="lax"/>
                </s:sequence>
              </s:complexType>
            </s:element>
          </s:sequence>
        </s:complexType>
      </s:element>
    </s:schema>
  </wsdl:types>
  <wsdl:message name="GetAllDataXmlSoapIn">
    <wsdl:part name="parameters" element="tns:GetAllDataXml"/>
  </wsdl:message>
  <wsdl:message name="GetAllDataXmlSoapOut">
    <wsdl:part name="parameters" element="tns:GetAllDataXmlResponse"/>
  </wsdl:message>
  <wsdl:portType name="CatalogueServiceSoap">
    <wsdl:operation name="GetAllDataXml">
      <wsdl:documentation>The channel catalogue: the whole of it for versionID "0" or an unknown version, else the changes since versionID (groups ADD, DELETE, ACTIVITY), always with Versions, HelpLink, UpdateLink and Banner.</wsdl:documentation>
      <wsdl:input message="tns:GetAllDataXmlSoapIn"/>
      <wsdl:output message="tns:GetAllDataXmlSoapOut"/>
    </wsdl:operation>
  </wsdl:portType>
  <wsdl:binding name="CatalogueServiceSoap" type="tns:CatalogueServiceSoap">
    <soap:binding transport="http://schemas.xmlsoap.org/soap/http"/>
    <wsdl:operation name="GetAllDataXml">
      <soap:operation soapAction="http://pelnatro.example/tv/GetAllDataXml" style="document"/>
      <wsdl:input>
        <soap:body use="literal"/>
      </wsdl:input>
      <wsdl:output>
        <soap:body use="literal"/>
      </wsdl:output>
    </wsdl:operation>
  </wsdl:binding>
  <wsdl:service name="CatalogueService">
    <wsdl:port name="CatalogueServiceSoap" binding="tns:CatalogueServiceSoap">
      <soap:address location=")";
    out += location;
    out += R"("/>
    </wsdl:port>
  </wsdl:service>
</wsdl:definitions>
)";
    return out;
}

}  // namespace pelnatro::service
