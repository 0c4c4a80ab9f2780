// Finding channels by a part of the name: a table of what a typed text finds, and the
// whole real catalogue searched with pieces of its own names in every script it holds.

#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/uscript.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/catalogue/DisplayText.h"
#include "core/catalogue/TextFile.h"
#include "core/channels/ChannelListBuilder.h"
#include "core/channels/ChannelSearch.h"
#include "core/settings/Applocalizer.h"
#include "core/settings/TextTable.h"
#include "support/TestSupport.h"

namespace pelnatro {
namespace {

struct Case {
    const char* what;
    std::vector<std::string> names;  // stored form
    std::string typed;
    std::vector<int> found;
};

TEST(ChannelSearch, WhatATypedTextFinds) {
    const std::vector<Case> cases{
        {"case and accents", {"Café Noir", "CAFE", "Cafeteria", "Kaffee"}, "cafe", {0, 1, 2}},
        {"accented text typed", {"Café Noir", "cafe"}, "CAFÉ", {0, 1}},
        {"decomposed accent in the name",
         {"Cafe\xcc\x81 Noir", "Caf"},
         "caf\xc3\xa9",
         {0}},  // "Café" typed, "Cafe" + U+0301 stored
        {"sharp s", {"Straße TV", "Strasse 2"}, "STRASSE", {0, 1}},
        {"letters with a stroke", {"Łódź TV", "Øresund", "Đà Nẵng"}, "lodz", {0}},
        {"stroke o", {"Łódź TV", "Øresund"}, "oresund", {1}},
        {"Vietnamese tones", {"Đà Nẵng", "Da Nang"}, "da nang", {0, 1}},
        {"Turkish dotted capital I", {"İstanbul TV", "ıstanbul"}, "istanbul", {0, 1}},
        {"Cyrillic case", {"МИР ТВ", "Мир", "Россия 1"}, "мир", {0, 1}},
        {"Cyrillic yo", {"Ёлка", "елка"}, "ЕЛКА", {0, 1}},
        {"Greek tonos and final sigma", {"Αθήνα", "ΑΘΗΝΑ", "Κόσμος"}, "αθηνα", {0, 1}},
        {"Greek sigma", {"Κόσμος"}, "ΚΟΣΜΟΣ", {0}},
        {"Arabic vowel marks", {"الجَزِيرَة", "الجزيرة مباشر", "العربية"}, "الجزيرة", {0, 1}},
        {"Hebrew points", {"עָרוּץ 1", "ערוץ 2"}, "ערוץ", {0, 1}},
        {"CJK", {"中央电视台", "中国教育", "央视"}, "中央", {0}},
        {"full-width Latin", {"ＣＣＴＶ－１", "cctv news"}, "cctv", {0, 1}},
        {"kana voicing stays", {"ビデオ", "ヒデオ"}, "ビ", {0}},
        {"kana without voicing", {"ビデオ", "ヒデオ"}, "ヒ", {1}},
        {"half-width kana", {"ビデオ", "ヒデオ"}, "ﾋﾞﾃﾞｵ", {0}},
        {"Hangul syllables, not their letters", {"한국", "하늘"}, "하", {1}},
        {"Devanagari vowel signs stay", {"हिन्दी", "हन"}, "हि", {0}},
        {"Thai", {"ช่อง 7", "ไทยรัฐ"}, "ไทย", {1}},
        {"ligature", {"ﬁlm TV", "Film"}, "film", {0, 1}},
        {"invisible format characters",
         {"Canal\xc2\xadPlus", "Canal+"},
         "canalplus",
         {0}},  // soft hyphen
        {"shown form of the stored name", {"AT&amp;T News", "ATT"}, "at&t", {0}},
        {"escapes are not text", {"AT&amp;T News"}, "amp", {}},
        {"no match across two names", {"xa", "bx"}, "ab", {}},
        {"a match at the very end", {"one", "two"}, "wo", {1}},
        {"every name for an empty line", {"b", "a", ""}, "", {0, 1, 2}},
        {"every name for an accent alone", {"b", "a"}, "\xcc\x81", {0, 1}},
        {"nothing", {"Alpen TV"}, "zz", {}},
        {"empty list", {}, "a", {}},
        {"duplicates", {"News", "News", "Sport"}, "news", {0, 1}},
    };
    for (const Case& c : cases) {
        const ChannelSearch search(c.names);
        EXPECT_EQ(search.RowCount(), static_cast<int>(c.names.size())) << c.what;
        EXPECT_EQ(search.Matches(c.typed), c.found) << c.what;
    }
}

// ASCII takes a short way; it must fold exactly as the whole folding does.
TEST(ChannelSearch, AsciiFoldsAsTheFullFoldingDoes) {
    for (int c = 1; c < 0x80; ++c) {
        const std::string ascii(1, static_cast<char>(c));
        // A character of another script beside it sends the text the long way.
        const std::string mixed = ascii + "\xd0\xb6";
        EXPECT_EQ(FoldForSearch(ascii) + "\xd0\xb6", FoldForSearch(mixed)) << c;
    }
}

// Code points of a UTF-8 text as (start, end) byte offsets.
std::vector<std::pair<int, int>> CodePoints(const std::string& text) {
    std::vector<std::pair<int, int>> points;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        const int32_t start = i;
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        points.emplace_back(start, i);
    }
    return points;
}

UChar32 CodePointAt(const std::string& text, int offset) {
    UChar32 c = 0;
    int32_t i = offset;
    U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), i, static_cast<int32_t>(text.size()), c);
    return c;
}

bool IsMark(UChar32 c) {
    return (U_GET_GC_MASK(c) & U_GC_M_MASK) != 0;
}

// What a person may type for a piece of a name: the piece in capitals, decomposed.
std::string Retyped(const std::string& piece) {
    std::u16string wide(piece.size() + 1, u'\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(wide.data(), static_cast<int32_t>(wide.size()), &length, piece.data(),
                         static_cast<int32_t>(piece.size()), 0xFFFD, nullptr, &status);
    std::u16string upper(static_cast<std::size_t>(length) * 4 + 8, u'\0');
    const int32_t upperLength = u_strToUpper(upper.data(), static_cast<int32_t>(upper.size()),
                                             wide.data(), length, "", &status);
    std::u16string nfd(static_cast<std::size_t>(upperLength) * 4 + 8, u'\0');
    const int32_t nfdLength =
        unorm2_normalize(unorm2_getNFDInstance(&status), upper.data(), upperLength, nfd.data(),
                         static_cast<int32_t>(nfd.size()), &status);
    std::string out(static_cast<std::size_t>(nfdLength) * 3 + 1, '\0');
    int32_t bytes = 0;
    u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &bytes, nfd.data(), nfdLength,
                &status);
    EXPECT_TRUE(U_SUCCESS(status)) << piece;
    out.resize(static_cast<std::size_t>(bytes));
    return out;
}

// Real names and descriptions (where the catalogues hold most of their scripts), each
// with its stored bytes.
std::vector<std::string> RealTexts() {
    std::vector<std::string> texts;
    LocaleCollator collator("en_US.UTF-8");
    const std::string full = LoadTextFile(test::SharedTestData() / "iptvorg-full.xml");
    texts = BuildChannelList(full, ChannelKind::Tv, {}, collator).names;
    const std::string channels = LoadTextFile(test::SharedTestData() / "iptvorg-channels.xml");
    const std::string open = "<description>";
    const std::string close = "</description>";
    for (std::size_t at = channels.find(open); at != std::string::npos;
         at = channels.find(open, at)) {
        at += open.size();
        const std::size_t end = channels.find(close, at);
        texts.push_back(channels.substr(at, end - at));
    }
    return texts;
}

// Every real text is found by a piece of itself typed in capitals, in every script the
// catalogues hold, and the one scan over all texts answers what searching each folded
// text apart answers.
TEST(ChannelSearch, RealTextsAreFoundByPiecesOfThemselvesInEveryScript) {
    const std::vector<std::string> names = RealTexts();
    ASSERT_GT(names.size(), 40000u);
    const ChannelSearch search(names);
    ASSERT_EQ(search.RowCount(), static_cast<int>(names.size()));
    std::vector<std::string> folded;
    folded.reserve(names.size());
    for (const std::string& name : names) {
        folded.push_back(FoldForSearch(DisplayForm(name)));
    }

    constexpr int kPerScript = 40;
    std::mt19937 random(20260430);
    std::map<std::string, int> scripts;
    int changedByTyping = 0;
    for (std::size_t row = 0; row < names.size(); ++row) {
        const std::string shown = DisplayForm(names[row]);
        const auto points = CodePoints(shown);
        if (points.empty()) {
            continue;
        }
        // A piece of one to six characters that neither starts nor ends inside a letter
        // and its marks, starting at a letter of a script that has had fewer than
        // kPerScript pieces.
        std::vector<std::pair<std::size_t, std::string>> starts;
        for (std::size_t at = 0; at < points.size(); ++at) {
            const UChar32 letter = CodePointAt(shown, points[at].first);
            UErrorCode status = U_ZERO_ERROR;
            const std::string script = uscript_getShortName(uscript_getScript(letter, &status));
            if (u_isalpha(letter) && !IsMark(letter) && scripts[script] < kPerScript) {
                starts.emplace_back(at, script);
            }
        }
        if (starts.empty()) {
            continue;
        }
        const auto& [first, script] = starts[random() % starts.size()];
        ++scripts[script];
        std::size_t last = std::min(points.size() - 1, first + random() % 6);
        while (last + 1 < points.size() && IsMark(CodePointAt(shown, points[last + 1].first))) {
            ++last;
        }
        const std::string piece =
            shown.substr(static_cast<std::size_t>(points[first].first),
                         static_cast<std::size_t>(points[last].second - points[first].first));
        const std::string typed = Retyped(piece);
        changedByTyping += typed != piece ? 1 : 0;

        const std::vector<int> found = search.Matches(typed);
        SCOPED_TRACE(shown + " / " + typed);
        EXPECT_TRUE(std::binary_search(found.begin(), found.end(), static_cast<int>(row)));
        // The reference: each folded text searched apart.
        const std::string wanted = FoldForSearch(typed);
        std::vector<int> expected;
        for (std::size_t other = 0; other < folded.size(); ++other) {
            if (folded[other].find(wanted) != std::string::npos) {
                expected.push_back(static_cast<int>(other));
            }
        }
        ASSERT_EQ(found, expected);
    }
    // The hard cases were reached: the scripts beyond Latin, and pieces typing changed.
    for (const auto& [script, count] : scripts) {
        std::printf("%s %d\n", script.c_str(), count);
    }
    for (const char* script : {"Latn", "Cyrl", "Arab", "Hani", "Hang", "Kana", "Grek", "Deva",
                               "Thai", "Hebr", "Beng", "Geor"}) {
        EXPECT_GT(scripts[script], 0) << script;
    }
    EXPECT_GT(changedByTyping, 200);
}

// The empty-list texts have natural texts in the three languages of the localizer file.
TEST(ChannelSearch, EmptyListTextsAreLocalizedInEveryLanguage) {
    CAppLocalizer localizer(test::ProgramDir(), "en");
    ASSERT_TRUE(localizer.Loaded()) << localizer.FilePath();
    for (const char* language : {"English", "French", "German"}) {
        localizer.SelectLanguage(language);
        for (const texts::UiText& text : texts::kEmptyListTexts) {
            const std::string shown = localizer.GetText(text.key);
            EXPECT_FALSE(shown.empty()) << language << " " << text.key;
            if (std::string_view(language) == "English") {
                EXPECT_EQ(shown, text.text);
            } else {
                EXPECT_NE(shown, text.text) << language << " " << text.key;
            }
        }
        EXPECT_NE(localizer.GetText(texts::kNoSearchMatch.key).find("%1"), std::string::npos);
    }
}

}  // namespace
}  // namespace pelnatro
