/*
 * Tests the catalogue text functions against tables of cases. These are the position-based
 * primitives, the tag-level helpers and the two scanners that walk a read-only view. The reference
 * for the scanners is a set of slow loops that cut each found element out of a private copy and
 * search again from the start. Both sides get malformed, random and real catalogue texts, and the
 * piece lists they return must be equal. The key cases are cuts that join the text before an
 * element with the text after it into a new tag, and the random tests count these to prove they
 * occurred. Positions are 1-based, and 0 means not found, as the tables show.
 */
#include "core/catalogue/CatalogueText.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/catalogue/TextFile.h"
#include "core/catalogue/TextSearch.h"
#include "support/NaiveScan.h"
#include "support/TestSupport.h"

namespace pelnatro {
namespace {

using Strings = std::vector<std::string>;

// ---- The loops as the catalogue format describes them: cut pieces out of a private copy,
// searching every tag from the start. The end tag is looked for after its start tag; an
// unclosed element takes the rest of the copy. Quadratic, and the yardstick for the scanners.

using test::FindFrom;
using test::Len;
using test::NaiveRecords;

// Takes the copy by value so that cutting it leaves the caller's text as it was.
Strings NaiveFieldValues(std::string copy, const std::string& name) {
    const std::string open = "<" + name + ">";
    const std::string close = "</" + name + ">";
    Strings out;
    // FindText gives a 1-based position, so 0 ends the loop; the cast lets the position mix with
    // the signed lengths below.
    while (std::int64_t s = static_cast<std::int64_t>(FindText(copy, open))) {
        // The end tag is searched from s + Len(open), the first position past the start tag. For
        // "<ID>5</ID>", s = 1, the search starts at 5 and finds e = 6.
        std::int64_t e = FindFrom(copy, close, s + Len(open));
        if (e == 0) {
            // An unclosed element yields an empty value and swallows the rest of the copy, so
            // "<ID>1</ID><ID>unclosed" gives {"1", ""}.
            out.emplace_back();
            CutText(copy, s, Len(copy));
        } else {
            // The value runs from just past the start tag up to the end tag. With s = 1 and e = 6
            // that is CopyText(copy, 5, 1) = "5".
            out.push_back(CopyText(copy, s + Len(open), e - s - Len(open)));
            // Removes the start tag through the end tag, 6 - 1 + 5 = 10 bytes in the example
            // above. The text on either side then touches, and it may form a new tag that the next
            // search finds.
            CutText(copy, s, e - s + Len(close));
        }
    }
    return out;
}

// TakeRecord removes each record from the copy, so the loop ends once no start tag is left.
Strings TakeRecordLoop(std::string copy) {
    Strings out;
    for (;;) {
        TakenRecord taken = TakeRecord(copy);
        // Position 0 means no start tag was found; the next line checks that, while empty-element
        // tags such as "<Record/>" may remain.
        if (taken.position == 0) {
            EXPECT_EQ(copy.find("<Record>"), std::string::npos);
            break;
        }
        out.push_back(taken.record);
    }
    return out;
}

Strings ScanRecords(std::string_view text) {
    Strings out;
    RecordScanner scanner(text);
    std::string_view record;
    while (scanner.Next(record)) {
        // Each view is copied into an owned string before the scanner moves on.
        out.emplace_back(record);
    }
    // Calling Next again after it has returned false must still give false.
    EXPECT_FALSE(scanner.Next(record)) << "a finished scanner stays finished";
    return out;
}

Strings ScanValues(std::string_view text, std::string_view name) {
    Strings out;
    FieldValueScanner scanner(text, name);
    std::string_view value;
    while (scanner.Next(value)) {
        out.emplace_back(value);
    }
    EXPECT_FALSE(scanner.Next(value));
    return out;
}

// ---- Primitives

TEST(CatalogueTextTest, FindText) {
    struct Case {
        std::string_view text, needle;
        std::size_t expected;
    };
    // "C" is not found, so matching is case-sensitive. An empty needle gives 0, and positions
    // count bytes: the two leading bytes of "\xD0\x9F!" put '!' at 3.
    const Case cases[] = {
        {"abcabc", "bc", 2}, {"abcabc", "abc", 1}, {"abc", "", 0},  {"", "a", 0},
        {"abc", "C", 0},     {"abc", "abcd", 0},   {"abc", "c", 3}, {"\xD0\x9F!", "!", 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindText(c.text, c.needle), c.expected) << c.text << " / " << c.needle;
    }
}

TEST(CatalogueTextTest, CopyTextClipsIndexAndCount) {
    struct Case {
        std::int64_t index, count;
        std::string_view expected;
    };
    // An index below 1 is moved to 1 with the count kept, so (-7, 2) gives "ab". A count past the
    // end is cut short. A count of 0 or less, or an index past the last byte, gives "".
    const Case cases[] = {
        {1, 3, "abc"}, {0, 5, "abcde"}, {-7, 2, "ab"}, {4, 100, "def"},  {6, 1, "f"},
        {7, 1, ""},    {3, 0, ""},      {3, -2, ""},   {1, 6, "abcdef"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CopyText("abcdef", c.index, c.count), c.expected) << c.index << "," << c.count;
    }
}

TEST(CatalogueTextTest, CutTextLeavesTextAloneOutsideIt) {
    struct Case {
        std::int64_t index, count;
        std::string_view expected;
    };
    // Unlike CopyText, an index below 1 or past the end leaves the text alone, so (0, 5) and (-1,
    // 2) change nothing. A count past the end cuts to the end, so (5, 99) leaves "abcd".
    const Case cases[] = {
        {1, 2, "cdef"}, {0, 5, "abcdef"}, {-1, 2, "abcdef"}, {7, 1, "abcdef"},
        {3, 2, "abef"}, {5, 99, "abcd"},  {2, 0, "abcdef"},  {6, 1, "abcde"},
    };
    for (const Case& c : cases) {
        std::string text = "abcdef";
        CutText(text, c.index, c.count);
        EXPECT_EQ(text, c.expected) << c.index << "," << c.count;
    }
}

TEST(CatalogueTextTest, InsertText) {
    struct Case {
        std::int64_t index;
        std::string_view expected;
    };
    // Index 0 and index 1 both insert at the front; an index past the length plus one appends.
    const Case cases[] = {{1, "XYabc"}, {0, "XYabc"}, {2, "aXYbc"}, {4, "abcXY"}, {9, "abcXY"}};
    for (const Case& c : cases) {
        std::string text = "abc";
        InsertText(text, "XY", c.index);
        EXPECT_EQ(text, c.expected) << c.index;
    }
}

// The vector search against the plain one: every needle length, every start, haystacks
// short and long, matches at the very end, and bytes above 127.
TEST(CatalogueTextTest, FindBytesAndContainsBytesAgreeWithPlainSearch) {
    // A fixed seed makes every failing case repeat from run to run.
    std::mt19937 random(99);
    // The alphabet holds tag characters plus two bytes above 127, so the needles are made of the
    // same bytes as the haystacks.
    const std::string alphabet = "<>/Rrecod\xD0\xFF";
    auto text = [&](std::size_t size) {
        std::string s(size, ' ');
        for (char& c : s) {
            c = alphabet[random() % alphabet.size()];
        }
        return s;
    };
    for (int round = 0; round < 3000; ++round) {
        const std::string haystack = text(random() % 200);
        std::string needle = text(1 + random() % 12);
        // Random needles over this alphabet mostly miss, so every other round copies the needle
        // out of the haystack. Half of those copies end exactly at its last byte.
        if (!haystack.empty() && round % 2 == 0) {
            // A needle taken from the haystack, often from its end.
            std::size_t at = round % 4 == 0
                                 ? haystack.size() - std::min(haystack.size(), needle.size())
                                 : random() % haystack.size();
            // Near the end of the haystack, substr returns fewer bytes than the drawn length.
            needle = haystack.substr(at, needle.size());
        }
        // The start runs one past the size so that a start beyond the end must give npos, as
        // std::string_view::find does.
        for (std::size_t from = 0; from <= haystack.size() + 1; ++from) {
            ASSERT_EQ(FindBytes(haystack, needle, from),
                      std::string_view(haystack).find(needle, from))
                << haystack << " / " << needle << " / " << from;
        }
        ASSERT_EQ(ContainsBytes(haystack, needle), haystack.find(needle) != std::string::npos)
            << haystack << " / " << needle;
    }
    // A 100000-byte haystack with the needle at its last possible place.
    const std::string big = std::string(100000, 'x') + "</Record>";
    EXPECT_EQ(FindBytes(big, "</Record>"), 100000u);
    EXPECT_EQ(FindBytes(big, "</Record>", 100001), std::string_view::npos);
    // An empty needle is found at the start position itself, matching std::string_view::find.
    EXPECT_EQ(FindBytes(big, "", 7), 7u);
    // The backward search finds a needle at the very front and at the very end.
    EXPECT_TRUE(ContainsBytes("</Record>" + std::string(100000, 'x'), "</Record>"));
    EXPECT_TRUE(ContainsBytes(big, "</Record>"));
    EXPECT_FALSE(ContainsBytes(big, "</Records>"));
    EXPECT_TRUE(ContainsBytes(big, ""));
}

// ---- Composite operations

TEST(CatalogueTextTest, SectionText) {
    struct Case {
        std::string_view source;
        std::string_view text;
        std::size_t position;
    };
    // Position is where the section's start tag begins. The text runs from that tag up to, but not
    // including, the end tag. An unclosed section gives empty text but still reports position 1,
    // and only the first of two sections is returned.
    const Case cases[] = {
        {"xx<Genres><Record/></Genres>", "<Genres><Record/>", 3},
        {"<Genres/>", "", 0},                                 // empty-element tag: absent
        {"<Countries>a</Countries>", "", 0},                  // other section
        {"</Genres>x<Genres>ab</Genres>", "<Genres>ab", 11},  // stray end tag before it
        {"<Genres>a</Genres><Genres>b</Genres>", "<Genres>a", 1},
        {"<Genres>unclosed", "", 1},
    };
    for (const Case& c : cases) {
        SectionResult r = SectionText(c.source, "Genres");
        EXPECT_EQ(r.text, c.text) << c.source;
        EXPECT_EQ(r.position, c.position) << c.source;
    }
}

TEST(CatalogueTextTest, TakeRecord) {
    struct Case {
        std::string text;
        std::string record;
        std::size_t position;
        std::string left;
    };
    // The taken record keeps both tags and is removed from the text. "<Record/>" is passed over,
    // so the match sits at 10. An unclosed record takes the rest of the text. In nested records
    // the first end tag closes the outer one, so the inner start tag stays inside.
    const Case cases[] = {
        {"a<Record><ID>1</ID></Record>b<Record>2</Record>", "<Record><ID>1</ID></Record>", 2,
         "ab<Record>2</Record>"},
        {"no records here", "", 0, "no records here"},
        {"<Record/><Record>x</Record>", "<Record>x</Record>", 10, "<Record/>"},
        {"</Record>a<Record>b</Record>c", "<Record>b</Record>", 11, "</Record>ac"},
        {"x<Record>open to the end", "<Record>open to the end", 2, "x"},
        {"<Record>a<Record>b</Record>", "<Record>a<Record>b</Record>", 1, ""},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        TakenRecord taken = TakeRecord(text);
        EXPECT_EQ(taken.record, c.record) << c.text;
        EXPECT_EQ(taken.position, c.position) << c.text;
        EXPECT_EQ(text, c.left) << c.text;
    }
}

TEST(CatalogueTextTest, FieldValue) {
    struct Case {
        std::string_view record, name, value;
    };
    // Values come back as stored, with references such as "&amp;" unresolved. An empty-element
    // tag, a missing field and an unclosed one all give "". The match is on the whole tag "<ID>",
    // so "<countryID>" is never taken, and the first of two elements wins.
    const Case cases[] = {
        {"<Record><ID>12</ID><name>A&amp;B</name></Record>", "name", "A&amp;B"},
        {"<Record><ID>12</ID><description/></Record>", "description", ""},
        {"<Record><ID>12</ID></Record>", "link", ""},
        {"<Record><ID></ID></Record>", "ID", ""},
        {"<Record><countryID>7</countryID><ID>3</ID></Record>", "ID", "3"},
        {"</ID><ID>5</ID>", "ID", "5"},  // end tag searched after the start tag
        {"<ID>5 unclosed", "ID", ""},
        {"<ID>1</ID><ID>2</ID>", "ID", "1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FieldValue(c.record, c.name), c.value) << c.record;
    }
}

TEST(CatalogueTextTest, HasValueTestsTheWholeElement) {
    // The whole element "<ID>12</ID>" must be present, so "1" and "2" fail, and matching is
    // case-sensitive. "<description/>" does not count as an empty value; "<link></link>" does.
    const std::string_view record = "<Record><ID>12</ID><status>True</status></Record>";
    EXPECT_TRUE(HasValue(record, "ID", "12"));
    EXPECT_FALSE(HasValue(record, "ID", "1"));
    EXPECT_FALSE(HasValue(record, "ID", "2"));
    EXPECT_FALSE(HasValue(record, "status", "true"));
    EXPECT_FALSE(HasValue("<description/>", "description", ""));
    EXPECT_TRUE(HasValue("<link></link>", "link", ""));
}

// ---- The loops

TEST(CatalogueTextTest, ScanningLoopMeetsRecordsInOrderAndEmptiesTheCopy) {
    // The section's start tag has no end tag, and the CRLF between records belongs to no record.
    const std::string section =
        "<Genres>\r\n<Record><ID>1</ID></Record>\r\n<Record><ID>2</ID></Record>\r\n"
        "<Record><ID>3</ID></Record>\r\n";
    const Strings expected = {"<Record><ID>1</ID></Record>", "<Record><ID>2</ID></Record>",
                              "<Record><ID>3</ID></Record>"};
    EXPECT_EQ(TakeRecordLoop(section), expected);  // also checks the copy has no "<Record>"
    EXPECT_EQ(ScanRecords(section), expected);
}

TEST(CatalogueTextTest, IdListLoopKeepsRepeats) {
    const std::string text =
        "<Record><languageID>3</languageID></Record><Record><languageID>3</languageID>"
        "</Record><Record><languageID/></Record><Record><languageID>10</languageID></Record>";
    // "<languageID/>" never matches the start tag "<languageID>", so it adds nothing, while the
    // repeated "3" is kept.
    EXPECT_EQ(ScanValues(text, "languageID"), (Strings{"3", "3", "10"}));
    EXPECT_EQ(NaiveFieldValues(text, "languageID"), (Strings{"3", "3", "10"}));
}

// Texts no DOM writes, with the pieces the loops give. Several only arise because a cut
// joins the text before an element with the text after it.
TEST(CatalogueTextTest, ScanningLoopOnMalformedText) {
    struct Case {
        std::string text;
        Strings records;
    };
    // Tracing the first join case: the first "<Record>" sits at 5, and cutting through its end tag
    // leaves "<Record>b</Record>" for the next search.
    const Case cases[] = {
        {"", {}},
        {"<Record/>", {}},
        {"</Record></Record><Record>a</Record>", {"<Record>a</Record>"}},
        {"<Record>a<Record>b</Record>c</Record>", {"<Record>a<Record>b</Record>"}},
        {"<Record>open", {"<Record>open"}},
        {"<Record>a</Record><Record>open", {"<Record>a</Record>", "<Record>open"}},
        // The first cut joins "<Rec" with "ord>": a record that the text never showed.
        {"<Rec<Record>a</Record>ord>b</Record>", {"<Record>a</Record>", "<Record>b</Record>"}},
        // Joins inside joins: each cut makes the next record out of what is left.
        {"<R<Rec<Record>1</Record>ord>2</Record>ecord>3</Record>",
         {"<Record>1</Record>", "<Record>2</Record>", "<Record>3</Record>"}},
        // A joined start tag without an end tag takes the rest.
        {"<Reco<Record></Record>rd>tail", {"<Record></Record>", "<Record>tail"}},
    };
    for (const Case& c : cases) {
        // All three ways of taking records must agree case by case.
        EXPECT_EQ(NaiveRecords(c.text), c.records) << c.text;
        EXPECT_EQ(TakeRecordLoop(c.text), c.records) << c.text;
        EXPECT_EQ(ScanRecords(c.text), c.records) << c.text;
    }
}

TEST(CatalogueTextTest, IdListLoopOnMalformedText) {
    struct Case {
        std::string text;
        Strings values;
    };
    // In "<ID><ID>x</ID>" the first start tag pairs with the only end tag, so the second start tag
    // ends up inside the value. "<ID/>" yields nothing.
    const Case cases[] = {
        {"</ID><ID>1</ID>", {"1"}},
        {"<ID>1</ID><ID>unclosed", {"1", ""}},
        {"<I<ID>1</ID>D>2</ID>", {"1", "2"}},
        {"<ID><ID>x</ID>", {"<ID>x"}},
        {"<ID/><ID></ID>", {""}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NaiveFieldValues(c.text, "ID"), c.values) << c.text;
        EXPECT_EQ(ScanValues(c.text, "ID"), c.values) << c.text;
    }
}

// Random texts of tag fragments, with tags split around records and fields so that cuts
// join pieces into new tags: these find the joins no table thinks of.
std::string RandomText(std::mt19937& random, int depth) {
    // Halves of tags such as "<Rec" and "ord>" are listed so that a cut can join them.
    static const std::string_view fragments[] = {"<Record>", "</Record>", "<Rec", "ord>", "<ID>",
                                                 "</ID>",    "<I",        "D>",   "x",    "\r\n"};
    static const std::string_view tags[] = {"<Record>", "</Record>", "<ID>", "</ID>"};
    auto roll = [&random](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
    };
    std::string text;
    // roll(5) draws from 0 to 4, so a text may be empty.
    for (std::size_t n = roll(5); n > 0; --n) {
        // Past depth 2 only flat fragments are added, which bounds the recursion. Elsewhere about
        // half the steps still take a fragment.
        if (depth > 2 || roll(4) < 2) {
            text.append(fragments[roll(std::size(fragments))]);
            continue;
        }
        std::string_view tag = tags[roll(std::size(tags))];
        // The split is from 1 to size - 1, so both halves of the tag are non-empty. The inner text
        // goes between them, and cutting an element out of it rejoins the tag.
        std::size_t split = 1 + roll(tag.size() - 1);
        std::string inner = RandomText(random, depth + 1);
        // A third of the inner texts get no wrapper; the others become a Record or an ID element,
        // whose cut makes the join.
        switch (roll(3)) {
            case 0:
                inner = "<Record>" + inner + "</Record>";
                break;
            case 1:
                inner = "<ID>" + inner + "</ID>";
                break;
            default:
                break;
        }
        text.append(tag.substr(0, split)).append(inner).append(tag.substr(split));
    }
    return text;
}

TEST(CatalogueTextTest, ScannersMatchTheLoopsOnRandomTexts) {
    std::mt19937 random(20240611);
    int joinedRecords = 0;  // records that only exist because of a cut
    int joinedValues = 0;
    for (int round = 0; round < 20000; ++round) {
        const std::string text = RandomText(random, 0);
        const Strings records = ScanRecords(text);
        ASSERT_EQ(records, NaiveRecords(text)) << text;
        const Strings values = ScanValues(text, "ID");
        ASSERT_EQ(values, NaiveFieldValues(text, "ID")) << text;
        // The field scanner is also run with "Record" as its name, so whole records pass through
        // the value path too.
        ASSERT_EQ(ScanValues(text, "Record"), NaiveFieldValues(text, "Record")) << text;
        for (const std::string& record : records) {
            // A record that is not a substring of the original text can only have been built by a
            // cut.
            joinedRecords += text.find(record) == std::string::npos ? 1 : 0;
        }
        for (const std::string& value : values) {
            joinedValues += text.find("<ID>" + value + "</ID>") == std::string::npos ? 1 : 0;
        }
    }
    // These thresholds prove the random texts really reach the join cases and do not pass only on
    // plain ones.
    EXPECT_GT(joinedRecords, 500);
    EXPECT_GT(joinedValues, 500);
}

// Long texts of many random pieces: the scanners keep only the last of many gaps, and a cut
// far into the text must still find what it joins.
TEST(CatalogueTextTest, ScannersMatchTheLoopsOnLongRandomTexts) {
    std::mt19937 random(7);
    int joinedRecords = 0;
    for (int round = 0; round < 300; ++round) {
        std::string text;
        for (int part = 0; part < 150; ++part) {
            text += RandomText(random, 0);
            // Between parts comes either a CRLF or a well-formed record, so long runs of gaps and
            // records alternate with the random fragments.
            text += random() % 2 == 0 ? "\r\n" : "<Record>x</Record>";
        }
        const Strings records = ScanRecords(text);
        // The naive loops are quadratic, which keeps this test at 300 rounds.
        ASSERT_EQ(records, NaiveRecords(text)) << text;
        ASSERT_EQ(ScanValues(text, "ID"), NaiveFieldValues(text, "ID")) << text;
        for (const std::string& record : records) {
            joinedRecords += text.find(record) == std::string::npos ? 1 : 0;
        }
    }
    EXPECT_GT(joinedRecords, 500);
}

TEST(CatalogueTextTest, ScannersMatchTheLoopsOnRealCatalogues) {
    const std::filesystem::path files[] = {test::SampleCatalogue(),
                                           test::SharedTestData() / "iptvorg-2k.xml"};
    for (const auto& file : files) {
        const std::string text = LoadTextFile(file);
        const Strings records = ScanRecords(text);
        // More than 100 records per file ensures the comparison covers real data and not an empty
        // scan.
        EXPECT_GT(records.size(), 100u) << file;
        EXPECT_EQ(records, NaiveRecords(text)) << file;
        for (const char* name : {"ID", "genreID"}) {
            EXPECT_EQ(ScanValues(text, name), NaiveFieldValues(text, name)) << file << name;
        }
    }
}

}  // namespace
}  // namespace pelnatro
