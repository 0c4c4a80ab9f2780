/*
 * Produces and checks the service's canonical catalogue bytes: the fixed reply text around the
 * data root, small name helpers, and writers that put each element into a single byte form.
 * AppendCanonical walks a parsed pugixml tree depth first and sends all text through the shared
 * escapers, so equal records come out as equal bytes. IsValidUtf8 lets a caller reject input
 * before it reaches the parser. None of these functions keep state between calls.
 */
#include "service/CatalogueFormat.h"

#include <cstdint>

namespace pelnatro::service {

namespace {

// No white space is placed between the tags, matching the canonical form, and the text ends with
// the data root's start tag so the groups can be appended right after it.
constexpr std::string_view kPrefix =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\""
    " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
    " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
    "<soap:Body><GetAllDataXmlResponse xmlns=\"http://pelnatro.example/tv/\">"
    "<GetAllDataXmlResult><TvData>";
// Closes exactly the elements kPrefix opens, in reverse order, so prefix, groups and suffix
// together make a complete reply.
constexpr std::string_view kSuffix =
    "</TvData></GetAllDataXmlResult></GetAllDataXmlResponse></soap:Body></soap:Envelope>";

}  // namespace

std::string_view ReplyPrefix() {
    return kPrefix;
}
std::string_view ReplySuffix() {
    return kSuffix;
}

// Text, comment and other non-element children are skipped; the null node returned when nothing
// matches tests false.
pugi::xml_node FirstElement(pugi::xml_node node) {
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element) {
            return c;
        }
    }
    return {};
}

// Only the first colon splits the name, and a name without a colon comes back unchanged.
std::string_view LocalName(std::string_view qualified) {
    std::size_t colon = qualified.find(':');
    return colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
}

// Only the bytes A to Z change, so UTF-8 multi-byte sequences pass through untouched.
std::string AsciiLower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

// content is appended unchanged, so the caller must pass text that is already escaped.
void AppendElement(std::string& out, std::string_view name, std::string_view content) {
    out += '<';
    out += name;
    if (content.empty()) {
        out += "/>";
        return;
    }
    out += '>';
    out += content;
    out += "</";
    out += name;
    out += '>';
}

void AppendCanonical(std::string& out, pugi::xml_node element) {
    out += '<';
    out += element.name();
    for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) {
        out += ' ';
        out += a.name();
        out += "=\"";
        AppendEscapedAttribute(out, a.value());
        out += '"';
    }
    // Remembers where the start tag's '>' goes, so that when no content follows, that one byte can
    // become "/>" instead of writing an end tag.
    std::size_t startTagEnd = out.size();
    out += '>';
    bool empty = true;
    for (pugi::xml_node c = element.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element) {
            AppendCanonical(out, c);
            empty = false;
        } else if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
            std::string_view v = c.value();
            // An empty value writes nothing and does not make the element count as non-empty.
            if (!v.empty()) {
                AppendEscapedText(out, v);
                empty = false;
            }
        }
    }
    // An element holding only comments or processing instructions is therefore written as
    // "<name/>".
    if (empty) {
        out.replace(startTagEnd, 1, "/>");
        return;
    }
    out += "</";
    out += element.name();
    out += '>';
}

// Each lead byte sets the sequence length and its starting bits, and each continuation byte adds
// six bits. Lead bytes 0x80 to 0xC1 and 0xF5 to 0xFF are rejected outright, which also excludes
// two-byte overlong forms. offset is written only on failure.
bool IsValidUtf8(std::string_view bytes, std::size_t& offset) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t len = 0;
        std::uint32_t cp = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07;
        } else {
            offset = i;
            return false;
        }
        // A sequence cut off by the end of the input fails at its lead byte.
        if (i + len > n) {
            offset = i;
            return false;
        }
        for (std::size_t k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) {
                offset = i;
                return false;
            }
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // E0 80 80 decodes to 0, below 0x800, and is rejected as overlong; F4 90 80 80 gives
        // 0x110000, above the Unicode range; ED A0 80 gives 0xD800, a surrogate.
        bool overlong = (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
        if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            offset = i;
            return false;
        }
        i += len;
    }
    return true;
}

}  // namespace pelnatro::service
