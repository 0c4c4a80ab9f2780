#pragma once
// The service's wire form of a catalogue document. Every document the service writes is
// "canonical": no white space between elements, plain start and end tags, empty elements as
// "<name/>", texts escaped in one fixed way (AppendEscapedText and AppendEscapedAttribute).
// Equal records therefore have equal bytes, which is what the version index and the change
// computation rely on.

#include <pugixml.hpp>

#include <array>
#include <string>
#include <string_view>

#include "core/catalogue/DisplayText.h"

namespace pelnatro::service {

// Namespace of the service's operation and of its WSDL.
inline constexpr std::string_view kServiceNamespace = "http://pelnatro.example/tv/";
// The operation's name and its SOAPAction (namespace followed by the name).
inline constexpr std::string_view kOperationName = "GetAllDataXml";
inline constexpr std::string_view kSoapAction = "http://pelnatro.example/tv/GetAllDataXml";
// SOAP 1.1 envelope namespace.
inline constexpr std::string_view kSoapEnvelopeNamespace =
    "http://schemas.xmlsoap.org/soap/envelope/";
// Path of the endpoint.
inline constexpr std::string_view kEndpointPath = "/tv/service.asmx";

// The five record sections of the ADD and DELETE groups, in the order they are written.
inline constexpr std::array<std::string_view, 5> kSectionNames = {
    "TvChannels", "ChannelToGenre", "Countries", "Languages", "Genres"};
inline constexpr std::size_t kTvChannels = 0;

// The groups written before ADD, in this order, each taken from the newest catalogue.
inline constexpr std::array<std::string_view, 4> kHeadGroupNames = {"Versions", "HelpLink",
                                                                    "UpdateLink", "Banner"};

// Everything of a reply before the data root's groups (declaration, envelope, body, reply
// element, result element, data root start tag).
std::string_view ReplyPrefix();
// Everything after the data root's groups.
std::string_view ReplySuffix();

// The first child of node that is an element; null when there is none.
pugi::xml_node FirstElement(pugi::xml_node node);
// The part of a qualified name after its prefix: "soap:Body" gives "Body".
std::string_view LocalName(std::string_view qualified);
// s with ASCII capitals made small (media types and encoding names ignore case).
std::string AsciiLower(std::string_view s);

// Appends "<name/>" when content is empty, else "<name>" content "</name>".
void AppendElement(std::string& out, std::string_view name, std::string_view content);

// Appends the canonical form of an element and everything below it. Comments, processing
// instructions and white-space-only texts are not written; CDATA is written as escaped text.
void AppendCanonical(std::string& out, pugi::xml_node element);

// True when bytes are well-formed UTF-8; offset receives the first bad byte's position.
bool IsValidUtf8(std::string_view bytes, std::size_t& offset);

}  // namespace pelnatro::service
