/*
 * Tests the conversion between catalogue values as stored in XML and as shown. DisplayForm
 * resolves the five named references and well-formed decimal or lowercase-x hexadecimal character
 * references, and leaves anything else as it stands. StoredForm escapes the way the pugixml DOM
 * writes element text. Round trips are checked against the DOM's output on random texts and
 * against field values scanned from real catalogue files.
 */
#include "core/catalogue/DisplayText.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>
#include <random>
#include <sstream>
#include <string>

#include "core/catalogue/CatalogueText.h"
#include "core/catalogue/TextFile.h"
#include "support/TestSupport.h"

namespace pelnatro {
namespace {

TEST(DisplayTextTest, DisplayFormResolvesReferences) {
    struct Case {
        std::string_view stored, display;
    };
    // Uppercase "&#X43;" stays, as do references to code point 0, to a surrogate, to values past
    // 0x10FFFF and to numbers too big to hold. A lone '&' or a name with no ';' is copied
    // unchanged.
    const Case cases[] = {
        {"AT&amp;T News", "AT&T News"},
        {"Q&amp;A &lt;Live&gt;", "Q&A <Live>"},
        {"&quot;x&quot; &apos;y&apos;", "\"x\" 'y'"},
        {"&amp;amp;", "&amp;"},  // resolved once
        {"&#65;&#x42;&#x6a;&#X43;", "ABj&#X43;"},
        {"&#01;&#31;", "\x01\x1f"},
        {"&#1055;&#x4E2D;&#x1F600;", "\xD0\x9F\xE4\xB8\xAD\xF0\x9F\x98\x80"},
        // Not references: they stay as they stand.
        {"Tom & Jerry", "Tom & Jerry"},
        {"&amp", "&amp"},
        {"&nbsp; &unknown;", "&nbsp; &unknown;"},
        {"&#; &#x; &#xZ; &#12a;", "&#; &#x; &#xZ; &#12a;"},
        {"&#0; &#xD800; &#x110000; &#99999999999;", "&#0; &#xD800; &#x110000; &#99999999999;"},
        {"&&amp;&", "&&&"},
        {"ends with &", "ends with &"},
        {"\xD0\x9F\xD1\x80\xFF&amp;", "\xD0\x9F\xD1\x80\xFF&"},  // bytes kept, even invalid
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DisplayForm(c.stored), c.display) << c.stored;
    }
}

TEST(DisplayTextTest, StoredFormEscapesAsTheDomWrites) {
    struct Case {
        std::string_view display, stored;
    };
    // Only '&', '<', '>' and control bytes below 0x20 other than tab, CR and LF are escaped, the
    // control bytes as two-digit decimal references. Quotes and 0x7f stay.
    const Case cases[] = {
        {"AT&T News", "AT&amp;T News"},
        {"Q&A <Live>", "Q&amp;A &lt;Live&gt;"},
        {"\"quotes\" 'stay'", "\"quotes\" 'stay'"},
        {"tab\tcr\rlf\n", "tab\tcr\rlf\n"},
        {"\x01\x1f\x7f", "&#01;&#31;\x7f"},
        {"\xE6\x97\xA5\xE6\x9C\xAC", "\xE6\x97\xA5\xE6\x9C\xAC"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StoredForm(c.display), c.stored) << c.display;
    }
}

// The service's escapes: stored versions hold these bytes, so they must not change.
TEST(DisplayTextTest, ServiceEscapesKeepTheirBytes) {
    // Text escaping turns CR into "&#13;" but leaves tab and LF. Attribute escaping also escapes
    // the double quote, tab and LF. Neither touches the single quote or byte 0x01.
    const std::string_view value = "a&b<c>d\"e'f\tg\rh\ni\x01j\xC3\xA9";
    std::string text = "[";
    AppendEscapedText(text, value);
    EXPECT_EQ(text, "[a&amp;b&lt;c&gt;d\"e'f\tg&#13;h\ni\x01j\xC3\xA9");
    std::string attribute = "[";
    AppendEscapedAttribute(attribute, value);
    EXPECT_EQ(attribute, "[a&amp;b&lt;c&gt;d&quot;e'f&#9;g&#13;h&#10;i\x01j\xC3\xA9");
}

// What the DOM writes as the text of an element.
std::string DomText(const std::string& text) {
    pugi::xml_document doc;
    doc.append_child("v").text().set(text.c_str());
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw | pugi::format_no_declaration);
    std::string xml = out.str();
    // The DOM writes an element with empty text as "<v />", which holds no text at all.
    if (xml == "<v />") {
        return {};
    }
    // Strips the 3-byte "<v>" and the 4-byte "</v>" around the text.
    return xml.substr(3, xml.size() - 3 - 4);
}

TEST(DisplayTextTest, RoundTripThroughTheDomOnRandomTexts) {
    const std::string_view pieces[] = {"&",  "<",   ">",  "\"",       "'",    ";",
                                       "#",  "amp", "lt", "x41",      "\x01", "\x1f",
                                       "\t", "\r",  "\n", "\xC3\xA9", "a",    " "};
    std::mt19937 random(7);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
    for (int round = 0; round < 2000; ++round) {
        std::string display;
        // Lengths run from 0 to 16 pieces, so the empty text is tried as well.
        for (int n = round % 17; n > 0; --n) {
            display.append(pieces[pick(random)]);
        }
        const std::string stored = StoredForm(display);
        // StoredForm must give the DOM's bytes, and DisplayForm must then undo it exactly.
        ASSERT_EQ(stored, DomText(display)) << display;
        ASSERT_EQ(DisplayForm(stored), display) << stored;
    }
}

TEST(DisplayTextTest, RoundTripOnRealCatalogueValues) {
    const std::filesystem::path files[] = {test::SampleCatalogue(),
                                           test::SharedTestData() / "iptvorg-full.xml"};
    for (const auto& file : files) {
        const std::string text = LoadTextFile(file);
        int changed = 0;
        for (const char* field : {"name", "link", "description"}) {
            FieldValueScanner values(text, field);
            std::string_view value;
            while (values.Next(value)) {
                const std::string display = DisplayForm(value);
                // Only stored-to-display-to-stored is checked here, since values are taken as the
                // file holds them.
                ASSERT_EQ(StoredForm(display), value) << file << ": " << value;
                changed += display != value ? 1 : 0;
            }
        }
        // At least one value must change, so the files really exercise reference resolution.
        EXPECT_GT(changed, 0) << file;
    }
}

}  // namespace
}  // namespace pelnatro
