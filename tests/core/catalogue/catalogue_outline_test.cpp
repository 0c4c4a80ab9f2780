// The one-pass outline of a stored catalogue against the document reader, on hand-made
// texts that show each rule, on random damage to a catalogue, and on the real catalogues.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/catalogue/CatalogueOutline.h"
#include "core/catalogue/XmlDom.h"
#include "support/OutlineReference.h"
#include "support/TestSupport.h"
#include "support/UpdateFixtures.h"

namespace pelnatro {
namespace {

using namespace test;

// Saves a small catalogue through XmlDocument, so the text is exactly what saving writes; version
// becomes the Versions ID, and the &amp; in a name puts an escaped text in it.
std::string Catalogue(const std::string& version = "7") {
    return XmlDocument::Parse(ReplyDocument("<ADD><TvChannels>" + Channel("1", "One &amp; Two") +
                                            Channel("2", "Deux") +
                                            "</TvChannels><Countries/></ADD><DELETE/>"
                                            "<Versions><Record><ID>" +
                                            version +
                                            "</ID></Record></Versions><HelpLink><Record><name>"
                                            "Help</name></Record></HelpLink>"),
                              "catalogue")
        .Serialize();
}

// Replaces the first from in text by to.
std::string With(std::string text, const std::string& from, const std::string& to) {
    // The check flags a marker missing from the text, which would otherwise leave a case testing
    // the unchanged catalogue.
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// wellFormed and canonical are the verdict CheckOutline is expected to give the text; version is
// the Versions ID the outline is expected to report.
struct Case {
    const char* what;
    std::string text;
    bool wellFormed;
    bool canonical;
    const char* version;  // nullptr: not found
};

TEST(CatalogueOutline, FollowsTheReaderAndTheWriter) {
    const std::string stored = Catalogue();
    // In the second-Versions case the inserted group with ID 6 comes before the stored one, so the
    // outline reports 6. A version with blanks or a reference stays well formed and canonical, yet
    // no version is reported.
    const std::vector<Case> cases = {
        {"a catalogue as saving writes it", stored, true, true, "7"},
        {"blanks between elements are dropped by the reader",
         With(stored, "<Versions>", "\n<Versions>"), true, false, "7"},
        {"an empty element pair is written short",
         With(stored, "<Countries/>", "<Countries></Countries>"), true, false, "7"},
        {"'>' in text is written as a reference", With(stored, "Deux", "a>b"), true, false, "7"},
        {"\"&gt;\" in text stays", With(stored, "Deux", "a&gt;b"), true, true, "7"},
        {"\"&quot;\" in text is written as the sign", With(stored, "Deux", "&quot;"), true, false,
         "7"},
        {"an unknown reference is kept by the reader, escaped by the writer",
         With(stored, "Deux", "&nbsp;"), true, false, "7"},
        {"CR LF becomes LF", With(stored, "Deux", "a\r\nb"), true, false, "7"},
        {"'>' in an attribute stays", With(stored, "<Data>", "<Data a=\"x>y\">"), true, true, "7"},
        {"single quotes become double", With(stored, "<Data>", "<Data a='x'>"), true, false, "7"},
        {"blanks around '=' go", With(stored, "<Data>", "<Data a = \"x\">"), true, false, "7"},
        {"a blank before '/>' goes", With(stored, "<Countries/>", "<Countries />"), true, false,
         "7"},
        {"a blank in an end tag goes", With(stored, "</Data>", "</Data >"), true, false, "7"},
        {"a line break after the document goes", stored + "\n", true, false, "7"},
        {"a version with blanks is left to the reader", Catalogue(" 7"), true, true, nullptr},
        {"a version with a reference is left to the reader", Catalogue("7&amp;"), true, true,
         nullptr},
        {"a version that is a second text is left to the reader",
         With(stored, "<ID>7</ID>", "<ID>7<x/>8</ID>"), true, true, nullptr},
        {"no Versions group", With(stored, "<Versions>", "<Version>"), false, false, nullptr},
        {"the second Versions group does not count",
         With(stored, "<DELETE/>", "<DELETE/><Versions><Record><ID>6</ID></Record></Versions>"),
         true, true, "6"},
        {"a comment is left to the reader", With(stored, "<DELETE/>", "<!--x--><DELETE/>"), false,
         false, nullptr},
        {"CDATA is left to the reader", With(stored, "Deux", "<![CDATA[x]]>"), false, false,
         nullptr},
        {"a name beyond ASCII is left to the reader", With(stored, "<DELETE/>", "<D\xC3\xA9/>"),
         false, false, nullptr},
        {"a byte-order mark is left to the reader", "\xEF\xBB\xBF" + stored, false, false, nullptr},
        {"a tag closed by another name", With(stored, "</TvChannels>", "</TvChannel>"), false,
         false, nullptr},
        {"a tag closed by a longer name", With(stored, "</TvChannels>", "</TvChannelsX>"), false,
         false, nullptr},
        {"a long tag closed by a name that differs at its end",
         With(stored, "<DELETE/>", "<Abcdefghijklmnopq></Abcdefghijklmnopr>"), false, false,
         nullptr},
        {"a long tag closed by its name",
         With(stored, "<DELETE/>",
              "<Abcdefghijklmnopq>x"
              "</Abcdefghijklmnopq>"),
         true, true, "7"},
        {"the last end tag cut short", stored.substr(0, stored.size() - 3) + ">", false, false,
         nullptr},
        {"the last end tag without its '>'", stored.substr(0, stored.size() - 1), false, false,
         nullptr},
        {"a cut-off document", stored.substr(0, stored.size() / 2), false, false, nullptr},
        {"text after the document", stored + "x", false, false, nullptr},
        {"a second document element", stored + "<x/>", false, false, nullptr},
        {"an attribute without a blank before it", With(stored, "<Data>", "<Data a=\"1\"b=\"2\">"),
         false, false, nullptr},
        {"a declaration that the reader ends early",
         With(stored, "version=\"1.0\"", "version=\"1.?>0\""), false, false, nullptr},
        {"an empty text", "", false, false, nullptr},
    };
    // Each text is checked for any disagreement between the outline and the reader and writer,
    // then for the expected verdict, then for the version the outline reports.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const OutlineVerdict verdict = CheckOutline(c.text);
        EXPECT_EQ(verdict.disagreement, "");
        EXPECT_EQ(verdict.wellFormed, c.wellFormed);
        EXPECT_EQ(verdict.canonical, c.canonical);
        const CatalogueOutline outline = OutlineCatalogue(c.text);
        // value_or lets a missing version compare equal to a case whose version is nullptr.
        EXPECT_EQ(outline.versionId.value_or("(none)"), c.version ? c.version : "(none)");
    }
}

TEST(CatalogueOutline, NamesWhereVersionsAndHelpLinkStand) {
    const std::string stored = Catalogue();
    CatalogueOutline outline = OutlineCatalogue(stored);
    EXPECT_TRUE(outline.hasDataRoot);
    EXPECT_EQ(outline.versions, "<Versions><Record><ID>7</ID></Record></Versions>");
    // The outline holds views into the text, so equal data() pointers show childBeforeLast is the
    // Versions group and lastChild the HelpLink group; the text must outlive the outline.
    EXPECT_EQ(outline.childBeforeLast.data(), outline.versions.data());
    EXPECT_EQ(outline.lastChild.data(), outline.helpLink.data());
    EXPECT_EQ(outline.addSections, (std::vector<std::string_view>{"TvChannels", "Countries"}));

    // Text after HelpLink, or between the two, parts them from the end.
    const std::string parted = With(stored, "</Versions><HelpLink>", "</Versions>x<HelpLink>");
    outline = OutlineCatalogue(parted);
    // With x between them, no child before the last is named, yet HelpLink is still found as the
    // last child.
    EXPECT_TRUE(outline.childBeforeLast.empty());
    EXPECT_FALSE(outline.lastChild.empty());
    EXPECT_EQ(CheckOutline(parted).disagreement, "");
}

// Random damage to a catalogue: whatever the outline claims, the reader and the writer
// agree with. The counters show that every kind of verdict was reached.
TEST(CatalogueOutline, RandomDamageNeverMisleads) {
    // The alphabet holds markup signs, blanks and pieces of names and references, so random edits
    // often hit the syntax the outline reads; the fixed seed repeats the same 20000 texts.
    const std::string stored = Catalogue();
    const std::string alphabet = "<>/&;=\"' \r\n\tamp?!-xDIVersion:";
    std::mt19937 random(20261213);
    int unknown = 0;
    int wellFormed = 0;
    int canonical = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string text = stored;
        const int edits = 1 + static_cast<int>(random() % 3);
        for (int e = 0; e < edits; ++e) {
            // at may equal the size, for an insert at the end; erase and replace skip that
            // position.
            const std::size_t at = random() % (text.size() + 1);
            const char c = alphabet[random() % alphabet.size()];
            switch (random() % 3) {
                case 0:
                    text.insert(at, 1, c);
                    break;
                case 1:
                    if (at < text.size()) {
                        text.erase(at, 1);
                    }
                    break;
                default:
                    if (at < text.size()) {
                        text[at] = c;
                    }
            }
        }
        const OutlineVerdict verdict = CheckOutline(text);
        ASSERT_EQ(verdict.disagreement, "") << text;
        unknown += verdict.wellFormed ? 0 : 1;
        wellFormed += verdict.wellFormed && !verdict.canonical ? 1 : 0;
        canonical += verdict.canonical ? 1 : 0;
    }
    // The lower bounds make sure the edits reach texts that are not well formed, well formed but
    // not canonical, and canonical.
    EXPECT_GT(unknown, 1000);
    EXPECT_GT(wellFormed, 300);
    EXPECT_GT(canonical, 1000);
}

// The real catalogues as they come (blanks between records), and as saving writes them.
TEST(CatalogueOutline, RealCataloguesAsStoredAndAsSaved) {
    const std::vector<std::filesystem::path> files = {
        SharedTestData() / "iptvorg-2k.xml", SharedTestData() / "iptvorg-full.xml",
        SharedTestData() / "iptvorg-channels.xml", SourceDir() / "demo" / "DataTV.xml",
        SampleCatalogue()};
    for (const auto& file : files) {
        SCOPED_TRACE(file.string());
        const std::string text = ReadFile(file);
        // Both the text as stored and the text after a parse and save are checked, since the real
        // files hold blanks between records.
        const OutlineVerdict asStored = CheckOutline(text);
        EXPECT_EQ(asStored.disagreement, "");
        const std::string saved = XmlDocument::Parse(text, "real").Serialize();
        const OutlineVerdict asSaved = CheckOutline(saved);
        EXPECT_EQ(asSaved.disagreement, "");
        // A comment makes the text not well formed in the outline's verdict, as in the case list
        // above, so the sample gets only the disagreement checks.
        if (file != SampleCatalogue()) {  // the sample's edge cases include a comment
            EXPECT_TRUE(asStored.wellFormed);
            EXPECT_TRUE(asSaved.canonical);
            EXPECT_TRUE(asSaved.versionFound);
        }
    }
}

}  // namespace
}  // namespace pelnatro
