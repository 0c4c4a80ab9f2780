// Publishing catalogue versions into a store: what is stored, what is refused, and that a
// refused or concurrent publish never leaves a damaged store.

#include <gtest/gtest.h>

#include <set>

#include "ServiceTestSupport.h"

namespace pelnatro::test {
namespace {

// Every file of a folder with its bytes.
std::map<std::string, std::string> Snapshot(const std::filesystem::path& dir) {
    // Maps each regular file's path, relative to dir, to its bytes, including files in subfolders.
    // A missing folder gives an empty map, so two snapshots are equal only if no file was added,
    // removed or changed.
    std::map<std::string, std::string> files;
    if (!std::filesystem::exists(dir)) {
        return files;
    }
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
        if (e.is_regular_file()) {
            files[std::filesystem::relative(e.path(), dir).string()] = ReadFile(e.path());
        }
    }
    return files;
}

class PublishTest : public ::testing::Test {
protected:
    // Overwrites the same source.xml on every call, then publishes it into store().
    ProgramResult PublishText(const std::string& xml) {
        std::filesystem::path file = dir_ / "source.xml";
        WriteFile(file, xml);
        return Publish(store(), file);
    }
    std::filesystem::path store() const { return dir_ / "store"; }

    TempDir dir_;
};

TEST_F(PublishTest, StoresEachDocumentAsTheNextVersionInTheServicesForm) {
    TestCatalogue c = SmallCatalogue();
    ProgramResult first = PublishText(c.ToXml());
    ASSERT_EQ(first.exitCode, 0) << first.err;
    // The first publish says it started the store, then gives the version number, the store path
    // and the record count of each section.
    EXPECT_EQ(first.out, "first version of the store\npublished version 1 to " + store().string() +
                             ": 4 TvChannels, 4 ChannelToGenre, 2 Countries, 1 Languages, 2 "
                             "Genres\n");
    // current holds the newest version number followed by a newline.
    EXPECT_EQ(ReadFile(store() / "current"), "1\n");

    // A bare data root is accepted too.
    std::string xml = c.ToXml();
    // Cuts out the bare Data element. 7 is the length of "</Data>", so to points just past the
    // closing tag and the substring ends with it.
    std::size_t from = xml.find("<Data>");
    std::size_t to = xml.find("</Data>") + 7;
    ASSERT_EQ(PublishText(xml.substr(from, to - from)).exitCode, 0);
    EXPECT_EQ(ReadFile(store() / "current"), "2\n");

    for (const char* version : {"1", "2"}) {
        std::string stored = ReadFile(store() / "versions" / (std::string(version) + ".xml"));
        // Stored versions have no line breaks between elements.
        EXPECT_EQ(stored.find('\n'), std::string::npos) << "no white space between elements";
        XmlDocument doc = XmlDocument::Parse(stored, "stored");
        // Both sources are identical, yet 1.xml says 1 and 2.xml says 2, so the publish writes its
        // own version number into the Versions record.
        EXPECT_EQ(DataRoot(doc).FindChild("Versions").FirstChild().FindChild("ID").Text(), version);
        EXPECT_EQ(RecordSets(doc), RecordSets(XmlDocument::Parse(c.ToXml(), "source")));
        // The fourth channel shows the stored escaping: & becomes &amp; and the angle brackets
        // become &lt; and &gt;.
        EXPECT_EQ(Records(doc, "ADD", "TvChannels")[3],
                  "<Record><ID>4</ID><name>Four &amp; &lt;More&gt;</name><link>http://127.0.0.1/"
                  "media/4.mp4</link><description>About Four &amp; &lt;More&gt;</description>"
                  "<typeChannel>0</typeChannel><status>True</status><countryID>1</countryID>"
                  "<languageID>1</languageID></Record>");
    }
}

TEST_F(PublishTest, RefusesADocumentTheClientCouldNotUseAndLeavesTheStoreAlone) {
    ASSERT_EQ(PublishText(SmallCatalogue().ToXml()).exitCode, 0);
    // Every refused case below must leave exactly these files.
    const auto before = Snapshot(store());

    const std::string good = SmallCatalogue().ToXml();
    // Returns a copy of good with the first occurrence of what replaced.
    auto replace = [&](const std::string& what, const std::string& with) {
        std::string s = good;
        s.replace(s.find(what), what.size(), with);
        return s;
    };
    struct Case {
        const char* name;
        std::string xml;
        const char* says;
    };
    // In "no ADD", the second replace reuses the offset of </ADD> found in good. That offset still
    // holds because <ADD> and <Add> have the same length.
    const std::vector<Case> cases = {
        {"not XML", "hello", "not well-formed XML"},
        {"cut short", good.substr(0, good.size() / 2), "not well-formed XML"},
        {"no ADD", replace("<ADD>", "<Add>").replace(good.find("</ADD>"), 6, "</Add>"),
         "has no ADD group"},
        {"envelope without body", "<soap:Envelope xmlns:soap=\"x\"><soap:Head/></soap:Envelope>",
         "no Body"},
        {"not UTF-8", replace("Alpha", "Al\xe9pha"), "not UTF-8"},
        {"other encoding", replace("encoding=\"utf-8\"", "encoding=\"windows-1251\""),
         "windows-1251"},
        {"record without ID", replace("<Record><ID>2</ID><name>Two", "<Record><name>Two"),
         "has no ID"},
        {"empty ID", replace("<ID>2</ID><name>Two", "<ID></ID><name>Two"), "has no ID"},
        {"field holding elements", replace("<name>Two</name>", "<name><b>Two</b></name>"),
         "holds elements"},
        {"other element in a section",
         replace("<Record><ID>1</ID><name>Alpha</name></Record>",
                 "<Row><ID>1</ID><name>Alpha</name></Row>"),
         "not <Record>"},
        {"two status fields", replace("<status>False</status>", "<status>F</status><status/>"),
         "2 status fields"},
        {"section twice", replace("<Languages>", "<Languages></Languages><Languages>"), "twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramResult r = PublishText(c.xml);
        // A refusal exits 1, puts "publish failed" and the case's reason on stderr, and leaves
        // every store file byte for byte as before.
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find("publish failed"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(Snapshot(store()), before);
    }
    // A source file that does not exist is refused the same way.
    ProgramResult missing = Publish(store(), dir_ / "no-such.xml");
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(Snapshot(store()), before);
}

TEST_F(PublishTest, WarnsAboutDuplicateIdsAndIgnoredSections) {
    TestCatalogue c = SmallCatalogue();
    // A second ChannelToGenre record with ID 2 duplicates that ID. This draws a warning, not a
    // refusal.
    c.links().push_back(Link("2", "4", "2"));
    std::string xml = c.ToXml();
    // An unknown section inside ADD draws a warning and is left out of the stored version.
    xml.replace(xml.find("</ADD>"), 6, "<Extras><Record><ID>1</ID></Record></Extras></ADD>");
    ProgramResult r = PublishText(xml);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("warning: ADD/ChannelToGenre: 1 IDs belong to more than one record "
                         "(\"2\")"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("warning: ADD/Extras is not a catalogue section"), std::string::npos);
    EXPECT_EQ(ReadFile(store() / "versions/1.xml").find("Extras"), std::string::npos);
}

TEST_F(PublishTest, NeverReusesAVersionNumber) {
    ASSERT_EQ(PublishText(SmallCatalogue().ToXml()).exitCode, 0);
    // A version file written by a publish that stopped before naming it current.
    WriteFile(store() / "versions/2.xml", "left over");
    // The version-2 file already exists, so this publish must take 3 and leave that file
    // untouched.
    ASSERT_EQ(PublishText(SmallCatalogue().ToXml()).exitCode, 0);
    EXPECT_EQ(ReadFile(store() / "current"), "3\n");
    EXPECT_EQ(ReadFile(store() / "versions/2.xml"), "left over");
}

TEST_F(PublishTest, ConcurrentPublishersGetDistinctVersions) {
    // All six publishers start before any is waited for, each with --init on a store that does not
    // exist yet. They race to create it and to number their versions.
    constexpr int kPublishers = 6;
    std::vector<pid_t> pids;
    for (int i = 0; i < kPublishers; ++i) {
        TestCatalogue c = SmallCatalogue();
        // A distinct help name for each publisher shows which document ended up in which version.
        c.helpName = "publisher " + std::to_string(i);
        std::filesystem::path file = dir_ / ("source-" + std::to_string(i) + ".xml");
        WriteFile(file, c.ToXml());
        ChildOptions options;
        options.outFile = dir_ / ("out-" + std::to_string(i));
        options.errFile = dir_ / ("err-" + std::to_string(i));
        pids.push_back(StartChild(ServiceProgram(),
                                  {"publish", "--init", "--store", store().string(), file.string()},
                                  options));
    }
    for (pid_t pid : pids) {
        EXPECT_EQ(WaitForChild(pid), 0);
    }
    EXPECT_EQ(ReadFile(store() / "current"), std::to_string(kPublishers) + "\n");
    std::set<std::string> helpNames;
    for (int v = 1; v <= kPublishers; ++v) {
        XmlDocument doc =
            XmlDocument::LoadFile(store() / "versions" / (std::to_string(v) + ".xml"));
        EXPECT_EQ(DataRoot(doc).FindChild("Versions").FirstChild().FindChild("ID").Text(),
                  std::to_string(v));
        helpNames.insert(DataRoot(doc).FindChild("HelpLink").FirstChild().FindChild("name").Text());
    }
    // Six distinct help names across versions 1 to 6 mean no publish overwrote another.
    EXPECT_EQ(helpNames.size(), static_cast<std::size_t>(kPublishers));
    // Nothing but the versions, the pointer to the newest and the lock.
    EXPECT_EQ(Snapshot(store()).size(), static_cast<std::size_t>(kPublishers) + 2);
}

TEST_F(PublishTest, AStoreWhoseNewestVersionIsDamagedFaultsAndOlderOnesFallBackToEverything) {
    ASSERT_EQ(PublishText(SmallCatalogue().ToXml()).exitCode, 0);
    ASSERT_EQ(PublishText(SmallCatalogue().ToXml()).exitCode, 0);
    // Version 1 is damaged while version 2 stays current; the service starts only after the
    // damage.
    WriteFile(store() / "versions/1.xml", "<damaged");
    ServiceProcess service(store());
    // The older version is unreadable: the client gets the whole catalogue.
    XmlDocument reply = XmlDocument::Parse(AskCatalogue(service.port(), "1").body, "reply");
    EXPECT_EQ(Ids(reply, "ADD", "TvChannels").size(), 4u);

    // current now names version 7, which has no file, so a call for version 0 faults as
    // soap:Server.
    WriteFile(store() / "current", "7\n");
    HttpResponse r = AskCatalogue(service.port(), "0");
    EXPECT_EQ(r.status, 500);
    EXPECT_NE(r.body.find("<faultcode>soap:Server</faultcode>"), std::string::npos);
    EXPECT_NE(r.body.find("does not hold it"), std::string::npos) << r.body;
    EXPECT_EQ(service.Stop(), 0);
}

}  // namespace
}  // namespace pelnatro::test
