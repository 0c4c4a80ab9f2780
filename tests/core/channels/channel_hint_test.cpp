#include <gtest/gtest.h>

#include <string>

#include "core/channels/ChannelHint.h"
#include "core/channels/RowMarks.h"

namespace pelnatro {
namespace {

std::string Repeat(const std::string& word, int times, const std::string& separator = " ") {
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += (i ? separator : "") + word;
    }
    return text;
}

TEST(FormatHint, BreaksBeforeTheWordThatPassesFifty) {
    struct Case {
        std::string description;
        std::string hint;
    };
    const Case cases[] = {
        {"", ""},
        {"Unbroken", "Unbroken"},
        {"three short words", "three short words"},
        // Twelve five-letter words: 8 x 6 = 48, the ninth makes 54 and starts line two.
        {Repeat("abcde", 12), Repeat("abcde", 8) + "  \n" + Repeat("abcde", 4)},
        // A word longer than a line stays whole, after a break.
        {"a " + std::string(60, 'x') + " b", "a  \n" + std::string(60, 'x') + " b"},
        // The count restarts without the word that broke: the next break comes 50 later.
        {Repeat(std::string(25, 'y'), 6), std::string(25, 'y') + "  \n" +
                                              Repeat(std::string(25, 'y'), 2) + "  \n" +
                                              Repeat(std::string(25, 'y'), 3)},
        // Exactly 50 characters stay on one line.
        {Repeat("abcd", 10) + " " + "tail", Repeat("abcd", 10) + " tail"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatHint(c.description), c.hint) << c.description;
    }
}

TEST(FormatHint, CountsCharactersNotBytes) {
    // Twelve five-letter Cyrillic words (ten bytes each) break where Latin ones do.
    const std::string word = "ѐёђѓє";
    EXPECT_EQ(FormatHint(Repeat(word, 12)), Repeat(word, 8) + "  \n" + Repeat(word, 4));
}

TEST(DescriptionOf, LastRecordWithTheExactNameWins) {
    const std::string text =
        "<Record><name>News</name><description>first</description></Record>"
        "<Record><name>News 24</name><description>other</description></Record>\r\n"
        "<Record><name>News</name><description>second</description></Record>\r\n"
        "<Record><name>Bare</name></Record>";
    EXPECT_EQ(DescriptionOf(text, "News"), "second");
    EXPECT_EQ(DescriptionOf(text, "News 24"), "other");
    EXPECT_EQ(DescriptionOf(text, "Bare"), "");
    EXPECT_EQ(DescriptionOf(text, "news"), "");
    EXPECT_EQ(DescriptionOf("", "News"), "");
}

TEST(GroupFields, FirstRecordOfTheGroupInDisplayForm) {
    const std::string catalogue =
        "<Data><HelpLink><Record><name>Help &amp; more</name><link>http://h/?a=1&amp;b=2"
        "</link></Record><Record><name>Second</name></Record></HelpLink>"
        "<Banner><Record><image>AAAA</image><link>https://b/</link></Record></Banner></Data>";
    using Fields = std::vector<std::string>;
    EXPECT_EQ(GroupFields(catalogue, "HelpLink", {"name", "link"}),
              (Fields{"Help & more", "http://h/?a=1&b=2"}));
    EXPECT_EQ(GroupFields(catalogue, "Banner", {"link", "name"}), (Fields{"https://b/", ""}));
    EXPECT_EQ(GroupFields(catalogue, "UpdateLink", {"link"}), Fields{""});
}

TEST(MarkForRow, FollowsModeRowsAndSkin) {
    MarkState state{.currentMode = 1, .playMode = 1, .playingRow = 3, .recordingRow = 5};
    EXPECT_EQ(MarkForRow(3, state), 0);
    EXPECT_EQ(MarkForRow(5, state), 4);
    EXPECT_EQ(MarkForRow(4, state), kMarkNone);
    state.recordingRow = 3;
    EXPECT_EQ(MarkForRow(3, state), 2);  // only the combined mark
    state.skinIndex = 1;
    EXPECT_EQ(MarkForRow(3, state), 3);
    state.recordingRow = 5;
    EXPECT_EQ(MarkForRow(3, state), 1);
    EXPECT_EQ(MarkForRow(5, state), 4);  // the recording mark has one picture
    state.currentMode = 2;               // another mode hides every mark
    EXPECT_EQ(MarkForRow(3, state), kMarkNone);
    EXPECT_EQ(MarkForRow(5, state), kMarkNone);
    const MarkState start{.playingRow = 0};  // both modes 0 right after the start
    EXPECT_EQ(MarkForRow(0, start), 0);
    EXPECT_EQ(MarkForRow(-1, MarkState{}), kMarkNone);
}

}  // namespace
}  // namespace pelnatro
