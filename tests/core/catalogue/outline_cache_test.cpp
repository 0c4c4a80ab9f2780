// The kept outline of a stored catalogue: read back equal for the very file it was made
// from, refused for any other file and for a cache file cut short or damaged.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/catalogue/OutlineCache.h"
#include "core/catalogue/TextFile.h"
#include "core/catalogue/XmlDom.h"
#include "support/TestSupport.h"
#include "support/UpdateFixtures.h"

namespace pelnatro {
namespace {

using namespace test;

// A fixed identity of an existing file. Each call returns equal values, so a save and a load under
// it match, and the refusal test changes one field at a time from this base.
FileIdentity SomeFile() {
    FileIdentity identity;
    identity.exists = true;
    identity.device = 2049;
    identity.inode = 123456;
    identity.size = 4096;
    identity.modified = 1765000000123456789ULL;
    identity.changed = 1765000000223456789ULL;
    return identity;
}

// Where a view stands in text: the outline's views are compared by place, not by bytes.
std::pair<std::ptrdiff_t, std::size_t> Place(std::string_view view, std::string_view text) {
    // Empty views all map to {-1, 0}, so two empty views compare equal wherever their data
    // pointers point. Other views map to their offset from the start of text and their length; a
    // view starting 10 bytes in with 5 bytes gives {10, 5}.
    return view.empty() ? std::pair<std::ptrdiff_t, std::size_t>{-1, 0}
                        : std::pair{view.data() - text.data(), view.size()};
}

// Compares every field of the two outlines. Views are compared by place, so a loaded outline
// passes only if its views point into the very text buffer given to LoadOutline.
void ExpectSame(const CatalogueOutline& kept, const CatalogueOutline& made, std::string_view text) {
    EXPECT_EQ(kept.wellFormed, made.wellFormed);
    EXPECT_EQ(kept.canonical, made.canonical);
    EXPECT_EQ(kept.hasDataRoot, made.hasDataRoot);
    EXPECT_EQ(kept.hasAdd, made.hasAdd);
    EXPECT_EQ(kept.versionId, made.versionId);
    EXPECT_EQ(Place(kept.versions, text), Place(made.versions, text));
    EXPECT_EQ(Place(kept.helpLink, text), Place(made.helpLink, text));
    EXPECT_EQ(Place(kept.lastChild, text), Place(made.lastChild, text));
    EXPECT_EQ(Place(kept.childBeforeLast, text), Place(made.childBeforeLast, text));
    // The sizes are asserted before the loop so that indexing kept.addSections never goes past its
    // end.
    ASSERT_EQ(kept.addSections.size(), made.addSections.size());
    for (std::size_t i = 0; i < made.addSections.size(); ++i) {
        EXPECT_EQ(Place(kept.addSections[i], text), Place(made.addSections[i], text));
    }
}

TEST(OutlineCache, ReadsBackWhatWasKeptForTheSameFile) {
    const std::string canonical =
        XmlDocument::Parse(ReplyDocument(HeadGroups("7", "4", "8", "", "Help") +
                                         "<ADD><TvChannels>" + Channel("1", "One") +
                                         "</TvChannels><Countries/><Genres/></ADD><DELETE/>"),
                           "catalogue")
            .Serialize();
    // A half-cut catalogue and an empty text are included, so outlines of ill-formed input must
    // also be kept and read back.
    const std::vector<std::pair<const char*, std::string>> texts = {
        {"a catalogue as saving writes it", canonical},
        {"a real catalogue", LoadTextFile(SharedTestData() / "iptvorg-2k.xml")},
        {"a damaged one", canonical.substr(0, canonical.size() / 2)},
        {"an empty one", ""},
    };
    TempDir dir;
    for (const auto& [what, text] : texts) {
        SCOPED_TRACE(what);
        const CatalogueOutline made = OutlineCatalogue(text);
        // Saving and loading use the same identity and the same text; of all the cases in these
        // tests, this pairing is the one expected to load.
        SaveOutline(dir / "outline", SomeFile(), text, made);
        const std::optional<CatalogueOutline> kept = LoadOutline(dir / "outline", SomeFile(), text);
        ASSERT_TRUE(kept.has_value());
        ExpectSame(*kept, made, text);
    }
}

TEST(OutlineCache, RefusesAnotherFileAndADamagedRecord) {
    const std::string text = LoadTextFile(SharedTestData() / "iptvorg-2k.xml");
    TempDir dir;
    const auto file = dir / "outline";
    SaveOutline(file, SomeFile(), text, OutlineCatalogue(text));
    const std::string kept = ReadFile(file);

    std::vector<std::pair<const char*, FileIdentity>> others;
    // Pointers to members: each pass raises one field of SomeFile by one and keeps the rest, so a
    // change in any single field must be enough to refuse.
    for (auto change : {&FileIdentity::device, &FileIdentity::inode, &FileIdentity::size,
                        &FileIdentity::modified, &FileIdentity::changed}) {
        FileIdentity other = SomeFile();
        ++(other.*change);
        others.emplace_back("one field of the identity differs", other);
    }
    // A default identity, with exists left false, stands for a file that is not there.
    others.emplace_back("no file", FileIdentity());
    for (const auto& [what, other] : others) {
        EXPECT_FALSE(LoadOutline(file, other, text).has_value()) << what;
    }
    // The identity matches, but the text starts one byte later, so the stored views no longer fit
    // it.
    EXPECT_FALSE(LoadOutline(file, SomeFile(), text.substr(1)).has_value()) << "another text";
    EXPECT_FALSE(LoadOutline(dir / "missing", SomeFile(), text).has_value());

    // Cut at every length, or any one byte changed.
    for (std::size_t length = 0; length < kept.size(); ++length) {
        WriteFile(file, kept.substr(0, length));
        ASSERT_FALSE(LoadOutline(file, SomeFile(), text).has_value()) << "cut at " << length;
        std::string changed = kept;
        changed[length] = static_cast<char>(changed[length] ^ 0x10);
        WriteFile(file, changed);
        ASSERT_FALSE(LoadOutline(file, SomeFile(), text).has_value()) << "changed at " << length;
    }
    // The whole record followed by one extra byte must also be refused.
    WriteFile(file, kept + "x");
    EXPECT_FALSE(LoadOutline(file, SomeFile(), text).has_value()) << "a byte too many";

    // A whole record whose view reaches past the text's end.
    const std::string longer = text + "<Versions/>";
    const std::string_view shorter = std::string_view(longer).substr(0, text.size());
    CatalogueOutline past = OutlineCatalogue(text);
    past.versions = std::string_view(longer).substr(text.size());
    SaveOutline(file, SomeFile(), shorter, past);
    EXPECT_FALSE(LoadOutline(file, SomeFile(), shorter).has_value()) << "a view past the end";
}

// Anything but a regular file in the cache file's place (a FIFO would be waited on for ever,
// a device read without end) counts as no outline, at once; saving replaces it.
TEST(OutlineCache, AnythingButARegularFileIsNoOutline) {
    const std::string text = LoadTextFile(SharedTestData() / "iptvorg-2k.xml");
    const CatalogueOutline made = OutlineCatalogue(text);
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", dir / "device");
    std::filesystem::create_directory(dir / "folder");
    // A FIFO, a link to /dev/zero and a folder each read as no outline, and none of them blocks
    // the test.
    for (const char* name : {"fifo", "device", "folder"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(LoadOutline(dir / name, SomeFile(), text).has_value());
    }
    // Saving over the FIFO and the device link replaces them with a record that then loads; the
    // folder is left out of this loop.
    for (const char* name : {"fifo", "device"}) {
        SaveOutline(dir / name, SomeFile(), text, made);
        EXPECT_TRUE(LoadOutline(dir / name, SomeFile(), text).has_value()) << name;
    }
}

}  // namespace
}  // namespace pelnatro
