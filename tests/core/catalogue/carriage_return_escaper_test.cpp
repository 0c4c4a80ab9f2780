// What pugixml writes, with carriage returns in character data written as references: a
// saved text holding one reads back as it was, and nothing else changes, however the
// writing is cut into pieces.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/catalogue/CarriageReturnEscaper.h"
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
    CarriageReturnEscaper escaper(collected, written);
    for (std::size_t at = 0; at < text.size(); at += step) {
        escaper.write(text.data() + at, std::min(step, text.size() - at));
    }
    return collected.out;
}

TEST(CarriageReturnEscaper, EscapesCharacterDataOnly) {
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
    };
    for (const Case& c : cases) {
        for (std::size_t step : {std::size_t{1}, std::size_t{3}, c.written.size()}) {
            EXPECT_EQ(Escaped(c.written, step), c.expected) << c.what << ", pieces of " << step;
        }
    }
}

// A document type is crossed by its value's length, whatever the value holds: pugixml reads
// brackets and quotes that do not pair.
TEST(CarriageReturnEscaper, CrossesDocumentTypesByTheirLength) {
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
TEST(CarriageReturnEscaper, SavedTextReadsBackTheSame) {
    for (const char* text :
         {"<a><b>x&#13;y&#xD;&#10;z</b><?p q?></a>", "<!DOCTYPE[><a><b>x&#13;y&#xD;&#10;z</b></a>",
          "<!DOCTYPE a [<!ENTITY e \"]>\">]><a><b>x&#13;y&#xD;&#10;z</b></a>"}) {
        const XmlDocument doc = XmlDocument::Parse(text, "doc");
        ASSERT_EQ(doc.DocumentElement().FindChild("b").Text(), "x\ry\r\nz") << text;
        const std::string saved = doc.Serialize();
        const XmlDocument again = XmlDocument::Parse(saved, "saved");
        EXPECT_EQ(again.DocumentElement().FindChild("b").Text(), "x\ry\r\nz") << text;
        EXPECT_EQ(again.Serialize(), saved) << text;
    }
}

}  // namespace
}  // namespace pelnatro
