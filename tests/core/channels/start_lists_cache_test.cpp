// The first lists kept for the next start: read back they are what PrepareStartLists makes
// of the same text, on real catalogues and on a record only a cut makes; a record of another
// key, another text or cut short is refused.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "core/catalogue/CacheWriter.h"
#include "core/catalogue/TextFile.h"
#include "core/channels/StartListsCache.h"
#include "support/TestSupport.h"

namespace pelnatro {
namespace {

using namespace test;

// A TV channel whose record exists only once an earlier record is cut out of the text
// ("<Rec" and "ord>" meet), so its bytes are nowhere in the text.
const std::string kJoinedRecord =
    "<TvChannels><Record><ID>1</ID><name>Plain</name><typeChannel>0</typeChannel>"
    "<status>True</status><countryID>1</countryID><languageID>2</languageID></Record>"
    "<Rec<Record><ID>9</ID></Record>ord><ID>2</ID><name>Joined</name><typeChannel>0"
    "</typeChannel><status>True</status><countryID>1</countryID><languageID>2</languageID>"
    "</Record></TvChannels><Countries><Record><ID>1</ID><name>Land</name></Record></Countries>"
    "<Languages><Record><ID>2</ID><name>Lingo</name></Record></Languages>"
    "<HelpLink><Record><name>Help &amp; more</name><link>http://h/</link></Record></HelpLink>";

void ExpectSame(const StartLists& kept, const StartLists& made) {
    EXPECT_EQ(kept.kind, made.kind);
    EXPECT_EQ(kept.filters, made.filters);
    EXPECT_EQ(*kept.names, *made.names);
    EXPECT_EQ(kept.listedRecords->Text(), made.listedRecords->Text());
    EXPECT_EQ(kept.countries, made.countries);
    EXPECT_EQ(kept.genreCountry, made.genreCountry);
    EXPECT_EQ(kept.genres, made.genres);
    EXPECT_EQ(kept.languages, made.languages);
    EXPECT_EQ(kept.helpName, made.helpName);
    EXPECT_EQ(kept.helpLink, made.helpLink);
}

TEST(StartListsCache, ReadsBackWhatPrepareStartListsMade) {
    const LocaleCollator collator("de_DE.UTF-8");
    const std::vector<std::pair<const char*, std::string>> texts = {
        {"the sample catalogue", LoadTextFile(SampleCatalogue())},
        {"a real catalogue of 39,507 channels",
         LoadTextFile(SharedTestData() / "iptvorg-full.xml")},
        {"a record only a cut makes", kJoinedRecord},
        {"no catalogue at all", ""},
    };
    TempDir dir;
    for (const auto& [what, text] : texts) {
        SCOPED_TRACE(what);
        const StartLists made = PrepareStartLists(text, collator);
        StartListsRecord("key", text, made).Save(dir / "lists");
        // Read back over a text of its own, as the next start has it.
        const std::optional<StartLists> kept =
            LoadStartLists(dir / "lists", "key", std::string(text));
        ASSERT_TRUE(kept.has_value());
        ExpectSame(*kept, made);
    }
    const StartLists joined = PrepareStartLists(kJoinedRecord, collator);
    EXPECT_EQ(*joined.names, (std::vector<std::string>{"Joined", "Plain"}));
    EXPECT_EQ(joined.recordPieces.size(), 2u);
    EXPECT_EQ(joined.recordPieces[1].offset, TextPiece::kNotInText);
}

TEST(StartListsCache, RefusesAnotherKeyOrTextAndADamagedRecord) {
    const std::string text = LoadTextFile(SampleCatalogue());
    const StartLists made = PrepareStartLists(text, LocaleCollator(""));
    TempDir dir;
    const auto file = dir / "lists";
    StartListsRecord("key", text, made).Save(file);
    const std::string kept = ReadFile(file);

    EXPECT_FALSE(LoadStartLists(file, "other key", text).has_value());
    EXPECT_FALSE(LoadStartLists(file, "key", text + "\r\n").has_value());
    EXPECT_FALSE(LoadStartLists(dir / "missing", "key", text).has_value());
    for (std::size_t at = 0; at < kept.size(); at += at < 256 ? 1 : 97) {
        WriteFile(file, kept.substr(0, at));
        ASSERT_FALSE(LoadStartLists(file, "key", text).has_value()) << "cut at " << at;
        std::string changed = kept;
        changed[at] = static_cast<char>(changed[at] ^ 0x01);
        WriteFile(file, changed);
        ASSERT_FALSE(LoadStartLists(file, "key", text).has_value()) << "changed at " << at;
    }
    WriteFile(file, kept + '\0');
    EXPECT_FALSE(LoadStartLists(file, "key", text).has_value()) << "a byte too many";
    WriteFile(file, std::string(kCacheMagic) + "something else entirely");
    EXPECT_FALSE(LoadStartLists(file, "key", text).has_value()) << "garbage";
    // A whole record whose records reach past the text's end.
    StartLists past = made;
    past.recordPieces = {{text.size() - 3, 10}};
    StartListsRecord("key", text, past).Save(file);
    EXPECT_FALSE(LoadStartLists(file, "key", text).has_value()) << "a piece past the end";
}

TEST(StartListsCache, TheKeyNamesTheFileAndTheOrder) {
    FileIdentity file;
    file.exists = true;
    file.inode = 7;
    FileIdentity written = file;
    written.modified = 1;
    const LocaleCollator german("de_DE.UTF-8");
    EXPECT_EQ(StartListsKey(file, german), StartListsKey(file, LocaleCollator("de_DE.UTF-8")));
    EXPECT_NE(StartListsKey(file, german), StartListsKey(written, german));
    // Swedish sorts "ä" after "z"; German does not.
    EXPECT_NE(StartListsKey(file, german), StartListsKey(file, LocaleCollator("sv_SE.UTF-8")));
}

// A FIFO in the cache file's place counts as no kept lists, at once.
TEST(StartListsCache, AFifoIsNoRecord) {
    const std::string text = LoadTextFile(SampleCatalogue());
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "lists").c_str(), 0600), 0);
    EXPECT_FALSE(LoadStartLists(dir / "lists", "key", text).has_value());
    StartListsRecord("key", text, PrepareStartLists(text, LocaleCollator(""))).Save(dir / "lists");
    EXPECT_TRUE(LoadStartLists(dir / "lists", "key", text).has_value());
}

}  // namespace
}  // namespace pelnatro
