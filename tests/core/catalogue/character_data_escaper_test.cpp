// What pugixml writes, with carriage returns in character data and the first character of a
// text of only whitespace written as references: a saved text holding either reads back as
// it was, and nothing else changes, however the writing is cut into pieces.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/catalogue/CharacterDataEscaper.h"
#include "core/catalogue/XmlDom.h"

namespace pelnatro {
namespace {

struct Collected : pugi::xml_writer {
    std::string out;
    void write(const void* data, std::size_t size) override {
        out.append(static_cast<const char*>(data), size);
    }
};

// Passes text, written for the node written, through an escaper in pieces of step bytes.
std::string Escaped(const std::string& text, std::size_t step, pugi::xml_node written = {}) {
    Collected collected;
    CharacterDataEscaper escaper(collected, written);
    for (std::size_t at = 0; at < text.size(); at += step) {
        escaper.write(text.data() + at, std::min(step, text.size() - at));
    }
    escaper.Finish();
    return collected.out;
}

TEST(CharacterDataEscaper, EscapesCharacterDataOnly) {
    struct Case {
        const char* what;
        std::string written;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"text", "<a>x\ry</a>", "<a>x&#13;y</a>"},
        {"text after markup of every kind",
         "<a b=\"1>\r\"><!--c\r--->\r<![CDATA[d]]]>\r<?p q\r?>\r</a>",
         "<a b=\"1>\r\"><!--c\r--->&#13;<![CDATA[d]]]>&#13;<?p q\r?>&#13;</a>"},
        {"a comment's end needs two dashes", "<!-- a->\r b -->\r", "<!-- a->\r b -->&#13;"},
        {"a section's end needs two brackets", "<![CDATA[a]>\r]]>\r", "<![CDATA[a]>\r]]>&#13;"},
        {"an instruction's end needs its question mark", "<?p a>\r?>\r", "<?p a>\r?>&#13;"},
        {"single quotes in a tag", "<a b='>\r'>\r</a>", "<a b='>\r'>&#13;</a>"},
        {"no carriage return", "<a>b\nc</a>", "<a>b\nc</a>"},
        {"a text of only whitespace", "<a> </a><b>\n\t </b><c>\t</c>",
         "<a>&#32;</a><b>&#10;\t </b><c>&#9;</c>"},
        {"whitespace between elements", "<a><b/> \n<c/></a>", "<a><b/>&#32;\n<c/></a>"},
        {"whitespace at the end of what is written", "<a/> ", "<a/>&#32;"},
        {"whitespace before other text", "<a> \nb </a><c> \r</c>", "<a> \nb </a><c> &#13;</c>"},
        {"whitespace inside markup", "<a b=\" \"><!-- --><![CDATA[ ]]><?p  ?></a>",
         "<a b=\" \"><!-- --><![CDATA[ ]]><?p  ?></a>"},
    };
    for (const Case& c : cases) {
        for (std::size_t step : {std::size_t{1}, std::size_t{3}, c.written.size()}) {
            EXPECT_EQ(Escaped(c.written, step), c.expected) << c.what << ", pieces of " << step;
        }
    }
}

// A document type is crossed by its value's length, whatever the value holds: pugixml reads
// brackets and quotes that do not pair.
TEST(CharacterDataEscaper, CrossesDocumentTypesByTheirLength) {
    const std::vector<std::string> values = {"a [<!ENTITY e \"x>\r\">]", "[", "a ]>'\r", "\"", ""};
    for (const std::string& value : values) {
        pugi::xml_document doc;
        doc.append_child(pugi::node_doctype).set_value(value.c_str());
        doc.append_child(pugi::node_doctype);  // unset: written without a space
        doc.append_child("a").text().set("x\ry");
        const std::string written = "<!DOCTYPE " + value + "><!DOCTYPE><a>x\ry</a>";
        for (std::size_t step : {std::size_t{1}, std::size_t{3}, written.size()}) {
            EXPECT_EQ(Escaped(written, step, doc),
                      "<!DOCTYPE " + value + "><!DOCTYPE><a>x&#13;y</a>")
                << value << ", pieces of " << step;
        }
    }
}

// A text holding a carriage return (which only a reference can carry) reads back as it was
// saved, also as a whole file.
TEST(CharacterDataEscaper, SavedTextReadsBackTheSame) {
    struct Case {
        const char* document;
        const char* text;  // of b
    };
    const std::vector<Case> cases = {
        {"<a><b>x&#13;y&#xD;&#10;z</b><?p q?></a>", "x\ry\r\nz"},
        {"<!DOCTYPE[><a><b>x&#13;y&#xD;&#10;z</b></a>", "x\ry\r\nz"},
        {"<!DOCTYPE a [<!ENTITY e \"]>\">]><a><b>x&#13;y&#xD;&#10;z</b></a>", "x\ry\r\nz"},
        {"<a><b>&#xA;</b></a>", "\n"},
        {"<a><b>&#32; &#9;</b></a>", "  \t"},
    };
    for (const Case& c : cases) {
        const XmlDocument doc = XmlDocument::Parse(c.document, "doc");
        ASSERT_EQ(doc.DocumentElement().FindChild("b").Text(), c.text) << c.document;
        const std::string saved = doc.Serialize();
        const XmlDocument again = XmlDocument::Parse(saved, "saved");
        EXPECT_EQ(again.DocumentElement().FindChild("b").Text(), c.text) << c.document;
        EXPECT_EQ(again.Serialize(), saved) << c.document;
    }
}

}  // namespace
}  // namespace pelnatro
