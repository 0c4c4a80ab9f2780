#pragma once
// pugixml writes a carriage return in character data as it is, and every reader turns it
// into a line feed: a text holding one (from "&#13;") would not read back as it was saved.
// This writer sits between pugixml and the real one and writes those as "&#13;". It follows
// the markup pugixml writes (tags with quoted values, comments, CDATA sections, processing
// instructions, the document type), where everything passes as it is.

#include <pugixml.hpp>

#include <cstddef>

namespace pelnatro {

class CarriageReturnEscaper : public pugi::xml_writer {
public:
    // Passes what pugixml writes on to out, which must outlive this writer.
    explicit CarriageReturnEscaper(pugi::xml_writer& out) : out_(out) {}

    void write(const void* data, std::size_t size) override;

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
        DocumentType,  // after "<!" and a letter
        Tag,           // after "<" and a name's first letter, or "/"
    };

    pugi::xml_writer& out_;
    State state_ = State::Text;
    // Comment: dashes just before; CDATA: "]" just before, or letters of "CDATA[" left;
    // document type: "[" depth.
    int count_ = 0;
    char quote_ = 0;     // the quote a tag's value or the document type is inside
    bool last_ = false;  // Instruction: a "?" just before
};

}  // namespace pelnatro
