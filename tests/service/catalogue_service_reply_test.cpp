// What the catalogue service answers: the whole catalogue, the changes since a version, or
// none; and that a client merging the changes reaches the newest catalogue.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <random>
#include <set>
#include <thread>

#include "ServiceTestSupport.h"

namespace pelnatro::test {
namespace {

// A store in a temporary folder with a running service over it.
class ServiceReplyTest : public ::testing::Test {
protected:
    // Stops the service only if the test started one.
    void TearDown() override {
        if (service_) {
            EXPECT_EQ(service_->Stop(), 0) << "a clean stop\n" << service_->Log();
        }
    }
    // Publishes catalogue as the store's next version.
    void PublishCatalogue(const TestCatalogue& catalogue) { PublishText(catalogue.ToXml()); }
    // sources_ gives each publish its own file (source-1.xml, source-2.xml, ...). A failed ASSERT
    // returns only from this helper, so the test goes on after recording the failure.
    void PublishText(const std::string& xml) {
        std::filesystem::path file = dir_ / ("source-" + std::to_string(++sources_) + ".xml");
        WriteFile(file, xml);
        ProgramResult r = Publish(store(), file);
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    std::filesystem::path store() const { return dir_ / "store"; }
    // Starts the service on first use, so a test can publish versions first. Publishes made later
    // are seen by the running service.
    ServiceProcess& service() {
        if (!service_) {
            service_ = std::make_unique<ServiceProcess>(store());
        }
        return *service_;
    }
    // The parsed reply for versionId; fails the test unless it is a 200 text/xml reply.
    XmlDocument Ask(const std::string& versionId) {
        HttpResponse r = AskCatalogue(service().port(), versionId);
        EXPECT_EQ(r.status, 200) << r.body;
        EXPECT_EQ(r.Header("content-type"), "text/xml; charset=utf-8");
        lastBody_ = r.body;
        return XmlDocument::Parse(r.body, "reply to " + versionId);
    }

    TempDir dir_;
    int sources_ = 0;
    std::unique_ptr<ServiceProcess> service_;
    std::string lastBody_;
};

// The text-form rules the client's tag scanners rely on.
void ExpectTextForm(const std::string& body) {
    // No newline may follow a tag, and no single space may sit between two tags.
    EXPECT_EQ(body.find(">\n"), std::string::npos);
    EXPECT_EQ(body.find("> <"), std::string::npos);
    for (std::string_view s : kSections) {
        // A section may be written as an open tag or as a self-closing tag. find returns npos for
        // the absent form, and npos is the largest size_t, so min picks the form that is present.
        // That first appearance must lie between <ADD> and <DELETE>.
        std::size_t first =
            std::min(body.find("<" + std::string(s) + ">"), body.find("<" + std::string(s) + "/>"));
        EXPECT_LT(first, body.find("<DELETE>")) << s << " must appear first inside ADD";
        EXPECT_GT(first, body.find("<ADD>"));
    }
}

TEST_F(ServiceReplyTest, VersionZeroAndUnknownVersionsGetTheWholeNewestCatalogue) {
    TestCatalogue first = SmallCatalogue();
    TestCatalogue second = SmallCatalogue();
    second.channels().push_back(Channel("5", "Five"));
    second.helpName = "Help 2";
    PublishCatalogue(first);
    PublishCatalogue(second);

    // The newest as published, read back by the DOM, is what every full reply must hold.
    XmlDocument newest = XmlDocument::Parse(second.ToXml(), "second");
    // None of these names a stored version as written: 3 is past the newest, the 20-digit number
    // exceeds any 64-bit unsigned value, and "01", "-1" and " 1" differ from "1". All of them get
    // the full newest catalogue.
    for (const char* asked : {"0", "3", "99999999999999999999", "abc", "", "01", "-1", " 1"}) {
        SCOPED_TRACE(std::string("versionID \"") + asked + "\"");
        XmlDocument reply = Ask(asked);
        EXPECT_EQ(RecordSets(reply), RecordSets(newest));
        for (std::string_view s : kSections) {
            // Each ADD section keeps the published record order, and no section has DELETE
            // records.
            EXPECT_EQ(Records(reply, "ADD", s), Records(newest, "ADD", s)) << "order kept";
            EXPECT_TRUE(Records(reply, "DELETE", s).empty());
        }
        EXPECT_TRUE(Activity(reply).empty());
        XmlNode data = DataRoot(reply);
        // The Versions record carries the newest version, 2.
        EXPECT_EQ(data.FindChild("Versions").FirstChild().FindChild("ID").Text(), "2");
        EXPECT_EQ(data.FindChild("HelpLink").FirstChild().FindChild("name").Text(), "Help 2");
        EXPECT_EQ(data.FindChild("Banner").FirstChild().Name(), "Record");
        ExpectTextForm(lastBody_);
    }
}

// Asking the current version gives no records, yet each single-record group is still present. Each
// empty section and ACTIVITY are written as self-closing tags.
TEST_F(ServiceReplyTest, TheCurrentVersionGetsEmptyChangesWithTheGroups) {
    PublishCatalogue(SmallCatalogue());
    XmlDocument reply = Ask("1");
    XmlNode data = DataRoot(reply);
    for (const char* group : {"Versions", "HelpLink", "UpdateLink", "Banner"}) {
        EXPECT_FALSE(data.FindChild(group).FirstChild().IsNull()) << group;
    }
    EXPECT_EQ(data.FindChild("Versions").FirstChild().FindChild("ID").Text(), "1");
    EXPECT_EQ(data.FindChild("UpdateLink").FirstChild().FindChild("link").Text(),
              "http://127.0.0.1/update");
    for (std::string_view s : kSections) {
        EXPECT_TRUE(Records(reply, "ADD", s).empty()) << s;
        EXPECT_TRUE(Records(reply, "DELETE", s).empty()) << s;
        EXPECT_NE(lastBody_.find("<" + std::string(s) + "/>"), std::string::npos);
    }
    EXPECT_NE(lastBody_.find("<ACTIVITY/>"), std::string::npos);
}

// One change to the small catalogue and the reply it must give.
struct ChangeCase {
    const char* name;
    std::function<void(TestCatalogue&)> change;
    std::map<std::string, std::vector<std::string>> added;    // section -> IDs, in order
    std::map<std::string, std::vector<std::string>> deleted;  // section -> IDs
    std::vector<std::pair<std::string, std::string>> activity;
};

// In these cases, a status-only change goes to ACTIVITY. A status change together with another
// field, or a removed field, sends the whole record in ADD. Reordering alone or a help link change
// sends no records.
std::vector<ChangeCase> ChangeCases() {
    return {
        {"channel added",
         [](TestCatalogue& c) { c.channels().push_back(Channel("9", "Nine")); },
         {{"TvChannels", {"9"}}},
         {},
         {}},
        {"channel renamed",
         [](TestCatalogue& c) { c.channels()[1].Set("name", "Deux"); },
         {{"TvChannels", {"2"}}},
         {},
         {}},
        {"empty description filled",
         [](TestCatalogue& c) {
             c.channels()[0].Set("description", "");
             c.channels()[2].Set("description", "");
         },
         {{"TvChannels", {"1", "3"}}},
         {},
         {}},
        {"channel deleted with its genre link",
         [](TestCatalogue& c) {
             // Removing the third channel and the fourth link puts IDs 3 and 4 in DELETE.
             c.channels().erase(c.channels().begin() + 2);
             c.links().erase(c.links().begin() + 3);
         },
         {},
         {{"TvChannels", {"3"}}, {"ChannelToGenre", {"4"}}},
         {}},
        {"status only",
         [](TestCatalogue& c) {
             c.channels()[0].Set("status", "False");
             c.channels()[2].Set("status", "True");
         },
         {},
         {},
         {{"1", "False"}, {"3", "True"}}},
        {"status emptied",
         [](TestCatalogue& c) { c.channels()[1].Set("status", ""); },
         {},
         {},
         {{"2", ""}}},
        {"status and link changed",
         [](TestCatalogue& c) {
             c.channels()[3].Set("status", "False");
             c.channels()[3].Set("link", "http://127.0.0.1/other");
         },
         {{"TvChannels", {"4"}}},
         {},
         {}},
        {"status field added",
         [](TestCatalogue& c) { c.channels()[0].fields.erase(c.channels()[0].fields.begin() + 5); },
         {{"TvChannels", {"1"}}},
         {},
         {}},
        {"country added and one renamed",
         [](TestCatalogue& c) {
             c.countries().push_back(Named("3", "Gamma"));
             c.countries()[0].Set("name", "Alpha & Omega");
         },
         {{"Countries", {"1", "3"}}},
         {},
         {}},
        {"records reordered only",
         [](TestCatalogue& c) { std::swap(c.channels()[0], c.channels()[3]); },
         {},
         {},
         {}},
        {"help link changed only", [](TestCatalogue& c) { c.helpName = "Other help"; }, {}, {}, {}},
        {"ID re-used by another kind of record",
         [](TestCatalogue& c) { c.sections[4][1] = Named("2", "Musique"); },
         {{"Genres", {"2"}}},
         {},
         {}},
    };
}

TEST_F(ServiceReplyTest, ChangesSinceAnOlderVersionAndTheirMerge) {
    const std::vector<ChangeCase> cases = ChangeCases();
    // Each case publishes two versions into the one store, so case k holds versions 2k-1 and 2k
    // and asks for 2k-1. The third case, for example, publishes 5 and 6 and asks for 5.
    std::uint64_t version = 0;
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestCatalogue base = SmallCatalogue();
        TestCatalogue changed = base;
        c.change(changed);
        // One running service: it sees each publish as it happens.
        PublishCatalogue(base);
        PublishCatalogue(changed);
        version += 2;
        // The client starts from the base catalogue, which is what a holder of version 2k-1 has.
        XmlDocument client = XmlDocument::Parse(base.ToXml(), "base");
        XmlDocument reply = Ask(std::to_string(version - 1));
        ExpectTextForm(lastBody_);

        for (std::string_view s : kSections) {
            std::string name(s);
            // A section missing from the map expects an empty ID list.
            auto want = [&](const std::map<std::string, std::vector<std::string>>& m) {
                auto it = m.find(name);
                return it == m.end() ? std::vector<std::string>{} : it->second;
            };
            EXPECT_EQ(Ids(reply, "ADD", s), want(c.added)) << "ADD " << s;
            EXPECT_EQ(Ids(reply, "DELETE", s), want(c.deleted)) << "DELETE " << s;
        }
        EXPECT_EQ(Activity(reply), c.activity);
        EXPECT_EQ(DataRoot(reply).FindChild("Versions").FirstChild().FindChild("ID").Text(),
                  std::to_string(version));
        EXPECT_EQ(DataRoot(reply).FindChild("HelpLink").FirstChild().FindChild("name").Text(),
                  changed.helpName);

        XmlDocument newest = XmlDocument::Parse(changed.ToXml(), "changed");
        // Merging the reply into the base must give the changed catalogue's record sets and the
        // newest version number.
        MergeReply(client, reply);
        EXPECT_EQ(RecordSets(client), RecordSets(newest));
        EXPECT_EQ(DataRoot(client).FindChild("Versions").FirstChild().FindChild("ID").Text(),
                  std::to_string(version));
    }
}

TEST_F(ServiceReplyTest, DuplicateIdsTravelTogether) {
    TestCatalogue base = SmallCatalogue();
    // Two ChannelToGenre records share ID 7, and two channels share ID 8.
    base.links().push_back(Link("7", "1", "2"));
    base.links().push_back(Link("7", "4", "2"));
    base.channels().push_back(Channel("8", "Eight a"));
    base.channels().push_back(Channel("8", "Eight b"));
    PublishCatalogue(base);

    TestCatalogue unchanged = base;
    PublishCatalogue(unchanged);
    // The unchanged republish is version 2. Duplicate IDs alone cause no ADD records from version
    // 1.
    XmlDocument none = Ask("1");
    EXPECT_TRUE(Ids(none, "ADD", "ChannelToGenre").empty());
    EXPECT_TRUE(Ids(none, "ADD", "TvChannels").empty());

    // One record of the ID changes: every record of the ID is sent, in order.
    TestCatalogue changed = base;
    // Only the last ID-7 record changes, yet both ID-7 records are sent, in published order.
    changed.links().back().Set("genreID", "1");
    // Both records of an ID change their status alike: one ACTIVITY entry covers them.
    changed.channels()[4].Set("status", "False");
    changed.channels()[5].Set("status", "False");
    PublishCatalogue(changed);
    XmlDocument reply = Ask("1");
    EXPECT_EQ(Ids(reply, "ADD", "ChannelToGenre"), (std::vector<std::string>{"7", "7"}));
    EXPECT_EQ(Records(reply, "ADD", "ChannelToGenre").back(),
              "<Record><ID>7</ID><channelID>4</channelID><genreID>1</genreID></Record>");
    EXPECT_EQ(Activity(reply), (std::vector<std::pair<std::string, std::string>>{{"8", "False"}}));

    // The client's merge replaces all records of an ID by each ADD record in turn, so of a
    // changed duplicated ID it keeps the last record only; everything else matches.
    XmlDocument client = XmlDocument::Parse(base.ToXml(), "base");
    MergeReply(client, reply);
    XmlDocument newest = XmlDocument::Parse(changed.ToXml(), "changed");
    std::vector<std::string> want = Records(newest, "ADD", "ChannelToGenre");
    // Drops the second-to-last record, the first record with ID 7, which the merge loses. It is
    // then sorted for comparison with the client's set at index 1.
    want.erase(want.end() - 2);
    std::sort(want.begin(), want.end());
    EXPECT_EQ(RecordSets(client)[1], want);
    EXPECT_EQ(RecordSets(client)[0], RecordSets(newest)[0]);

    // Different statuses for the records of one ID cannot be one ACTIVITY entry.
    TestCatalogue split = base;
    split.channels()[4].Set("status", "False");
    // split becomes version 4. Only the first ID-8 record changes status, so both ID-8 records go
    // in ADD and ACTIVITY stays empty.
    PublishCatalogue(split);
    XmlDocument splitReply = Ask("1");
    EXPECT_EQ(Ids(splitReply, "ADD", "TvChannels"), (std::vector<std::string>{"8", "8"}));
    EXPECT_TRUE(Activity(splitReply).empty());
}

// Random edits of a real catalogue: deletions, changes, status flips, additions.
std::string RandomEdit(const std::string& text, std::mt19937& rng, int round) {
    XmlDocument doc = XmlDocument::Parse(text, "catalogue");
    XmlNode add = DataRoot(doc).Child("ADD");
    std::uniform_int_distribution<int> pick(0, 99);
    for (std::string_view s : kSections) {
        XmlNode section = add.Child(s);
        std::vector<XmlNode> records;
        for (XmlNode r = section.FirstChild(); !r.IsNull(); r = r.NextSibling()) {
            records.push_back(r);
        }
        int serial = 0;
        for (XmlNode r : records) {
            int p = pick(rng);
            if (p < 3) {
                section.RemoveChild(r);
            } else if (p < 6) {
                XmlNode field = r.ChildAt(r.ChildAt(0).Name() == "ID" ? 1 : 0);
                field.SetText(field.Text() + " & changed " + std::to_string(round));
            } else if (p < 10 && s == "TvChannels") {
                XmlNode status = r.Child("status");
                status.SetText(status.Text() == "True" ? "False" : "True");
            } else if (p < 12) {
                XmlNode copy = section.AppendCopy(r);
                // IDs like new-2-1 carry the round and a serial that counts within the section, so
                // they are unique within a section and round.
                copy.Child("ID").SetText("new-" + std::to_string(round) + "-" +
                                         std::to_string(++serial));
            }
        }
    }
    return doc.Serialize();
}

TEST_F(ServiceReplyTest, MergingTheChangesOfARealCatalogueGivesTheNewest) {
    std::vector<std::string> versions{ReadFile(SharedTestData() / "iptvorg-2k.xml")};
    // A fixed seed makes the three rounds of edits the same on every run.
    std::mt19937 rng(20261212);
    for (int round = 1; round <= 3; ++round) {
        versions.push_back(RandomEdit(versions.back(), rng, round));
    }
    for (const std::string& v : versions) {
        PublishText(v);
    }
    // Four versions are published: the real catalogue and its three edits.
    const std::size_t newestVersion = versions.size();
    XmlDocument newest = Ask("0");

    // A client holding each older version updates straight to the newest.
    for (std::size_t from = 1; from < newestVersion; ++from) {
        SCOPED_TRACE("from version " + std::to_string(from));
        XmlDocument client = XmlDocument::Parse(versions[from - 1], "older");
        // From each of versions 1 to 3, the reply must hold at least one change and be under half
        // the size of the newest source text.
        XmlDocument reply = Ask(std::to_string(from));
        std::size_t changes = 0;
        for (std::string_view s : kSections) {
            changes += Ids(reply, "ADD", s).size() + Ids(reply, "DELETE", s).size();
        }
        EXPECT_GT(changes + Activity(reply).size(), 0u);
        EXPECT_LT(lastBody_.size(), versions.back().size() / 2) << "changes, not everything";

        std::vector<std::string> beforeIds = Ids(client, "ADD", "TvChannels");
        MergeReply(client, reply);
        EXPECT_EQ(RecordSets(client), RecordSets(newest));

        // Records sent in ADD come last, in the reply's order; the others keep their order.
        std::vector<std::string> afterIds = Ids(client, "ADD", "TvChannels");
        std::vector<std::string> addIds = Ids(reply, "ADD", "TvChannels");
        ASSERT_GE(afterIds.size(), addIds.size());
        EXPECT_TRUE(std::equal(addIds.begin(), addIds.end(), afterIds.end() - addIds.size()));
        std::map<std::string, std::size_t> position;
        for (std::size_t i = 0; i < beforeIds.size(); ++i) {
            position.emplace(beforeIds[i], i);
        }
        std::vector<std::size_t> kept;
        // Walks only the kept records ahead of the ADD tail. position.at throws for any ID the
        // client did not hold before, which fails the test.
        for (std::size_t i = 0; i + addIds.size() < afterIds.size(); ++i) {
            kept.push_back(position.at(afterIds[i]));
        }
        EXPECT_TRUE(std::is_sorted(kept.begin(), kept.end()));
    }
}

// Eight threads make 15 calls each, asking for versions 0 to 3, while version 3 is published.
// Every reply must be a 200 naming version 2 or 3.
TEST_F(ServiceReplyTest, ManyClientsAtOnceWhileANewVersionIsPublished) {
    TestCatalogue base = SmallCatalogue();
    PublishCatalogue(base);
    TestCatalogue second = base;
    second.channels().push_back(Channel("5", "Five"));
    PublishCatalogue(second);
    const int port = service().port();

    // Atomic because every client thread may increment it.
    std::atomic<int> bad{0};
    std::vector<std::thread> clients;
    for (int t = 0; t < 8; ++t) {
        clients.emplace_back([&, t] {
            for (int i = 0; i < 15; ++i) {
                const std::string asked = std::to_string((t + i) % 4);  // 0 to 3
                HttpResponse r = AskCatalogue(port, asked);
                // A reply that does not parse counts as bad, like a wrong status.
                try {
                    XmlDocument reply = XmlDocument::Parse(r.body, "reply");
                    std::string sent =
                        DataRoot(reply).FindChild("Versions").FirstChild().FindChild("ID").Text();
                    if (r.status != 200 || (sent != "2" && sent != "3")) {
                        ++bad;
                    }
                } catch (const std::exception&) {
                    ++bad;
                }
            }
        });
    }
    TestCatalogue third = second;
    third.channels()[0].Set("status", "False");
    PublishCatalogue(third);
    for (std::thread& c : clients) {
        c.join();
    }
    EXPECT_EQ(bad.load(), 0);
    // The status-only change in version 3 shows as a single ACTIVITY entry for channel 1.
    XmlDocument reply = Ask("2");
    EXPECT_EQ(Activity(reply), (std::vector<std::pair<std::string, std::string>>{{"1", "False"}}));
}

// Rebuilds the demo store into a temporary folder with the script and requires it to match the
// committed files byte for byte. It then serves the committed store and checks the additions,
// deletions and status-only change between versions 1 and 2.
TEST(DemoStoreTest, TheStoreMatchesTheSampleCatalogueAndShowsEachKindOfChange) {
    TempDir out;
    ProgramResult made =
        RunProgram("/bin/bash", {(SourceDir() / "demo/store/make-store.sh").string(),
                                 ServiceProgram().string(), out.path().string()});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const std::filesystem::path committed = SourceDir() / "demo/store";
    for (const char* file : {"current", "versions/1.xml", "versions/2.xml"}) {
        EXPECT_EQ(ReadFile(out / file), ReadFile(committed / file))
            << file << " is out of date: run demo/store/make-store.sh with the service program";
    }

    ServiceProcess service(committed);
    HttpResponse r = AskCatalogue(service.port(), "1");
    ASSERT_EQ(r.status, 200);
    XmlDocument reply = XmlDocument::Parse(r.body, "demo reply");
    EXPECT_EQ(Ids(reply, "ADD", "TvChannels"), (std::vector<std::string>{"12", "41", "42", "43"}));
    EXPECT_EQ(Ids(reply, "ADD", "ChannelToGenre"), (std::vector<std::string>{"45", "46", "47"}));
    EXPECT_EQ(Ids(reply, "ADD", "Countries"), (std::vector<std::string>{"11"}));
    EXPECT_EQ(Ids(reply, "ADD", "Languages"), (std::vector<std::string>{"10"}));
    EXPECT_EQ(Ids(reply, "DELETE", "TvChannels"), (std::vector<std::string>{"30"}));
    EXPECT_EQ(Ids(reply, "DELETE", "ChannelToGenre"), (std::vector<std::string>{"35"}));
    EXPECT_EQ(Activity(reply), (std::vector<std::pair<std::string, std::string>>{{"13", "True"}}));
    EXPECT_EQ(service.Stop(), 0);
}

}  // namespace
}  // namespace pelnatro::test
