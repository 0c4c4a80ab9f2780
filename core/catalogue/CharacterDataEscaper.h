#pragma once
// pugixml writes character data so that two kinds of text do not read back as they were:
// a carriage return (from "&#13;") is written as it is, and every reader turns it into a
// line feed; a text of only spaces, tabs and line feeds (from references) is written as it
// is, and pugixml drops such a text when it reads it. This writer sits between pugixml and
// the real one: it writes those carriage returns as "&#13;", and the first character of
// such a text as a reference. It follows the markup pugixml writes without indentation
// (tags with quoted values, comments, CDATA sections, processing instructions, the document
// type), where everything passes as it is. A document type is crossed by the length of its
// value, which pugixml writes as it was read: brackets and quotes in it need not pair.

#include <pugixml.hpp>

#include <cstddef>
#include <string>
#include <vector>

namespace pelnatro {

class CharacterDataEscaper : public pugi::xml_writer {
public:
    // Passes what pugixml writes for written (a document or a node of one) on to out, which
    // must outlive this writer.
    CharacterDataEscaper(pugi::xml_writer& out, pugi::xml_node written);

    void write(const void* data, std::size_t size) override;
    // Writes what is held back (a text of only whitespace so far); call once pugixml is done.
    void Finish();

private:
    enum class State {
        Text,
        Open,          // after "<"
        Bang,          // after "<!"
        CommentOpen,   // after "<!-"
        Comment,       // after "<!--"
        CDataOpen,     // after "<![", until "CDATA["
        CData,         // after "<![CDATA["
        Instruction,   // after "<?"
        DocumentType,  // after "<!D", until "OCTYPE" is crossed
        TypeSpace,     // after "<!DOCTYPE"
        TypeValue,     // after "<!DOCTYPE ", until the value is crossed
        TypeEnd,       // before the document type's ">"
        Tag,           // after "<" and a name's first letter, or "/"
    };

    pugi::xml_writer& out_;
    State state_ = State::Text;
    // Writes held_, its first character as a reference when the text ended with it.
    void WriteHeld(bool wholeText);

    std::string held_;       // the whitespace a text began with, until more of it is seen
    bool textStart_ = true;  // Text: nothing but whitespace seen since the text began
    std::vector<std::size_t> typeLengths_;  // the document types' values, in the order written
    std::size_t nextType_ = 0;
    // Comment: dashes just before; CDATA: "]" just before, or letters of "CDATA[" left;
    // document type: bytes of "OCTYPE" or of the value left.
    std::size_t count_ = 0;
    char quote_ = 0;     // the quote a tag's value is inside
    bool last_ = false;  // Instruction: a "?" just before
};

}  // namespace pelnatro
