/*
 * Wraps pugixml in two types: XmlNode holds a pugi::xml_node handle, and XmlDocument owns a
 * pugi::xml_document through a unique_ptr. XmlNode's lookups and navigation see only element
 * children and step past text, comments and processing instructions. Parse loads the bytes as a
 * fragment, then requires exactly one document element and no text beside it, and gives errors
 * with their line and column. Serialize writes the tree without added indentation, and SaveFile
 * passes that text to WriteFileAtomic.
 */
#include "catalogue/XmlDom.h"

#include <cstring>

#include "catalogue/TextFile.h"

namespace pelnatro {

namespace {

// Comments, processing instructions and the document type are kept so that saving a
// loaded document does not drop them.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_declaration |
                                   pugi::parse_comments | pugi::parse_pi | pugi::parse_doctype;
// format_no_declaration stops pugixml from adding a declaration of its own. A declaration is
// written only when the document holds one, either the constructor's or one that was loaded.
constexpr unsigned kFormat = pugi::format_raw | pugi::format_no_declaration;

bool NameIs(pugi::xml_node node, std::string_view name) {
    const char* n = node.name();
    // Comparing lengths first stops a prefix from matching, because name is not NUL-terminated and
    // memcmp looks at only name.size() bytes.
    return std::strlen(n) == name.size() && std::memcmp(n, name.data(), name.size()) == 0;
}

std::string LineAndColumn(std::string_view text, std::ptrdiff_t offset) {
    std::size_t line = 1;
    std::size_t column = 1;
    std::size_t end = offset < 0 ? 0 : std::min<std::size_t>(offset, text.size());
    for (std::size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Collects the chunks that pugixml's save emits into one string.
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
    // A null XmlNode means no element child has that name.
    return XmlNode();
}

XmlNode XmlNode::Child(std::string_view name) {
    XmlNode found = FindChild(name);
    // Finds the child or creates it, so the result is never null while this node is valid.
    return found.IsNull() ? AppendChild(name) : found;
}

XmlNode XmlNode::ChildAt(std::size_t index) const {
    std::size_t i = 0;
    for (pugi::xml_node c = node_.first_child(); c; c = c.next_sibling()) {
        // index is 0-based and counts element children only. The error message gives it 1-based,
        // so index 0 is reported as "child element 1".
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
    std::string text;
    for (pugi::xml_node c = node_.first_child(); c; c = c.next_sibling()) {
        // Joins text and CDATA children, skipping comments and processing instructions. With no
        // such children the result is "".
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
        // Removes every child, including elements and comments, not only the text.
        node_.remove_child(c);
    }
    // An empty value leaves no child at all, and Text() still returns "" for that.
    if (!value.empty()) {
        node_.append_child(pugi::node_pcdata).set_value(std::string(value).c_str());
    }
}

std::string XmlNode::Attribute(std::string_view name) const {
    // A missing attribute gives "", the same as an empty one. HasAttribute tells the two apart.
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

// A new document starts with the declaration <?xml version="1.0"?>, which Serialize will write.
XmlDocument::XmlDocument() : doc_(std::make_unique<pugi::xml_document>()) {
    pugi::xml_node decl = doc_->append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
}

XmlDocument XmlDocument::LoadFile(const std::filesystem::path& file) {
    std::string bytes = ReadFileBytes(file);
    return Parse(bytes, file.string());
}

XmlDocument XmlDocument::Parse(std::string_view text, std::string_view source) {
    auto fail = [&](const std::string& what, std::ptrdiff_t offset) {
        return XmlError("\"" + std::string(source) + "\": " + what + " at " +
                        LineAndColumn(text, offset));
    };
    XmlDocument d;
    // Clears the constructor's declaration, so a loaded document keeps only the declaration its
    // own text has, if any.
    d.doc_->reset();
    // pugixml accepts several top-level elements and drops text around them unless it parses
    // a fragment; parsing as one lets the checks below refuse what is not well-formed.
    pugi::xml_parse_result r = d.doc_->load_buffer(
        text.data(), text.size(), kParseOptions | pugi::parse_fragment, pugi::encoding_utf8);
    if (!r) {
        throw fail(r.description(), r.offset);
    }
    pugi::xml_node root;
    // Only top-level elements and text are checked. A declaration, doctype, comments and
    // processing instructions may sit beside the element, and with these options whitespace-only
    // text is not kept as a node.
    for (pugi::xml_node c = d.doc_->first_child(); c; c = c.next_sibling()) {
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
        // An empty or comment-only text reports the error at its end.
        throw fail("No document element found", static_cast<std::ptrdiff_t>(text.size()));
    }
    return d;
}

XmlNode XmlDocument::DocumentElement() const {
    return XmlNode(doc_->document_element());
}

XmlNode XmlDocument::CreateDocumentElement(std::string_view name) {
    // Any existing document element is removed first, so the document never holds two.
    if (pugi::xml_node old = doc_->document_element()) {
        doc_->remove_child(old);
    }
    return XmlNode(doc_->append_child(std::string(name).c_str()));
}

std::string XmlDocument::Serialize() const {
    StringWriter w;
    doc_->save(w, "", kFormat, pugi::encoding_utf8);
    // Moves the collected text out rather than copying it.
    return std::move(w.out);
}

void XmlDocument::SaveFile(const std::filesystem::path& file) const {
    WriteFileAtomic(file, Serialize());
}

}  // namespace pelnatro
