#include "core/catalogue/XmlDom.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/catalogue/CharacterDataEscaper.h"
#include "core/catalogue/TextFile.h"
#include "core/catalogue/XmlEncoding.h"

namespace pelnatro {

namespace {

// Comments, processing instructions and the document type are kept so that saving a
// loaded document does not drop them. An element's leading text is stored in the element
// itself rather than in a child node, which nearly halves the memory of a catalogue; every
// reading and writing of texts below takes it into account.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_declaration |
                                   pugi::parse_comments | pugi::parse_pi | pugi::parse_doctype |
                                   pugi::parse_embed_pcdata;
constexpr unsigned kFormat = pugi::format_raw | pugi::format_no_declaration;

bool NameIs(pugi::xml_node node, std::string_view name) {
    const char* n = node.name();
    return std::strlen(n) == name.size() && std::memcmp(n, name.data(), name.size()) == 0;
}

// Where the line breaks of a text stand, so that parse errors name a line and a column;
// kept aside before an in-place parse changes the text (one bit per byte).
class LineBreaks {
public:
    explicit LineBreaks(std::string_view text) : size_(text.size()), bits_(text.size() / 64 + 1) {
        for (std::size_t i = text.find('\n'); i != std::string_view::npos;
             i = text.find('\n', i + 1)) {
            bits_[i / 64] |= std::uint64_t{1} << (i % 64);
        }
    }

    std::string LineAndColumn(std::ptrdiff_t offset) const {
        std::size_t end = offset < 0 ? 0 : std::min<std::size_t>(offset, size_);
        std::size_t line = 1;
        std::size_t lineStart = 0;
        for (std::size_t i = 0; i < end; ++i) {
            if (bits_[i / 64] >> (i % 64) & 1) {
                ++line;
                lineStart = i + 1;
            }
        }
        return "line " + std::to_string(line) + ", column " + std::to_string(end - lineStart + 1);
    }

private:
    std::size_t size_;
    std::vector<std::uint64_t> bits_;
};

// Bytes for pugixml's writer go straight to a file being replaced.
struct FileWriter : pugi::xml_writer {
    explicit FileWriter(AtomicFileWriter& file) : file(file) {}
    void write(const void* data, size_t size) override {
        file.Write(std::string_view(static_cast<const char*>(data), size));
    }
    AtomicFileWriter& file;
};

struct StringWriter : pugi::xml_writer {
    std::string out;
    void write(const void* data, size_t size) override {
        out.append(static_cast<const char*>(data), size);
    }
};

}  // namespace

XmlNode XmlNode::FindChild(std::string_view name) const {
    for (pugi::xml_node c = node_.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element && NameIs(c, name)) {
            return XmlNode(c);
        }
    }
    return XmlNode();
}

XmlNode XmlNode::Child(std::string_view name) {
    XmlNode found = FindChild(name);
    return found.IsNull() ? AppendChild(name) : found;
}

XmlNode XmlNode::ChildAt(std::size_t index) const {
    std::size_t i = 0;
    for (pugi::xml_node c = node_.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element && i++ == index) {
            return XmlNode(c);
        }
    }
    throw XmlError("element <" + std::string(node_ ? node_.name() : "") +
                   "> has no child element " + std::to_string(index + 1));
}

XmlNode XmlNode::FirstChild() const {
    for (pugi::xml_node c = node_.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element) {
            return XmlNode(c);
        }
    }
    return XmlNode();
}

XmlNode XmlNode::NextSibling() const {
    for (pugi::xml_node c = node_.next_sibling(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element) {
            return XmlNode(c);
        }
    }
    return XmlNode();
}

std::string XmlNode::Text() const {
    std::string text = node_.value();  // the leading text, stored in the element
    for (pugi::xml_node c = node_.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
            text += c.value();
        } else if (c.type() == pugi::node_element) {
            throw XmlError("element <" + std::string(node_.name()) +
                           "> holds elements, not a text");
        }
    }
    return text;
}

void XmlNode::SetText(std::string_view value) {
    while (pugi::xml_node c = node_.first_child()) {
        node_.remove_child(c);
    }
    // Sets the text stored in the element when it has one (clearing it for ""), else
    // appends a text node.
    if (!value.empty() || *node_.value() != '\0') {
        node_.text().set(std::string(value).c_str());
    }
}

std::string XmlNode::Attribute(std::string_view name) const {
    return node_.attribute(std::string(name).c_str()).value();
}

bool XmlNode::HasAttribute(std::string_view name) const {
    return !node_.attribute(std::string(name).c_str()).empty();
}

XmlNode XmlNode::AppendChild(std::string_view name) {
    return XmlNode(node_.append_child(std::string(name).c_str()));
}

XmlNode XmlNode::AppendCopy(XmlNode other) {
    return XmlNode(node_.append_copy(other.node_));
}

void XmlNode::RemoveChild(XmlNode child) {
    node_.remove_child(child.node_);
}

XmlDocument::XmlDocument() : doc_(std::make_unique<pugi::xml_document>()) {
    pugi::xml_node decl = doc_->append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
}

XmlDocument XmlDocument::LoadFile(const std::filesystem::path& file) {
    return ParseOwned(ReadFileBytes(file), file.string());
}

XmlDocument XmlDocument::LoadFileAsUtf8(const std::filesystem::path& file) {
    XmlDocument d = ParseOwned(XmlTextToUtf8(ReadFileBytes(file), file.string()), file.string());
    for (pugi::xml_node c = d.doc_->first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_declaration) {
            pugi::xml_attribute encoding = c.attribute("encoding");
            if (encoding && !IsUtf8EncodingName(encoding.value())) {
                encoding.set_value("UTF-8");
            }
            break;
        }
    }
    return d;
}

namespace {

// Checks what pugixml accepted as a fragment: exactly one element at the top and no text
// around it. position(offset) names a place in the source.
template <typename Position>
void CheckTopLevel(const pugi::xml_document& doc, pugi::xml_parse_result r, std::size_t size,
                   std::string_view source, Position position) {
    auto fail = [&](const std::string& what, std::ptrdiff_t offset) {
        return XmlError("\"" + std::string(source) + "\": " + what + " at " + position(offset));
    };
    if (!r) {
        throw fail(r.description(), r.offset);
    }
    pugi::xml_node root;
    for (pugi::xml_node c = doc.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element) {
            if (root) {
                throw fail("a second document element", c.offset_debug());
            }
            root = c;
        } else if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
            throw fail("text outside the document element", c.offset_debug());
        }
    }
    if (!root) {
        throw fail("No document element found", static_cast<std::ptrdiff_t>(size));
    }
}

}  // namespace

XmlDocument XmlDocument::Parse(std::string_view text, std::string_view source) {
    XmlDocument d;
    d.doc_->reset();
    // pugixml accepts several top-level elements and drops text around them unless it parses
    // a fragment; parsing as one lets the checks refuse what is not well-formed.
    pugi::xml_parse_result r = d.doc_->load_buffer(
        text.data(), text.size(), kParseOptions | pugi::parse_fragment, pugi::encoding_utf8);
    CheckTopLevel(*d.doc_, r, text.size(), source,
                  [&](std::ptrdiff_t offset) { return LineBreaks(text).LineAndColumn(offset); });
    return d;
}

XmlDocument XmlDocument::ParseOwned(std::string text, std::string_view source) {
    XmlDocument d;
    d.doc_->reset();
    d.buffer_ = std::make_unique<std::string>(std::move(text));
    std::string& buffer = *d.buffer_;
    const LineBreaks breaks(buffer);
    const std::size_t size = buffer.size();
    // Parsing in place overwrites the buffer's last byte with the terminator: a terminator of
    // its own is that byte, as in the copy Parse makes, so that the last character is read.
    buffer.push_back('\0');
    pugi::xml_parse_result r = d.doc_->load_buffer_inplace(
        buffer.data(), buffer.size(), kParseOptions | pugi::parse_fragment, pugi::encoding_utf8);
    CheckTopLevel(*d.doc_, r, size, source,
                  [&](std::ptrdiff_t offset) { return breaks.LineAndColumn(offset); });
    return d;
}

XmlNode XmlDocument::DocumentElement() const {
    return XmlNode(doc_->document_element());
}

XmlNode XmlDocument::CreateDocumentElement(std::string_view name) {
    if (pugi::xml_node old = doc_->document_element()) {
        doc_->remove_child(old);
    }
    return XmlNode(doc_->append_child(std::string(name).c_str()));
}

std::string XmlNode::Serialize() const {
    StringWriter w;
    CharacterDataEscaper escaped(w, node_);
    if (node_) {
        node_.print(escaped, "", kFormat, pugi::encoding_utf8);
        escaped.Finish();
    }
    return std::move(w.out);
}

std::string XmlDocument::Serialize() const {
    StringWriter w;
    CharacterDataEscaper escaped(w, *doc_);
    doc_->save(escaped, "", kFormat, pugi::encoding_utf8);
    escaped.Finish();
    return std::move(w.out);
}

void XmlDocument::SaveFile(const std::filesystem::path& file) const {
    AtomicFileWriter out(file);
    FileWriter writer(out);
    CharacterDataEscaper escaped(writer, *doc_);
    doc_->save(escaped, "", kFormat, pugi::encoding_utf8);
    escaped.Finish();
    out.Commit();
}

}  // namespace pelnatro
