#pragma once
// A thin DOM over pugixml with the program's lookup rule: a child looked up by name is
// created, empty, when it is missing. Texts are byte strings: whatever encoding a
// document's declaration names, its bytes pass through unchanged.

#include <pugixml.hpp>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pelnatro {

// A document that could not be parsed; what() names the source, the parser's error and
// the line and column where it stopped.
class XmlError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One element (or the null node). Cheap to copy; valid while its document lives.
class XmlNode {
public:
    XmlNode() = default;
    explicit XmlNode(pugi::xml_node node) : node_(node) {}

    // True when this refers to no node.
    bool IsNull() const { return !node_; }
    // The element's qualified name, e.g. "soap:Body".
    std::string Name() const { return node_.name(); }

    // First child element named name; appended, empty, when there is none.
    XmlNode Child(std::string_view name);
    // First child element named name, or the null node; never creates.
    XmlNode FindChild(std::string_view name) const;
    // The index-th child element (0-based); throws XmlError when there are fewer.
    XmlNode ChildAt(std::size_t index) const;
    // First child element, or the null node.
    XmlNode FirstChild() const;
    // Next sibling element, or the null node.
    XmlNode NextSibling() const;

    // Concatenated text content of the element ("" when empty); throws XmlError when
    // the element holds child elements.
    std::string Text() const;
    // Replaces the element's content with one text.
    void SetText(std::string_view value);
    // Attribute value, "" when absent.
    std::string Attribute(std::string_view name) const;
    // True when the attribute exists.
    bool HasAttribute(std::string_view name) const;

    // Appends a new empty element named name.
    XmlNode AppendChild(std::string_view name);
    // Appends a deep copy of other (from any document) as the last child.
    XmlNode AppendCopy(XmlNode other);
    // Removes child (a child of this node).
    void RemoveChild(XmlNode child);
    // The element with its content as saving a document writes it ("" for the null node).
    std::string Serialize() const;

    pugi::xml_node raw() const { return node_; }

private:
    pugi::xml_node node_;
};

// An XML document. Not copyable; movable.
class XmlDocument {
public:
    // An empty document carrying the declaration <?xml version="1.0"?>.
    XmlDocument();

    // Parses the file; throws FileError when unreadable, XmlError naming the file,
    // the error and its line and column when malformed.
    static XmlDocument LoadFile(const std::filesystem::path& file);
    // Parses the file in the encoding its byte-order mark or declaration states (UTF-8,
    // UTF-16, UTF-32, named 8-bit encodings), holding its texts as UTF-8; a declared
    // encoding then reads "UTF-8", as saving writes. Throws as LoadFile, and XmlError for
    // an unknown encoding.
    static XmlDocument LoadFileAsUtf8(const std::filesystem::path& file);
    // Parses text; source names it in error messages. Throws XmlError.
    static XmlDocument Parse(std::string_view text, std::string_view source);
    // Parses text taken over by the document, which is built in the text's own memory:
    // a large document needs no second copy. Errors as for Parse.
    static XmlDocument ParseOwned(std::string text, std::string_view source);

    // The document element, or the null node.
    XmlNode DocumentElement() const;
    // Makes a new element named name the document element (replacing any other).
    XmlNode CreateDocumentElement(std::string_view name);

    // The whole document without added indentation or line breaks, its own
    // declaration kept.
    std::string Serialize() const;
    // Serialize() written atomically to file, streamed without a copy in memory. Throws
    // FileError.
    void SaveFile(const std::filesystem::path& file) const;

private:
    std::unique_ptr<pugi::xml_document> doc_;
    // The text ParseOwned parsed in place; the document's texts point into it.
    std::unique_ptr<std::string> buffer_;
};

}  // namespace pelnatro
