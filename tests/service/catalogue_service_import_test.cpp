// Importing playlists into catalogues, and the operator mistakes publish and serve catch:
// a mistyped store, a partial catalogue, names the client cannot tell apart, a port in use.

#include <gtest/gtest.h>

#include <set>

#include "ServiceTestSupport.h"
#include "core/channels/Collation.h"

namespace pelnatro::test {
namespace {

// (ID, name) of every record of an ADD section, in document order.
std::vector<std::pair<std::string, std::string>> Named(const XmlDocument& doc,
                                                       std::string_view section) {
    // A missing section yields an empty list, because the loop then starts from a null node.
    std::vector<std::pair<std::string, std::string>> out;
    XmlNode s = DataRoot(doc).FindChild("ADD").FindChild(section);
    for (XmlNode r = s.IsNull() ? XmlNode() : s.FirstChild(); !r.IsNull(); r = r.NextSibling()) {
        out.emplace_back(r.FindChild("ID").Text(), r.FindChild("name").Text());
    }
    return out;
}

// Returns the ID of the first record whose name matches exactly, or an empty string when none
// does.
std::string IdOfName(const XmlDocument& doc, std::string_view section, std::string_view name) {
    for (const auto& [id, n] : Named(doc, section)) {
        if (n == name) {
            return id;
        }
    }
    return "";
}

// Runs the service program with the given arguments and no extra child options.
ProgramResult Service(const std::vector<std::string>& args) {
    return RunProgram(ServiceProgram(), args);
}

TEST(PlaylistImportTest, ARealPlaylistBecomesACatalogueTheClientReads) {
    const std::filesystem::path playlist = SharedTestData() / "iptvorg-full.m3u";
    ProgramResult r = Service({"import", playlist.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The full playlist must import all 15106 entries with nothing skipped and no warning on
    // stderr.
    EXPECT_NE(r.err.find("15106 entries imported, 0 skipped"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("warning"), std::string::npos) << r.err;

    // Names in the stored form, as the client's text scanning compares them.
    EXPECT_NE(r.out.find("<name>A&amp;E</name>"), std::string::npos);
    // The import writes the catalogue to stdout, so it is parsed from there.
    XmlDocument doc = XmlDocument::Parse(r.out, "import");
    EXPECT_EQ(Ids(doc, "ADD", "TvChannels").size(), 15106u);

    // The three tables read alphabetically in document order, each name once.
    const LocaleCollator collator("");
    // Duplicates are caught by set insertion. Order is checked only between neighbours, where a
    // Compare result of zero or less means not descending.
    for (std::string_view section : {"Countries", "Languages", "Genres"}) {
        auto rows = Named(doc, section);
        ASSERT_FALSE(rows.empty()) << section;
        std::set<std::string> names;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_TRUE(names.insert(rows[i].second).second) << section << ": " << rows[i].second;
            if (i > 0) {
                EXPECT_LE(collator.Compare(rows[i - 1].second, rows[i].second), 0)
                    << section << ": " << rows[i - 1].second << " before " << rows[i].second;
            }
        }
    }

    // One entry seen whole: "1001 Noites (720p)", Brazil, Portuguese, Shop.
    XmlNode channels = DataRoot(doc).FindChild("ADD").FindChild("TvChannels");
    // The first channel in document order is the entry named in the comment above.
    XmlNode first = channels.FirstChild();
    EXPECT_EQ(first.FindChild("name").Text(), "1001 Noites");
    // The "(720p)" suffix is taken out of the name and turned into the description "Quality:
    // 720p.".
    EXPECT_EQ(first.FindChild("description").Text(), "Quality: 720p.");
    EXPECT_EQ(first.FindChild("typeChannel").Text(), "0");
    EXPECT_EQ(first.FindChild("status").Text(), "True");
    // Country, language and genre are referenced by the IDs of their table records, not by name.
    EXPECT_EQ(first.FindChild("countryID").Text(), IdOfName(doc, "Countries", "Brazil"));
    EXPECT_EQ(first.FindChild("languageID").Text(), IdOfName(doc, "Languages", "Portuguese"));
    // The first ChannelToGenre link belongs to the first channel.
    XmlNode link = DataRoot(doc).FindChild("ADD").FindChild("ChannelToGenre").FirstChild();
    EXPECT_EQ(link.FindChild("channelID").Text(), first.FindChild("ID").Text());
    EXPECT_EQ(link.FindChild("genreID").Text(), IdOfName(doc, "Genres", "Shop"));

    // radio="true" entries and audio-only links are radio stations.
    std::size_t radio = 0;
    // The loop starts at the first channel and walks every sibling, so it counts all channels
    // whose typeChannel is "1".
    for (XmlNode c = first; !c.IsNull(); c = c.NextSibling()) {
        radio += c.FindChild("typeChannel").Text() == "1" ? 1 : 0;
    }
    EXPECT_GE(radio, 3u);
}

TEST(PlaylistImportTest, TheNextEditionOfAPlaylistGivesClientsASmallChangeReply) {
    TempDir dir;
    const std::string one =
        "#EXTINF:-1 tvg-name=\"One\" tvg-country=\"Spain\" tvg-language=\"Spanish\" "
        "group-title=\"News\",One (720p)\nhttp://127.0.0.1/one.m3u8\n";
    // Two has no link line of its own. Each edition appends a different URL, so the same channel
    // differs only in its link. Its "&" tests escaping, and "Music;News" gives it two genres.
    const std::string two =
        "#EXTINF:-1 tvg-name=\"Two & Co\" tvg-country=\"France\" tvg-language=\"French\" "
        "group-title=\"Music;News\",Two & Co\n";
    const std::string three =
        "#EXTINF:-1 tvg-name=\"Three\" tvg-country=\"Spain\" tvg-language=\"Spanish\" "
        "group-title=\"Kids\",Three\nhttp://127.0.0.1/three.m3u8\n";
    const std::string four =
        "#EXTINF:-1 tvg-name=\"Four\" tvg-country=\"Andorra\" tvg-language=\"Catalan\" "
        "group-title=\"News\",Four\nhttp://127.0.0.1/four.m3u8\n";
    // Five's link is an .mp3 file, and it appears only in edition 2.
    const std::string five =
        "#EXTINF:-1 tvg-name=\"Five\" tvg-country=\"Italy\" tvg-language=\"Italian\" "
        "group-title=\"Sport\",Five\nhttp://127.0.0.1/five.mp3\n";
    // Edition 2: Two's link moved, Three gone, Five new, the order changed.
    WriteFile(dir / "edition-1.m3u", "#EXTM3U\n" + one + two + "http://127.0.0.1/two.m3u8\n" +
                                         three + four + "#EXTINF:-1,Local\n/tmp/x.mp4\n");
    // Edition 2 holds Four, Five, One and Two in a new order. Three and the local entry are
    // absent.
    WriteFile(dir / "edition-2.m3u",
              "#EXTM3U\n" + four + five + one + two + "http://127.0.0.1/two-hd.m3u8\n");
    const std::string store = (dir / "store").string();

    // The first import creates the store with --init and publishes version 1.
    ProgramResult first = Service(
        {"import", (dir / "edition-1.m3u").string(), "--store", store, "--publish", "--init"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_NE(first.err.find("edition-1.m3u:10: skipped: the link \"/tmp/x.mp4\" is not a "
                             "network stream"),
              std::string::npos)
        << first.err;
    ProgramResult second =
        Service({"import", (dir / "edition-2.m3u").string(), "--store", store, "--publish"});
    ASSERT_EQ(second.exitCode, 0) << second.err;
    // Version 1 holds 4 channels: One, Two, Three and Four. Against it, Five is added, Two is
    // changed by its link, and Three is removed.
    EXPECT_NE(second.out.find("changes against version 1: 1 channels added, 1 changed, 1 removed "
                              "(of 4)"),
              std::string::npos)
        << second.out;

    XmlDocument v1 = XmlDocument::LoadFile(dir / "store/versions/1.xml");
    XmlDocument v2 = XmlDocument::LoadFile(dir / "store/versions/2.xml");
    // Records that keep their name keep their ID across editions. Two keeps its ID although its
    // link changed, and so do the countries present in both editions.
    EXPECT_EQ(IdOfName(v2, "TvChannels", "Two & Co"), IdOfName(v1, "TvChannels", "Two & Co"));
    for (std::string_view country : {"Andorra", "France", "Spain"}) {
        EXPECT_EQ(IdOfName(v2, "Countries", country), IdOfName(v1, "Countries", country));
    }

    ServiceProcess service(dir / "store");
    // Asking with version "1" gets the change reply against edition 1 instead of the whole
    // catalogue.
    XmlDocument changes = XmlDocument::Parse(AskCatalogue(service.port(), "1").body, "changes");
    const std::string twoId = IdOfName(v2, "TvChannels", "Two & Co");
    const std::string fiveId = IdOfName(v2, "TvChannels", "Five");
    // A changed channel is sent again in ADD, so Two appears there beside Five. Both lists are
    // sorted before comparing, so the test does not depend on their order.
    std::vector<std::string> added = Ids(changes, "ADD", "TvChannels");
    std::sort(added.begin(), added.end());
    std::vector<std::string> expected{twoId, fiveId};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(added, expected);
    EXPECT_EQ(Ids(changes, "DELETE", "TvChannels"),
              std::vector<std::string>{IdOfName(v1, "TvChannels", "Three")});
    // Italy is the only new country. Andorra, France and Spain are all still used, so no country
    // is deleted. Kids was used only by Three and goes with it.
    EXPECT_EQ(Ids(changes, "ADD", "Countries"),
              std::vector<std::string>{IdOfName(v2, "Countries", "Italy")});
    EXPECT_TRUE(Ids(changes, "DELETE", "Countries").empty());
    EXPECT_EQ(Ids(changes, "DELETE", "Genres"),
              std::vector<std::string>{IdOfName(v1, "Genres", "Kids")});
    EXPECT_EQ(Ids(changes, "ADD", "ChannelToGenre").size(), 1u);     // Five's Sport
    EXPECT_EQ(Ids(changes, "DELETE", "ChannelToGenre").size(), 1u);  // Three's Kids

    // A client holding edition 1 reaches edition 2 through the change reply.
    MergeReply(v1, changes);
    // Applying the change reply to edition 1 must give exactly the record sets of edition 2.
    EXPECT_EQ(RecordSets(v1), RecordSets(v2));
    EXPECT_EQ(service.Stop(), 0);
}

class OperatorMistakeTest : public ::testing::Test {
protected:
    // Writes the catalogue as XML into the test directory and returns the file's path.
    std::filesystem::path Write(const std::string& name, const TestCatalogue& c) {
        WriteFile(dir_ / name, c.ToXml());
        return dir_ / name;
    }
    std::string store() const { return (dir_ / "store").string(); }

    TempDir dir_;
};

TEST_F(OperatorMistakeTest, CreatingAStoreTakesInit) {
    const std::filesystem::path file = Write("c.xml", SmallCatalogue());
    // Without --init, publishing to a path that is not yet a store is refused. The error points to
    // --init, and nothing is created.
    ProgramResult mistyped = Service({"publish", "--store", store(), file.string()});
    EXPECT_EQ(mistyped.exitCode, 1);
    EXPECT_NE(mistyped.err.find("is not a catalogue store"), std::string::npos) << mistyped.err;
    EXPECT_NE(mistyped.err.find("--init"), std::string::npos) << mistyped.err;
    EXPECT_FALSE(std::filesystem::exists(store()));

    ProgramResult created = Service({"publish", "--init", "--store", store(), file.string()});
    ASSERT_EQ(created.exitCode, 0) << created.err;
    ProgramResult next = Service({"publish", "--store", store(), file.string()});
    EXPECT_EQ(next.exitCode, 0) << next.err;
    // Two successful publishes leave "2" in current, so versions are numbered from 1.
    EXPECT_EQ(ReadFile(dir_ / "store/current"), "2\n");
}

TEST_F(OperatorMistakeTest, APartialCatalogueIsRefusedUnlessForced) {
    TestCatalogue full = SmallCatalogue();
    ASSERT_EQ(Publish(store(), Write("full.xml", full)).exitCode, 0);

    // keeping(n) keeps the first n channels and adds channel 9 "Nine". Against four channels it
    // therefore always shows 1 added and 4−n removed.
    auto keeping = [&](std::size_t kept) {
        TestCatalogue partial = full;
        partial.channels().resize(kept);
        partial.channels().push_back(Channel("9", "Nine"));
        return Write("partial.xml", partial);
    };
    // Four channels: removing two of them is half, and allowed.
    ProgramResult half = Publish(store(), keeping(2));
    EXPECT_EQ(half.exitCode, 0) << half.err;
    EXPECT_NE(half.out.find("changes against version 1: 1 channels added, 0 changed, 2 removed "
                            "(of 4)"),
              std::string::npos)
        << half.out;
    // Republishing the full catalogue makes version 3 with four channels again, so the next check
    // compares against version 3: 1 full, 2 half, 3 full.
    ASSERT_EQ(Publish(store(), Write("full.xml", full)).exitCode, 0);

    // Removing three of four reads like a list of additions: refused, the store unchanged.
    ProgramResult most = Publish(store(), keeping(1));
    EXPECT_EQ(most.exitCode, 1);
    EXPECT_NE(most.err.find("removes 3 of the 4 channels of version 3"), std::string::npos)
        << most.err;
    EXPECT_NE(most.err.find("--force"), std::string::npos) << most.err;
    EXPECT_EQ(ReadFile(dir_ / "store/current"), "3\n");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "store/versions/4.xml"));

    // With --force the same input is accepted as version 4.
    ProgramResult forced = Publish(store(), keeping(1), {"--force"});
    EXPECT_EQ(forced.exitCode, 0) << forced.err;
    EXPECT_NE(forced.out.find("1 channels added, 0 changed, 3 removed (of 4)"), std::string::npos)
        << forced.out;
    EXPECT_EQ(ReadFile(dir_ / "store/current"), "4\n");
}

TEST_F(OperatorMistakeTest, NamesTheClientCannotTellApartAreReported) {
    TestCatalogue c = SmallCatalogue();
    // A country with ID 3 named "Alpha" is added. The expected warning names "Alpha" as belonging
    // to more than one record.
    c.countries().push_back(TestRecord{{{"ID", "3"}, {"name", "Alpha"}}});
    ProgramResult r = Publish(store(), Write("c.xml", c));
    // Duplicate names give a warning only: the publish still exits with 0.
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("warning: ADD/Countries: 1 names belong to more than one record "
                         "(\"Alpha\")"),
              std::string::npos)
        << r.err;
    // Only the table that holds the duplicate is reported.
    EXPECT_EQ(r.err.find("ADD/Genres"), std::string::npos) << r.err;
}

TEST_F(OperatorMistakeTest, ASecondServiceOnAPortInUseFails) {
    ASSERT_EQ(Publish(store(), Write("c.xml", SmallCatalogue())).exitCode, 0);
    ServiceProcess first(store());
    // The second service is pointed at the port the first already holds. The first service must
    // keep answering afterwards.
    ProgramResult second =
        Service({"serve", "--store", store(), "--port", std::to_string(first.port())});
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_NE(second.err.find("the port is in use"), std::string::npos) << second.err;
    EXPECT_EQ(AskCatalogue(first.port(), "0").status, 200);
    EXPECT_EQ(first.Stop(), 0);
}

}  // namespace
}  // namespace pelnatro::test
