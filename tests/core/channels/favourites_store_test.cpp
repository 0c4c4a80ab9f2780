/*
 * Tests FavouritesStore against one file in a fresh temporary folder. The store reads that file
 * only when it is constructed and then keeps the favourites text in memory. A successful
 * AddToFavourites, any DeleteFromFavourites and DeleteAll write the whole file again from that
 * text. Records are copied out of a catalogue text such as kListed by exact name, and the newest
 * one goes in front. Text read back from a file has CR LF line ends. A failed read at construction
 * or a failed write after a change throws FileError, and by then the in-memory text has already
 * changed.
 */
#include "core/channels/FavouritesStore.h"

#include <gtest/gtest.h>

#include "core/catalogue/TextFile.h"
#include "support/TestSupport.h"

namespace pelnatro {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// The name holds the entity as written (&amp;), and lookups pass it in that escaped form, so names
// are compared as raw record text and not as decoded XML.
const std::string kAtt =
    "<Record><ID>1</ID><name>AT&amp;T News</name><link>http://127.0.0.1/1</link></Record>";
const std::string kFirst =  // the first of two records named alike
    "<Record><ID>2</ID><name>Первый</name><link>http://127.0.0.1/2</link></Record>";
const std::string kFirstAgain =
    "<Record><ID>3</ID><name>Первый</name><link>http://127.0.0.1/3</link></Record>";
const std::string kLatin1 =  // bytes that are not UTF-8 stay as they are
    "<Record><ID>4</ID><name>Caf\xe9</name><link>http://127.0.0.1/4</link></Record>";
// The order matters: kFirst comes before kFirstAgain, so an add of their shared name copies the
// record with ID 2.
const std::string kListed = kAtt + kFirst + kFirstAgain + kLatin1;

class FavouritesStoreTest : public ::testing::Test {
protected:
    TempDir dir;
    // Members are initialised in declaration order, so dir exists before file is built from it.
    // Each test gets its own TempDir, so files never carry over between tests.
    std::filesystem::path file = dir / "favourites.xml";
};

TEST_F(FavouritesStoreTest, AMissingFileIsAnEmptyStoreAndIsNotCreated) {
    FavouritesStore store(file);
    // Opening a missing file gives empty text and no names, and constructing the store does not
    // create the file.
    EXPECT_EQ(store.Text(), "");
    EXPECT_TRUE(store.Names().empty());
    EXPECT_FALSE(std::filesystem::exists(file));
}

// Whether a start has to be able to show a web page: only a web-page favourite (kind 2),
// wherever it stands, and the same test playback makes on a record.
TEST_F(FavouritesStoreTest, HoldsWebPageOnlyForAWebPageFavourite) {
    // The expected value is true only when some record has typeChannel 2. That holds whether or
    // not it is the first record and whether or not it has a link or a trailing line end. Records
    // with kinds 0 and 1, or with no kind, give false.
    const struct {
        std::string text;
        bool webPage;
    } cases[] = {
        {"", false},
        {kAtt + "\r\n" + kFirst + "\r\n", false},
        {"<Record><ID>7</ID><name>TV</name><typeChannel>0</typeChannel></Record>\r\n"
         "<Record><ID>8</ID><name>Radio</name><typeChannel>1</typeChannel></Record>\r\n",
         false},
        {kAtt + "\r\n<Record><ID>9</ID><name>Guide</name><typeChannel>2</typeChannel>"
                "<link>http://127.0.0.1/guide.html</link></Record>\r\n",
         true},
        {"<Record><ID>9</ID><name>Guide</name><typeChannel>2</typeChannel></Record>", true},
    };
    for (const auto& c : cases) {
        // Each case overwrites the same file and builds a new store, so every check reads that
        // case's text.
        WriteFile(file, c.text);
        EXPECT_EQ(FavouritesStore(file).HoldsWebPage(), c.webPage) << c.text;
    }
    std::filesystem::remove(file);
    // With the file removed, the store is empty again, so there is no web page.
    EXPECT_FALSE(FavouritesStore(file).HoldsWebPage());
}

TEST_F(FavouritesStoreTest, AddsNewestFirstAndWritesCrLfLines) {
    FavouritesStore store(file);
    // The first add writes a file of one record plus a closing CR LF.
    EXPECT_EQ(store.AddToFavourites("AT&amp;T News", kListed), FavouritesStore::AddResult::Added);
    EXPECT_EQ(ReadFile(file), kAtt + "\r\n");

    EXPECT_EQ(store.AddToFavourites("Первый", kListed), FavouritesStore::AddResult::Added);
    // In memory, added records are joined with nothing between them, newest first, and have no
    // trailing line end. Only the file gets the one closing CR LF.
    EXPECT_EQ(store.Text(), kFirst + kAtt);
    EXPECT_EQ(ReadFile(file), kFirst + kAtt + "\r\n");

    EXPECT_EQ(store.AddToFavourites("Caf\xe9", kListed), FavouritesStore::AddResult::Added);
    EXPECT_EQ(ReadFile(file), kLatin1 + kFirst + kAtt + "\r\n");
    // Names come back in text order. The byte that is not UTF-8 is kept unchanged both in the file
    // and in the name.
    EXPECT_EQ(store.Names(), (std::vector<std::string>{"Caf\xe9", "Первый", "AT&amp;T News"}));
}

TEST_F(FavouritesStoreTest, AddingTwiceOrAnUnlistedNameChangesNothing) {
    FavouritesStore store(file);
    // An unknown name returns NotListed and writes nothing, so no file appears.
    EXPECT_EQ(store.AddToFavourites("Nowhere", kListed), FavouritesStore::AddResult::NotListed);
    EXPECT_FALSE(std::filesystem::exists(file));
    // "AT&amp;T" alone is a prefix of a listed name, not a name.
    EXPECT_EQ(store.AddToFavourites("AT&amp;T", kListed), FavouritesStore::AddResult::NotListed);

    // ASSERT is used because the AlreadyThere check below only means something once this add has
    // succeeded.
    ASSERT_EQ(store.AddToFavourites("Первый", kListed), FavouritesStore::AddResult::Added);
    WriteFile(file, "marker");  // a second add must not write
    EXPECT_EQ(store.AddToFavourites("Первый", kListed), FavouritesStore::AddResult::AlreadyThere);
    EXPECT_EQ(ReadFile(file), "marker");
    EXPECT_EQ(store.Text(), kFirst);  // the first of the two listed records
}

TEST_F(FavouritesStoreTest, TextReadBackEndsWithCrLfAndNewRecordsGoBeforeIt) {
    // A file written elsewhere: LF and CR line ends, a record over several lines.
    WriteFile(file,
              "<Record><ID>8</ID>\n<name>Old One</name></Record>\r<Record><ID>9</ID>"
              "<name>Old Two</name></Record>");
    // The constructor turns lone LF and lone CR into CR LF and ends the text with CR LF. The
    // expected text old shows this for both records.
    FavouritesStore store(file);
    const std::string old =
        "<Record><ID>8</ID>\r\n<name>Old One</name></Record>\r\n"
        "<Record><ID>9</ID><name>Old Two</name></Record>\r\n";
    EXPECT_EQ(store.Text(), old);
    EXPECT_EQ(store.Names(), (std::vector<std::string>{"Old One", "Old Two"}));

    // The new record is put before the text that was read. The text already ends in CR LF, so the
    // file gets no second one and the file equals Text().
    store.AddToFavourites("AT&amp;T News", kListed);
    EXPECT_EQ(store.Text(), kAtt + old);
    EXPECT_EQ(ReadFile(file), kAtt + old);
    // A new store reading the written file sees the same text, so a write followed by a read
    // changes nothing.
    EXPECT_EQ(FavouritesStore(file).Text(), kAtt + old);
}

TEST_F(FavouritesStoreTest, DeletesTheFirstRecordOfThatNameAndAlwaysSaves) {
    // kFirst and kAtt share the first line, and kFirstAgain is alone on the second.
    WriteFile(file, kFirst + kAtt + "\r\n" + kFirstAgain + "\r\n");
    FavouritesStore store(file);
    EXPECT_TRUE(store.DeleteFromFavourites("Первый"));
    // Only the first record with that name is cut out, and the rest of its line stays.
    EXPECT_EQ(ReadFile(file), kAtt + "\r\n" + kFirstAgain + "\r\n");
    EXPECT_TRUE(store.DeleteFromFavourites("Первый"));
    EXPECT_EQ(ReadFile(file), kAtt + "\r\n\r\n");  // the emptied line stays a line

    WriteFile(file, "marker");
    // An unknown name returns false but still writes. The marker is replaced by the current text.
    EXPECT_FALSE(store.DeleteFromFavourites("Nowhere"));
    EXPECT_EQ(ReadFile(file), kAtt + "\r\n\r\n");
}

TEST_F(FavouritesStoreTest, DeleteAllLeavesAnEmptyFile) {
    WriteFile(file, kAtt + "\r\n");
    FavouritesStore store(file);
    // DeleteAll empties the text and writes an empty file rather than removing it.
    store.DeleteAll();
    EXPECT_EQ(store.Text(), "");
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(ReadFile(file), "");
    EXPECT_EQ(FavouritesStore(file).Text(), "");
}

TEST_F(FavouritesStoreTest, AFailedWriteThrowsAndKeepsTheTextInMemory) {
    WriteFile(dir / "plain", "not a folder");
    // The parent of this path is a regular file, so every write fails.
    FavouritesStore store(dir / "plain" / "favourites.xml");
    EXPECT_THROW(store.AddToFavourites("AT&amp;T News", kListed), FileError);
    // The record was added in memory before the write failed, and it stays there.
    EXPECT_EQ(store.Text(), kAtt);
    EXPECT_THROW(store.DeleteAll(), FileError);
    // Likewise, the text is already empty when the DeleteAll write throws.
    EXPECT_EQ(store.Text(), "");
}

TEST_F(FavouritesStoreTest, AnUnreadableFileThrows) {
    // A directory in the file's place cannot be read, so construction itself throws.
    std::filesystem::create_directory(file);
    EXPECT_THROW(FavouritesStore store(file), FileError);
}

}  // namespace
}  // namespace pelnatro
