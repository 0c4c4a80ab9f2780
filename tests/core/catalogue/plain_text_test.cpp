// Texts from outside made plain: which characters go, which stay, and stored texts an
// earlier version wrote with control characters as references.

#include "core/catalogue/PlainText.h"

#include <gtest/gtest.h>

#include <string>

namespace pelnatro {
namespace {

TEST(PlainTextTest, LeavesOutControlCharactersAndKeepsTheRest) {
    struct Case {
        std::string text, plain;
    };
    const Case cases[] = {
        {"News\x1B[2J\x07", "News[2J"},
        {std::string("A\0B", 3), "AB"},
        {"Line\r\nbreak\x0B\x0C\x1F\x7F", "Linebreak"},
        {"Tab\there", "Tab here"},
        {"C1 \xC2\x9B"
         "31m \xC2\x80\xC2\x9F",
         "C1 31m "},                           // CSI, the first and the last C1 control
        {"\xEF\xBF\xBE\xEF\xBF\xBFok", "ok"},  // U+FFFE, U+FFFF
        // Their neighbours stay: NBSP, U+FFFD, Cyrillic, an emoji, a lone byte.
        {"\xC2\xA0\xEF\xBF\xBD\xD0\x9F\xF0\x9F\x98\x80\xFF",
         "\xC2\xA0\xEF\xBF\xBD\xD0\x9F\xF0\x9F\x98\x80\xFF"},
        {"ends with \xC2", "ends with \xC2"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlainText(c.text), c.plain) << c.text;
        EXPECT_EQ(IsPlainText(c.text), c.text == c.plain) << c.text;
        EXPECT_TRUE(IsPlainText(c.plain)) << c.plain;
    }
    for (int b = 0; b < 0x20; ++b) {
        const std::string text(1, static_cast<char>(b));
        EXPECT_EQ(PlainText(text), b == '\t' ? " " : "") << b;
    }
}

TEST(PlainTextTest, ShowsStoredReferencesToControlsAsNothing) {
    EXPECT_EQ(PlainDisplayForm("Evil&#27;[2J&#x7;&#01; &amp; Co"), "Evil[2J & Co");
    EXPECT_EQ(PlainDisplayForm("&#9;Q&amp;A"), " Q&A");
}

}  // namespace
}  // namespace pelnatro
