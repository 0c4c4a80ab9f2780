/*
 * Checks CatalogueMerge, which folds a catalogue service reply into a stored catalogue. ADD
 * records replace the stored records with the same ID and go last in their section, DELETE records
 * remove by ID, and ACTIVITY entries set channel status. The reply's Versions and HelpLink then
 * replace the stored ones and stand last. Document wraps each text in the SOAP levels that
 * FindDataRoot walks, and MergeAll calls the merge steps in the order the program uses. A plain
 * one-scan-per-record merge serves as the reference on random documents, and FindDataRoot's report
 * of a missing level is checked last.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/catalogue/CatalogueMerge.h"
#include "core/catalogue/XmlDom.h"

namespace pelnatro {
namespace {

// Puts data inside the Envelope, soap:Body, reply and result levels that FindDataRoot walks, so
// Data becomes the root the merge works on; R and S fill the reply and result levels.
std::string Document(const std::string& data) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
           "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><R><S><Data>" +
           data + "</Data></S></R></soap:Body></soap:Envelope>";
}

std::string Channel(const std::string& id, const std::string& name,
                    const std::string& status = "True") {
    return "<Record><ID>" + id + "</ID><name>" + name + "</name><status>" + status +
           "</status></Record>";
}

std::string Named(const std::string& id, const std::string& name) {
    return "<Record><ID>" + id + "</ID><name>" + name + "</name></Record>";
}

// The data root's content as saved.
std::string DataText(const XmlDocument& doc) {
    // Skips the six characters of <Data> and cuts at the last </Data>, so Data must be written
    // with an end tag, as it is whenever it holds children.
    std::string text = doc.Serialize();
    std::size_t begin = text.find("<Data>") + 6;
    return text.substr(begin, text.rfind("</Data>") - begin);
}

// changes holds one entry per section in kCatalogueSections order; statusChanges is the count
// ApplyActivity returns.
struct Merged {
    XmlDocument catalogue;
    std::vector<SectionChanges> changes;
    std::size_t statusChanges = 0;
};

// The whole merge in its fixed order: five sections ADD, five DELETE, ACTIVITY, then
// Versions and HelpLink.
Merged MergeAll(const std::string& catalogueData, const std::string& replyData) {
    Merged m{XmlDocument::Parse(Document(catalogueData), "catalogue"), {}, 0};
    XmlDocument reply = XmlDocument::Parse(Document(replyData), "reply");
    CatalogueMerge merge(FindDataRoot(m.catalogue), FindDataRoot(reply));
    for (std::string_view s : kCatalogueSections) {
        m.changes.push_back(merge.MergeSection(s, MergeMode::Add));
    }
    // Only the deleted count of the DELETE pass is kept, joined to the ADD counts of the same
    // section.
    for (std::size_t i = 0; i < kCatalogueSections.size(); ++i) {
        m.changes[i].deleted = merge.MergeSection(kCatalogueSections[i], MergeMode::Delete).deleted;
    }
    m.statusChanges = merge.ApplyActivity();
    merge.ReplaceVersionsAndHelpLink();
    return m;
}

// The merge leaves UpdateLink and Banner alone, so they end up first; Versions and HelpLink are
// the groups the reply replaces.
const std::string kHead =
    "<Versions><Record><ID>7</ID><main>4</main><minor>8</minor></Record></Versions>"
    "<HelpLink><Record><name>Help</name><link>http://127.0.0.1/help</link></Record></HelpLink>"
    "<UpdateLink><Record><link>http://127.0.0.1/u</link></Record></UpdateLink>"
    "<Banner><Record><image>AAAA</image><link>http://127.0.0.1/b</link></Record></Banner>";

const std::string kReplyHead =
    "<Versions><Record><ID>8</ID><main>4</main><minor>9</minor></Record></Versions>"
    "<HelpLink><Record><name>Aide</name><link>http://127.0.0.1/aide</link></Record></HelpLink>";

// Every ordering rule at once: a replaced record moves last, duplicates of its ID go
// with it, ADD runs before DELETE, ACTIVITY runs last and reaches records the same reply
// added, unknown IDs change nothing, a section missing from the catalogue is created.
TEST(CatalogueMerge, OrderingRules) {
    // Two records share ID 2 and there is no Genres section, so the reply's Genres must be
    // created.
    std::string catalogue =
        kHead + "<ADD><TvChannels>" + Channel("1", "One") + Channel("2", "Two") +
        Channel("3", "Three") + Channel("2", "Two again") + Channel("4", "Four") +
        "</TvChannels><ChannelToGenre/><Countries>" + Named("10", "France") + Named("11", "Spain") +
        "</Countries><Languages/></ADD><DELETE/><ACTIVITY/>";
    std::string reply =
        kReplyHead + "<ADD><TvChannels>" + Channel("2", "Two new") + Channel("5", "Five") +
        Channel("6", "Six") + "</TvChannels><Countries>" + Named("10", "Republic of France") +
        "</Countries><Genres>" + Named("20", "News") + "</Genres></ADD>" +
        "<DELETE><TvChannels><Record><ID>6</ID></Record><Record><ID>99</ID></Record>"
        "<Record><ID>3</ID><name>ignored</name></Record></TvChannels></DELETE>"
        "<ACTIVITY><Channel ID=\"5\" status=\"False\"/><Channel ID=\"1\" status=\"False\"/>"
        "<Channel ID=\"77\" status=\"False\"/><Channel ID=\"4\"/><Channel status=\"x\"/>"
        "</ACTIVITY>";
    Merged m = MergeAll(catalogue, reply);

    // Trace: 3 and 6 are deleted (6 after the reply added it), 99 matches nothing, and the extra
    // name in the 3 record is ignored. Both records with ID 2 go, and the new 2 follows 1 and 4,
    // then 5. ACTIVITY sets False on 1 and 5. Countries 10 moves behind 11, Genres is created
    // after Languages, and the reply's head ends the data.
    EXPECT_EQ(DataText(m.catalogue),
              "<UpdateLink><Record><link>http://127.0.0.1/u</link></Record></UpdateLink>"
              "<Banner><Record><image>AAAA</image><link>http://127.0.0.1/b</link></Record></Banner>"
              "<ADD><TvChannels>" +
                  Channel("1", "One", "False") + Channel("4", "Four") + Channel("2", "Two new") +
                  Channel("5", "Five", "False") + "</TvChannels><ChannelToGenre/><Countries>" +
                  Named("11", "Spain") + Named("10", "Republic of France") +
                  "</Countries><Languages/><Genres>" + Named("20", "News") +
                  "</Genres></ADD><DELETE/><ACTIVITY/>" + kReplyHead);

    ASSERT_EQ(m.changes.size(), 5u);
    // ADD counts stand on their own, so 6 counts as added though DELETE removes it later.
    EXPECT_EQ(m.changes[0].added, 2u);     // 5 and 6
    EXPECT_EQ(m.changes[0].replaced, 1u);  // 2, in both places
    EXPECT_EQ(m.changes[0].deleted, 2u);   // 6 and 3; 99 is unknown
    // Going by the section order of the expected text, index 2 is Countries (10 replaced) and
    // index 4 is Genres (20 added).
    EXPECT_EQ(m.changes[2].replaced, 1u);
    EXPECT_EQ(m.changes[4].added, 1u);
    // Only 1 and 5 change: 77 matches no channel, and the entries lacking a status or an ID change
    // nothing.
    EXPECT_EQ(m.statusChanges, 2u);
}

// An empty reply changes nothing but Versions and HelpLink, which then stand last.
TEST(CatalogueMerge, EmptyReplyMovesVersionsAndHelpLinkLast) {
    // A reply with empty or missing sections still replaces Versions and HelpLink and moves them
    // behind every other group.
    std::string sections = "<ADD><TvChannels>" + Channel("1", "One") +
                           "</TvChannels><ChannelToGenre/><Countries/><Languages/><Genres/></ADD>";
    Merged m =
        MergeAll(kHead + sections, kReplyHead + "<ADD><TvChannels/></ADD><DELETE/><ACTIVITY/>");
    EXPECT_EQ(
        DataText(m.catalogue),
        "<UpdateLink><Record><link>http://127.0.0.1/u</link></Record></UpdateLink>"
        "<Banner><Record><image>AAAA</image><link>http://127.0.0.1/b</link></Record></Banner>" +
            sections + kReplyHead);
    for (const SectionChanges& c : m.changes) {
        EXPECT_EQ(c.added + c.replaced + c.deleted, 0u) << c.section;
    }
}

// A reply without HelpLink leaves an empty one (the lookup creates what is missing).
TEST(CatalogueMerge, MissingHelpLinkInReplyBecomesEmpty) {
    Merged m = MergeAll(kHead + "<ADD/>",
                        "<Versions><Record><ID>8</ID><main>4</main><minor>9</minor></Record>"
                        "</Versions>");
    std::string data = DataText(m.catalogue);
    EXPECT_TRUE(
        data.ends_with("<Versions><Record><ID>8</ID><main>4</main><minor>9</minor>"
                       "</Record></Versions><HelpLink/>"))
        << data;
}

// The rule stated plainly, one scan of the target per source record, as a reference
// for the indexed merge on random documents full of repeated IDs.
void NaiveMerge(XmlNode catalogueRoot, XmlNode replyRoot) {
    // Pass 0 applies ADD: it removes every target record with the source record's ID, then appends
    // a copy, which moves a replaced record last and drops its duplicates. Pass 1 applies DELETE
    // with the removal alone.
    for (int pass = 0; pass < 2; ++pass) {
        for (std::string_view s : kCatalogueSections) {
            XmlNode target = catalogueRoot.Child("ADD").Child(s);
            XmlNode source = replyRoot.FindChild(pass == 0 ? "ADD" : "DELETE").FindChild(s);
            for (XmlNode r = source.FirstChild(); !r.IsNull(); r = r.NextSibling()) {
                std::string id = ElementText(r.FindChild("ID"));
                // next is taken before RemoveChild, so the walk goes on past a removed node.
                for (XmlNode t = target.FirstChild(); !t.IsNull();) {
                    XmlNode next = t.NextSibling();
                    if (ElementText(t.FindChild("ID")) == id) {
                        target.RemoveChild(t);
                    }
                    t = next;
                }
                if (pass == 0) {
                    target.AppendCopy(r);
                }
            }
        }
    }
    XmlNode channels = catalogueRoot.Child("ADD").Child("TvChannels");
    // Every channel with the entry's ID gets its status text, and a later entry for the same ID
    // overwrites an earlier one.
    for (XmlNode e = replyRoot.FindChild("ACTIVITY").FirstChild(); !e.IsNull();
         e = e.NextSibling()) {
        for (XmlNode t = channels.FirstChild(); !t.IsNull(); t = t.NextSibling()) {
            if (ElementText(t.FindChild("ID")) == e.Attribute("ID")) {
                t.Child("status").SetText(e.Attribute("status"));
            }
        }
    }
}

TEST(CatalogueMerge, SameResultAsTheRuleStatedPlainly) {
    for (unsigned seed = 1; seed <= 20; ++seed) {
        std::mt19937 gen(seed);
        // IDs come from 0 to 39, so 60 records per catalogue section are bound to repeat IDs.
        auto id = [&] { return std::to_string(gen() % 40); };
        auto section = [&](std::string_view name, int n, bool withNames) {
            std::string s = "<" + std::string(name) + ">";
            for (int i = 0; i < n; ++i) {
                s += withNames ? Channel(id(), "n" + std::to_string(gen() % 1000))
                               : "<Record><ID>" + id() + "</ID></Record>";
            }
            return s + "</" + std::string(name) + ">";
        };
        std::string catalogue = kHead + "<ADD>";
        std::string add = "<ADD>";
        std::string del = "<DELETE>";
        for (std::string_view s : kCatalogueSections) {
            if (gen() % 5 != 0) {  // now and then a section is missing
                catalogue += section(s, 60, true);
            }
            add += section(s, static_cast<int>(gen() % 20), true);
            del += section(s, static_cast<int>(gen() % 10), false);
        }
        std::string activity = "<ACTIVITY>";
        for (int i = 0; i < 15; ++i) {
            activity += "<A ID=\"" + id() + "\" status=\"s" + std::to_string(i) + "\"/>";
        }
        std::string reply =
            kReplyHead + add + "</ADD>" + del + "</DELETE>" + activity + "</ACTIVITY>";
        catalogue += "</ADD>";

        Merged indexed = MergeAll(catalogue, reply);
        XmlDocument plain = XmlDocument::Parse(Document(catalogue), "catalogue");
        XmlDocument replyDoc = XmlDocument::Parse(Document(reply), "reply");
        NaiveMerge(FindDataRoot(plain), FindDataRoot(replyDoc));
        // The plain merge leaves the head alone, so the real ReplaceVersionsAndHelpLink finishes
        // it. Then the whole saved texts, order included, must match.
        CatalogueMerge(FindDataRoot(plain), FindDataRoot(replyDoc)).ReplaceVersionsAndHelpLink();
        ASSERT_EQ(indexed.catalogue.Serialize(), plain.Serialize()) << "seed " << seed;
    }
}

// Each case stops one level earlier. s:Body does not match because of its prefix, so it counts as
// a missing soap:Body.
TEST(CatalogueMerge, DataRootNamesWhatIsMissing) {
    struct Case {
        std::string text;
        std::string missing;
    } cases[] = {
        {"<soap:Envelope/>", "the element soap:Body"},
        {"<soap:Envelope><s:Body><R/></s:Body></soap:Envelope>", "the element soap:Body"},
        {"<soap:Envelope><soap:Body/></soap:Envelope>", "the reply element inside soap:Body"},
        {"<soap:Envelope><soap:Body><R/></soap:Body></soap:Envelope>",
         "the result element inside the reply element"},
        {"<soap:Envelope><soap:Body><R><S>text</S></R></soap:Body></soap:Envelope>",
         "the data root inside the result element"},
    };
    for (const Case& c : cases) {
        std::string missing;
        EXPECT_TRUE(FindDataRoot(XmlDocument::Parse(c.text, "t"), &missing).IsNull()) << c.text;
        EXPECT_EQ(missing, c.missing) << c.text;
    }
    // With every level present, the data root is Data, whose first child is X.
    EXPECT_EQ(FindDataRoot(XmlDocument::Parse(Document("<X/>"), "t")).FirstChild().Name(), "X");
}

}  // namespace
}  // namespace pelnatro
