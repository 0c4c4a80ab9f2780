/*
 * Checks the client against the catalogue service process on two starts in one folder. A catalogue
 * file is published to a store and served by the service process, and the client must first fetch
 * the whole catalogue. A second version is then published, and the client must merge the changes
 * so that its saved records match the newest catalogue's records. SectionRecords and LogValues
 * reduce the saved files to values that can be compared. ChangedCatalogue derives the second
 * version from the first. The second client sees the DataTV.xml, settings and log left by the
 * first, so it must run only after the second Publish.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/catalogue/CatalogueMerge.h"
#include "core/catalogue/XmlDom.h"
#include "core/catalogue/Xmlupdate.h"
#include "core/settings/Settings.h"
#include "core/settings/SettingsKeys.h"
#include "support/ServiceProcess.h"
#include "support/TestSupport.h"

namespace pelnatro {
namespace {

using namespace test;

// Each section's records as saved, sorted: what the catalogue holds, whatever the order.
std::vector<std::vector<std::string>> SectionRecords(const XmlDocument& doc) {
    // There is one inner vector per name in kCatalogueSections, in that order, so equal results
    // mean equal records section by section.
    std::vector<std::vector<std::string>> sections;
    XmlNode add = FindDataRoot(doc).FindChild("ADD");
    for (std::string_view name : kCatalogueSections) {
        std::vector<std::string>& records = sections.emplace_back();
        // The walk covers the ADD group only, so records under other groups of the data root play
        // no part in the comparison.
        for (XmlNode r = add.FindChild(name).FirstChild(); !r.IsNull(); r = r.NextSibling()) {
            // Each record is copied alone under a wrapper element so that Serialize yields a
            // string for just that record; the later sort then ignores record order, which a merge
            // may change.
            XmlDocument one;
            one.CreateDocumentElement("x").AppendCopy(r);
            records.push_back(one.Serialize());
        }
        std::sort(records.begin(), records.end());
    }
    return sections;
}

std::vector<std::string> LogValues(const std::filesystem::path& folder) {
    std::vector<std::string> values;
    // Log.xml is rewritten by the client during Run; each Record element's Value child holds one
    // logged message.
    XmlDocument log = XmlDocument::LoadFile(folder / "Log.xml");
    for (XmlNode r = log.DocumentElement().FirstChild(); !r.IsNull(); r = r.NextSibling()) {
        values.push_back(r.FindChild("Value").Text());
    }
    return values;
}

// Version 2 of a real-world catalogue: records removed, renamed, added, and channels
// whose only change is their status.
XmlDocument ChangedCatalogue(const std::filesystem::path& file) {
    XmlDocument doc = XmlDocument::LoadFile(file);
    XmlNode add = FindDataRoot(doc).FindChild("ADD");
    XmlNode channels = add.FindChild("TvChannels");
    // The records are collected before anything is removed, so the indices below refer to the
    // original order and stay valid while siblings are taken out.
    std::vector<XmlNode> records;
    for (XmlNode r = channels.FirstChild(); !r.IsNull(); r = r.NextSibling()) {
        records.push_back(r);
    }
    // Renaming channels 100..104 gives 5 changed records and the status edits of 200..202 give 3
    // more, which is the 8 expected later as replaced plus statusChanges; the catalogue must hold
    // more than 202 channels.
    for (std::size_t i = 100; i < 105; ++i) {
        records[i].FindChild("name").SetText(records[i].FindChild("name").Text() + " (new)");
    }
    for (std::size_t i = 200; i < 203; ++i) {
        records[i].FindChild("status").SetText("False");
    }
    // Removing the ten channels 10..19 is what the later check of 10 deleted TvChannels counts.
    for (std::size_t i = 10; i < 20; ++i) {
        channels.RemoveChild(records[i]);
    }
    for (int i = 0; i < 3; ++i) {
        // Each copy of the first channel gets a fresh ID and name, so the three copies count as
        // added records rather than as replacements of record 0.
        XmlNode r = channels.AppendCopy(records[0]);
        r.FindChild("ID").SetText("new-" + std::to_string(i));
        r.FindChild("name").SetText("Added channel " + std::to_string(i));
    }
    XmlNode countries = add.FindChild("Countries");
    // Dropping the first country and adding a genre with a new ID give the expected 1 deletion in
    // sections[2] and 1 addition in sections[4].
    countries.RemoveChild(countries.FirstChild());
    XmlNode genre = add.FindChild("Genres").AppendCopy(add.FindChild("Genres").FirstChild());
    genre.FindChild("ID").SetText("g-new");
    return doc;
}

// The reference service computes the changes between two versions; the client's merge
// of them must give the newest catalogue's records.
TEST(UpdateWithService, FirstAndLaterStartReachTheNewestCatalogue) {
    ASSERT_TRUE(std::filesystem::exists(ServiceProgram()))
        << "the catalogue service program is missing: " << ServiceProgram();
    TempDir store;
    TempDir folder;
    std::filesystem::path v1 = SharedTestData() / "iptvorg-2k.xml";
    ProgramResult published = Publish(store / "store", v1);
    ASSERT_EQ(published.exitCode, 0) << published.err;
    ServiceProcess service(store / "store");
    // mod64.dll holds the service address the client posts to, followed by a CR LF.
    WriteFile(folder / "mod64.dll", service.Url() + "\r\n");

    {
        // The inner scope ends the client before DataTV.xml is read back below.
        CXMLUpdate client(folder.path(), CSettings(folder.path()).ReadValue(kGuidKey));
        client.SetMainVersion("4");
        client.SetMinorVersion("8");
        client.Run();
        ASSERT_TRUE(client.Succeeded()) << client.FailureReason();
        EXPECT_EQ(client.Summary().versionAfter, "1");
        EXPECT_EQ(client.Summary().sections[0].added, 2000u);
        // A first start logs three records.
        EXPECT_EQ(LogValues(folder.path()).size(), 3u);
        EXPECT_FALSE(client.newVersionAvailable());
        EXPECT_GT(std::filesystem::file_size(folder / "img.jpg"), 100u);
    }
    XmlDocument first = XmlDocument::LoadFile(folder / "DataTV.xml");
    EXPECT_EQ(SectionRecords(first), SectionRecords(XmlDocument::LoadFile(v1)));

    XmlDocument changed = ChangedCatalogue(v1);
    changed.SaveFile(store / "v2.xml");
    published = Publish(store / "store", store / "v2.xml");
    ASSERT_EQ(published.exitCode, 0) << published.err;
    {
        CXMLUpdate client(folder.path(), CSettings(folder.path()).ReadValue(kGuidKey));
        client.SetMainVersion("4");
        client.SetMinorVersion("8");
        client.Run();
        ASSERT_TRUE(client.Succeeded()) << client.FailureReason();
        // A later start logs 15 records, against 3 on the first start.
        EXPECT_EQ(LogValues(folder.path()).size(), 15u);
        const UpdateSummary& s = client.Summary();
        EXPECT_EQ(s.versionBefore, "1");
        EXPECT_EQ(s.versionAfter, "2");
        EXPECT_EQ(s.sections[0].added, 3u);
        EXPECT_EQ(s.sections[0].deleted, 10u);
        EXPECT_EQ(s.sections[0].replaced + s.statusChanges, 8u);
        EXPECT_EQ(s.sections[2].deleted, 1u);
        EXPECT_EQ(s.sections[4].added, 1u);
        // A later start keeps the reply as temp.xml.
        EXPECT_TRUE(std::filesystem::exists(folder / "temp.xml"));
    }
    XmlDocument merged = XmlDocument::LoadFile(folder / "DataTV.xml");
    EXPECT_EQ(SectionRecords(merged), SectionRecords(changed));
    XmlNode versions = FindDataRoot(merged).FindChild("Versions");
    // After the merge, Versions holds the new ID 2 and is followed only by HelpLink, so both
    // groups end the data root.
    EXPECT_EQ(ElementText(versions.FirstChild().FindChild("ID")), "2");
    EXPECT_EQ(versions.NextSibling().Name(), "HelpLink");
    EXPECT_TRUE(versions.NextSibling().NextSibling().IsNull());
}

}  // namespace
}  // namespace pelnatro
