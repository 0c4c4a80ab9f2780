// Playlists as catalogue sources against a real local HTTP server: editions with ETag and
// 304, gzip, the ways a fetch goes wrong (each leaving every file byte for byte as it was),
// a shrunken edition held, favourites through three editions, and two playlists beside the
// catalogue service's records, one removed.

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <set>

#include "core/catalogue/CatalogueMerge.h"
#include "core/catalogue/CatalogueText.h"
#include "core/catalogue/XmlDom.h"
#include "core/catalogue/Xmllogging.h"
#include "core/catalogue/Xmlupdate.h"
#include "core/channels/FavouritesStore.h"
#include "core/settings/Settings.h"
#include "core/settings/SettingsKeys.h"
#include "core/sources/PlaylistFetch.h"
#include "core/sources/SourceList.h"
#include "core/sources/SourcesUpdate.h"
#include "support/LoopbackServer.h"
#include "support/PlaylistServer.h"
#include "support/TestSupport.h"

namespace pelnatro::test {
namespace {

std::string Entry(const std::string& name, const std::string& link,
                  const std::string& attributes = "") {
    return "#EXTINF:-1 tvg-name=\"" + name + "\"" + (attributes.empty() ? "" : " ") + attributes +
           "," + name + "\n" + link + "\n";
}

// A playlist of n channels "Channel i" on http://h/i.
std::string Playlist(std::size_t n, std::size_t first = 0) {
    std::string text = "#EXTM3U\n";
    for (std::size_t i = first; i < first + n; ++i) {
        text += Entry("Channel " + std::to_string(i), "http://h/" + std::to_string(i),
                      "tvg-country=\"Spain\" group-title=\"News\"");
    }
    return text;
}

// The catalogue's TvChannels records by ID, each as its field values.
std::map<std::string, std::map<std::string, std::string>> Channels(
    const std::filesystem::path& folder) {
    // Reads the saved file rather than anything in memory, so the checks see what was stored. A
    // second record with the same ID would merge into the first one's map.
    XmlDocument doc = XmlDocument::LoadFile(folder / "DataTV.xml");
    std::map<std::string, std::map<std::string, std::string>> out;
    for (XmlNode r = FindDataRoot(doc).FindChild("ADD").FindChild("TvChannels").FirstChild();
         !r.IsNull(); r = r.NextSibling()) {
        auto& fields = out[ElementText(r.FindChild("ID"))];
        for (XmlNode f = r.FirstChild(); !f.IsNull(); f = f.NextSibling()) {
            fields[f.Name()] = ElementText(f);
        }
    }
    return out;
}

// Every record of the catalogue whose ID (or channelID) has no ":" - the service's own.
std::string ServiceRecords(const std::filesystem::path& folder) {
    XmlDocument doc = XmlDocument::LoadFile(folder / "DataTV.xml");
    std::string out;
    XmlNode add = FindDataRoot(doc).FindChild("ADD");
    for (std::string_view section : kCatalogueSections) {
        for (XmlNode r = add.FindChild(section).FirstChild(); !r.IsNull(); r = r.NextSibling()) {
            // Only the ID child is checked. Playlist records carry a key and ":" there, such as
            // "s1:1", while the service's records do not. The serialized records are joined in
            // section order, so two equal results mean the service's records are unchanged byte
            // for byte.
            if (ElementText(r.FindChild("ID")).find(':') == std::string::npos) {
                out += r.Serialize();
            }
        }
    }
    return out;
}

using Framing = PlaylistAnswer::Framing;

// A path's answer, said field by field.
struct Answer : PlaylistAnswer {
    // Each setter returns the answer, so a case reads as one chain. Answer adds no fields, so
    // passing it where a PlaylistAnswer is taken keeps every value.
    Answer& Body(std::string v) {
        body = std::move(v);
        return *this;
    }
    Answer& Etag(std::string v) {
        etag = std::move(v);
        return *this;
    }
    Answer& LastModified(std::string v) {
        lastModified = std::move(v);
        return *this;
    }
    Answer& Status(int v) {
        status = v;
        return *this;
    }
    Answer& Gzip(bool v) {
        gzip = v;
        return *this;
    }
    // Sent framed so, and only its first sent bytes as coded.
    Answer& Cut(Framing how, std::size_t sent) {
        framing = how;
        sentBytes = sent;
        return *this;
    }
    Answer& DelayMs(int v) {
        delayMs = v;
        return *this;
    }
};

// Members start in declaration order: the folder first, then the log in it, then the update that
// writes through the log. Reordering them would use the folder before it exists.
struct Folder {
    std::unique_ptr<TempDir> dir = SampleCatalogueFolder();
    CXMLLog log{dir->path()};
    SourcesUpdate update{dir->path(), log};
    const std::filesystem::path& path() const { return dir->path(); }
};

// The limits keep each case short. Six or thirty channels fit under the 4096-byte cap and a
// hundred do not, and the 2500 ms delay exceeds the one-second stall limit.
TEST(PlaylistSourcesTest, AFailingSourceNamesItselfAndTheCauseAndChangesNothingStored) {
    PlaylistServer server;
    server.Set("/list.m3u", Answer().Body(Playlist(6)).Etag("\"e1\""));
    Folder folder;
    FetchLimits limits;
    limits.connectTimeout = std::chrono::milliseconds(2000);
    limits.stallTimeout = std::chrono::seconds(1);
    limits.maxBytes = 4096;
    folder.update.SetLimits(limits);
    // The source is added while the server still gives the six-channel edition, so every failure
    // below is checked against those six stored channels.
    folder.update.Add(server.Url("/list.m3u"), "News");
    // The junk is 3000 bytes, where byte i is i × 7919 mod 256. Its first byte is 0.
    std::string junk(3000, '\0');
    for (std::size_t i = 0; i < junk.size(); ++i) {
        junk[i] = static_cast<char>(i * 7919 % 256);
    }
    // Half the gzip size of the thirty-channel playlist ends the compressed data midway. Twenty
    // bytes past the last "#EXTINF" falls inside that entry's line, before its link.
    const std::size_t zipHalf = Gzip(Playlist(30)).size() / 2;
    const std::size_t insideEntry = Playlist(30).rfind("#EXTINF") + 20;
    struct Case {
        const char* what;
        PlaylistAnswer answer;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"not found", Answer().Status(404).Body("no"), "no such playlist (HTTP 404)"},
        {"a login", Answer().Status(401).Body("no"), "asks for a login (HTTP 401)"},
        {"a server error", Answer().Status(500).Body("no"), "answered HTTP 500"},
        {"a web page", Answer().Body("\n<!DOCTYPE html><html><body>Sign in</body></html>"), "HTML"},
        {"binary junk", Answer().Body(junk), "binary data"},
        {"past the size limit", Answer().Body(Playlist(100)), "larger than"},
        {"text that is no playlist", Answer().Body("hello\nworld\n"), "not a playlist"},
        {"an empty answer", Answer().Body(""), "empty"},
        {"a slow server", Answer().Body(Playlist(6)).DelayMs(2500), "stalled"},
        // Cut off: only what arrived whole counts, however the server ended the answer.
        {"short of its length", Answer().Body(Playlist(30)).Cut(Framing::Length, 1000),
         "the download was cut off after 1000 bytes"},
        {"without its last chunk", Answer().Body(Playlist(30)).Cut(Framing::Chunked, 2000),
         "the download was cut off after 2000 bytes"},
        {"gzip closed at half", Answer().Body(Playlist(30)).Gzip(true).Cut(Framing::Close, zipHalf),
         "the download was cut off after " + std::to_string(zipHalf) +
             " bytes (its compressed data ends early)"},
        {"closed inside an entry", Answer().Body(Playlist(30)).Cut(Framing::Close, insideEntry),
         "the download was cut off after " + std::to_string(insideEntry) +
             " bytes (it ends inside an #EXTINF entry)"},
    };
    // The catalogue is read once, and each case must leave it byte for byte as it is.
    const std::string catalogue = ReadFile(folder.path() / "DataTV.xml");
    const std::string favourites = "";
    for (const Case& c : cases) {
        server.Set("/list.m3u", c.answer);
        std::vector<SourceOutcome> out = folder.update.Refresh();
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].result, SourceOutcome::Result::Failed) << c.what;
        EXPECT_NE(out[0].message.find("source \"News\" (" + server.Url("/list.m3u") + ")"),
                  std::string::npos)
            << c.what << ": " << out[0].message;
        EXPECT_NE(out[0].message.find(c.expected), std::string::npos)
            << c.what << ": " << out[0].message;
        EXPECT_EQ(ReadFile(folder.path() / "DataTV.xml"), catalogue) << c.what;
        const SourceList list(folder.path());
        // The stored count stays at six from the first edition, and the failure message is kept on
        // the source.
        EXPECT_EQ(list.Sources().at(0).channels, 6u) << c.what;
        EXPECT_EQ(list.Sources().at(0).error, out[0].message) << c.what;
    }

    // A refused connection, and adding a source that fails: it is not kept.
    const std::string refused = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/x.m3u";
    try {
        folder.update.Add(refused, "Gone");
        ADD_FAILURE() << "a refused source was added";
    } catch (const SourceError& e) {
        EXPECT_NE(std::string(e.what()).find("source \"Gone\""), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("cannot reach"), std::string::npos) << e.what();
    }
    // The refused source was not kept, so the list still holds only the first source.
    EXPECT_EQ(SourceList(folder.path()).Sources().size(), 1u);
    EXPECT_EQ(ReadFile(folder.path() / "DataTV.xml"), catalogue);
    // The log keeps the refresh failures, the 404 among them.
    EXPECT_NE(ReadFile(folder.path() / "Log.xml").find("no such playlist (HTTP 404)"),
              std::string::npos);
}

// A playlist with nothing to play is refused as a new source, and leaves no file behind: not
// an empty catalogue, not a sources.xml, not a line that it added 0 channels.
TEST(PlaylistSourcesTest, APlaylistWithoutEntriesCreatesNoFile) {
    PlaylistServer server;
    // The answer has the header and a url-tvg attribute but no entry.
    server.Set("/empty.m3u", Answer().Body("#EXTM3U url-tvg=\"http://h/g.xml\"\n"));
    TempDir empty;
    {
        // The scope ends the log and the update before the files are checked, so whatever they
        // leave is on disk by then.
        CXMLLog log(empty.path());
        SourcesUpdate update(empty.path(), log);
        try {
            update.Add(server.Url("/empty.m3u"), "Nothing");
            ADD_FAILURE() << "a playlist without entries was added";
        } catch (const SourceError& e) {
            EXPECT_NE(std::string(e.what()).find("the playlist holds no playable entry"),
                      std::string::npos)
                << e.what();
        }
    }
    EXPECT_FALSE(std::filesystem::exists(empty / "DataTV.xml"));
    EXPECT_FALSE(std::filesystem::exists(empty / "sources.xml"));
    // A log file may exist, but it must not report zero channels added.
    if (std::filesystem::exists(empty / "Log.xml")) {
        EXPECT_EQ(ReadFile(empty / "Log.xml").find("0 channels"), std::string::npos);
    }

    Folder folder;
    server.Set("/list.m3u", Answer().Body(Playlist(3)));
    folder.update.Add(server.Url("/list.m3u"), "News");
    const std::string catalogue = ReadFile(folder.path() / "DataTV.xml");
    const std::string sources = ReadFile(folder.path() / "sources.xml");
    // A failed Add into a folder that already has a source leaves both of its files unchanged.
    EXPECT_THROW(folder.update.Add(server.Url("/empty.m3u"), "Nothing"), SourceError);
    EXPECT_EQ(ReadFile(folder.path() / "DataTV.xml"), catalogue);
    EXPECT_EQ(ReadFile(folder.path() / "sources.xml"), sources);
}

// A playlist whose last entry lacks its link stopped inside that entry.
TEST(PlaylistSourcesTest, APlaylistEndingInsideAnEntryLooksCutOff) {
    // PlaylistCutOffReason gives an empty string for text that ends whole. A missing final
    // newline, a trailing #EXTGRP or blank lines after a complete entry, a bare header and empty
    // text all count as whole. An #EXTINF with no link after it ends cut, even when #EXTVLCOPT and
    // blank lines follow, and the tag counts in lower case too.
    const std::string entry = "#EXTM3U\n#EXTINF:-1,A\nhttp://a\n";
    struct Case {
        std::string text;
        bool cut;
    } cases[] = {
        {entry, false},
        {"#EXTM3U\r\n#EXTINF:-1,A\r\nhttp://a", false},
        {entry + "#EXTGRP:News\r\n\r\n", false},
        {"#EXTM3U\n", false},
        {"", false},
        {entry + "#EXTINF:-1,B", true},
        {entry + "#EXTINF:-1 tvg-name=\"B", true},
        {entry + "#EXTINF:-1,B\n#EXTVLCOPT:http-user-agent=x\n\n  \n", true},
        {"#extinf:-1,B\n", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(!PlaylistCutOffReason(c.text).empty(), c.cut) << c.text;
    }
}

TEST(PlaylistSourcesTest, AnUnchangedEditionCostsNeitherADownloadNorASave) {
    PlaylistServer server;
    // The first source has an ETag and is sent gzip; the second has only a Last-Modified. With no
    // name given, each is named after its file, "etag" and "dated".
    server.Set("/etag.m3u", Answer().Body(Playlist(50)).Etag("\"v1\"").Gzip(true));
    server.Set("/dated.m3u",
               Answer().Body(Playlist(5, 100)).LastModified("Sun, 13 Dec 2026 10:00:00 GMT"));
    Folder folder;
    EXPECT_EQ(folder.update.Add(server.Url("/etag.m3u"), "").changes.channels, 50u);
    EXPECT_EQ(folder.update.Add(server.Url("/dated.m3u"), "").changes.channels, 5u);
    // Only the gzip answer is counted, so the count is one.
    EXPECT_EQ(server.GzipCount(), 1u);
    const std::string catalogue = ReadFile(folder.path() / "DataTV.xml");

    std::vector<SourceOutcome> out = folder.update.Refresh();
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].name, "etag");
    EXPECT_EQ(out[1].name, "dated");
    for (const SourceOutcome& o : out) {
        EXPECT_EQ(o.result, SourceOutcome::Result::Unchanged) << o.name;
    }
    // Both refreshes were answered 304, and the catalogue stayed as it was.
    EXPECT_EQ(server.NotModifiedCount(), 2u);
    EXPECT_EQ(ReadFile(folder.path() / "DataTV.xml"), catalogue);
    std::size_t conditional = 0;
    // The server keeps every request it got. The two Adds asked without conditions, so exactly the
    // two refresh requests carry If-None-Match or If-Modified-Since.
    for (const std::string& request : server.Requests()) {
        conditional +=
            request.find("If-None-Match: \"v1\"") != std::string::npos ||
            request.find("If-Modified-Since: Sun, 13 Dec 2026 10:00:00 GMT") != std::string::npos;
    }
    EXPECT_EQ(conditional, 2u);

    // A catalogue that lost the records (a service's whole catalogue replaced the file) is
    // filled again without a conditional request.
    WriteFile(folder.path() / "DataTV.xml", ReadFile(SampleCatalogue()));
    // Refresh({"etag"}) refreshes only that source, and all fifty of its channels come back as
    // added.
    out = folder.update.Refresh({"etag"});
    EXPECT_EQ(out.at(0).result, SourceOutcome::Result::Updated);
    EXPECT_EQ(out.at(0).changes.added, 50u);

    // The same while fetching beside the service's update, which replaces the file after
    // the fetch asked for a newer edition only: the edition is fetched whole after all.
    folder.update.StartFetch();
    WriteFile(folder.path() / "DataTV.xml", ReadFile(SampleCatalogue()));
    out = folder.update.Refresh();
    ASSERT_EQ(out.size(), 2u);
    for (const SourceOutcome& o : out) {
        EXPECT_EQ(o.result, SourceOutcome::Result::Updated) << o.name;
    }
    // Both sources must come back whole: 50 + 5 = 55 added.
    EXPECT_EQ(out[0].changes.added + out[1].changes.added, 55u);
}

TEST(PlaylistSourcesTest, FavouritesFollowTheirChannelsThroughThreeEditions) {
    PlaylistServer server;
    Folder folder;
    // Each channel names two countries and two groups.
    const std::string attrs = "tvg-country=\"BR;PT\" group-title=\"News;Sport\"";
    server.Set("/p.m3u", Answer().Body("#EXTM3U\n" + Entry("Alpha", "http://h/a", attrs) +
                                       Entry("Beta", "http://h/b", attrs) +
                                       Entry("Gamma", "http://h/g", attrs)));
    folder.update.Add(server.Url("/p.m3u"), "P");
    // The first edition sets the IDs. Names are mapped to them so that later editions can be
    // checked against the same IDs.
    auto first = Channels(folder.path());
    std::map<std::string, std::string> idOf;
    for (const auto& [id, fields] : first) {
        idOf[fields.at("name")] = id;
    }
    ASSERT_TRUE(idOf.contains("Beta"));
    // A playlist's country record IDs start with "p:c:", unlike the service's.
    EXPECT_EQ(first[idOf["Beta"]]["countryID"].substr(0, 4), "p:c:");
    // The favourite is a copy of the record as the catalogue text holds it.
    const std::string catalogueText = ReadFile(folder.path() / "DataTV.xml");
    // RecordScanner walks the record texts of the catalogue, and the record whose ID is Beta's is
    // kept whole.
    RecordScanner scanner(catalogueText);
    std::string_view record;
    std::string betaRecord;
    while (scanner.Next(record)) {
        if (FieldValue(record, "ID") == idOf["Beta"]) {
            betaRecord = std::string(record);
        }
    }
    ASSERT_FALSE(betaRecord.empty());
    // The favourites file holds just that record, followed by CR LF.
    WriteFile(folder.path() / "favourites.xml", betaRecord + "\r\n");

    // Second edition: Beta moved to a new link, Gamma renamed on its old link.
    server.Set("/p.m3u", Answer().Body("#EXTM3U\n" + Entry("Alpha", "http://h/a", attrs) +
                                       Entry("Beta", "http://h/b2", attrs) +
                                       Entry("Gamma HD", "http://h/g", attrs)));
    // Beta keeps its ID with a new link and Gamma keeps its ID with a new name. So both count as
    // changed, not as removed and added, and the favourite follows Beta's new link under the same
    // ID.
    std::vector<SourceOutcome> out = folder.update.Refresh();
    ASSERT_EQ(out.at(0).result, SourceOutcome::Result::Updated) << out[0].message;
    EXPECT_EQ(out[0].changes.changed, 2u);
    EXPECT_EQ(out[0].favourites, 1u);
    auto second = Channels(folder.path());
    EXPECT_EQ(second[idOf["Beta"]]["link"], "http://h/b2");
    EXPECT_EQ(second[idOf["Gamma"]]["name"], "Gamma HD");
    FavouritesStore favourites(folder.path() / "favourites.xml");
    EXPECT_EQ(favourites.Names(), std::vector<std::string>{"Beta"});
    EXPECT_EQ(FieldValue(favourites.Text(), "link"), "http://h/b2");
    EXPECT_EQ(FieldValue(favourites.Text(), "ID"), idOf["Beta"]);

    // Third edition: Beta is gone; its favourite stays as it was.
    server.Set("/p.m3u", Answer().Body("#EXTM3U\n" + Entry("Alpha", "http://h/a", attrs) +
                                       Entry("Gamma HD", "http://h/g", attrs) +
                                       Entry("Delta", "http://h/d", attrs)));
    out = folder.update.Refresh();
    // Beta counts as removed and Delta as added; the favourite keeps its last link.
    EXPECT_EQ(out.at(0).changes.removed, 1u);
    EXPECT_EQ(out[0].changes.added, 1u);
    EXPECT_FALSE(Channels(folder.path()).contains(idOf["Beta"]));
    EXPECT_EQ(FieldValue(FavouritesStore(folder.path() / "favourites.xml").Text(), "link"),
              "http://h/b2");
}

TEST(PlaylistSourcesTest, TwoPlaylistsAndTheServiceSideBySideOneRemoved) {
    PlaylistServer server;
    Folder folder;
    // The service's records are captured before any playlist is added.
    const std::string service = ServiceRecords(folder.path());
    server.Set("/one.m3u",
               Answer().Body(Playlist(4) + Entry("Shared", "http://h/shared",
                                                 "tvg-country=\"XX\" group-title=\"Odd\"")));
    server.Set("/two.m3u",
               Answer().Body(Playlist(3, 10) + Entry("Other", "http://h/o",
                                                     "tvg-country=\"XX\" group-title=\"Odd\"")));
    // Sources are keyed in the order they are added, so One gets "s1" and Two gets "s2".
    folder.update.Add(server.Url("/one.m3u"), "One");
    folder.update.Add(server.Url("/two.m3u"), "Two");
    auto both = Channels(folder.path());
    std::size_t one = 0, two = 0;
    std::string countryXX;
    // One has 4 + 1 = 5 channels and Two has 3 + 1 = 4. "Other" gives the ID of the country "XX"
    // that both playlists name.
    for (const auto& [id, fields] : both) {
        one += id.starts_with("s1:") ? 1 : 0;
        two += id.starts_with("s2:") ? 1 : 0;
        if (fields.at("name") == "Other") {
            countryXX = fields.at("countryID");
        }
    }
    EXPECT_EQ(one, 5u);
    EXPECT_EQ(two, 4u);
    EXPECT_EQ(ServiceRecords(folder.path()), service);

    // Removing One leaves Two's records, the country both use and the service's as they were.
    std::map<std::string, std::map<std::string, std::string>> twoBefore;
    for (const auto& [id, fields] : both) {
        if (id.starts_with("s2:")) {
            twoBefore[id] = fields;
        }
    }
    // Remove returns the number of channels it took out, here One's five.
    EXPECT_EQ(folder.update.Remove("One"), 5u);
    auto after = Channels(folder.path());
    std::map<std::string, std::map<std::string, std::string>> rest;
    for (const auto& [id, fields] : after) {
        EXPECT_FALSE(id.starts_with("s1:")) << id;
        if (id.starts_with("s2:")) {
            rest[id] = fields;
        }
    }
    EXPECT_EQ(rest, twoBefore);
    EXPECT_EQ(ServiceRecords(folder.path()), service);
    const std::string text = ReadFile(folder.path() / "DataTV.xml");
    // The "XX" country stays, because Two still uses it.
    EXPECT_NE(text.find("<ID>" + countryXX + "</ID>"), std::string::npos);

    // A change reply of the service (a deletion of every ID it could name) leaves Two alone.
    CXMLUpdate serviceUpdate(folder.path(), CSettings(folder.path()).ReadValue(kGuidKey));
    // The sample catalogue serves as the service's reply.
    std::string reply = ReadFile(SampleCatalogue());
    serviceUpdate.RunWithReply(reply);
    ASSERT_TRUE(serviceUpdate.Succeeded()) << serviceUpdate.FailureReason();
    std::size_t twoLeft = 0;
    for (const auto& [id, fields] : Channels(folder.path())) {
        twoLeft += id.starts_with("s2:") ? 1 : 0;
    }
    // All four of Two's channels remain after the service's run.
    EXPECT_EQ(twoLeft, 4u);

    // Removing Two as well takes the playlists' own country with it.
    folder.update.Remove("Two");
    // With no playlist left naming it, the "XX" country is gone.
    EXPECT_EQ(ReadFile(folder.path() / "DataTV.xml").find("<ID>" + countryXX + "</ID>"),
              std::string::npos);
    EXPECT_EQ(ServiceRecords(folder.path()), service);
}

TEST(PlaylistSourcesTest, NewEditionsJoinTheCatalogueServicesOneSave) {
    PlaylistServer server;
    Folder folder;
    // The first edition has three channels under ETag "1"; the server then offers four under "2".
    server.Set("/j.m3u", Answer().Body(Playlist(3)).Etag("\"1\""));
    folder.update.Add(server.Url("/j.m3u"), "J");
    server.Set("/j.m3u", Answer().Body(Playlist(4)).Etag("\"2\""));

    // The service's next version: the same records under a new catalogue version.
    std::string reply = ReadFile(SampleCatalogue());
    // Searching with the following <main> finds the versions record. Replacing its first ten
    // characters, "<ID>1</ID>", moves it to version 2.
    const std::size_t at = reply.find("<ID>1</ID><main>4</main>");
    ASSERT_NE(at, std::string::npos);
    reply.replace(at, 10, "<ID>2</ID>");
    CXMLUpdate service(folder.path(), CSettings(folder.path()).ReadValue(kGuidKey));
    // The sources share the service's log, and the fetch starts before the service runs.
    SourcesUpdate sources(folder.path(), service.log());
    sources.StartFetch();
    // Before saving, the service hands the catalogue root to the sources, which merge their
    // fetched editions into it, so one save holds both.
    service.SetBeforeSave([&sources](XmlNode root) { sources.MergeInto(root); });
    service.RunWithReply(reply);
    ASSERT_TRUE(service.Succeeded()) << service.FailureReason();
    EXPECT_TRUE(sources.MergedInto());
    // Complete(true) reports that save: one channel added, from three to four, and the new ETag
    // stored.
    const std::vector<SourceOutcome> out = sources.Complete(true);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].result, SourceOutcome::Result::Updated);
    EXPECT_EQ(out[0].changes.added, 1u);
    const std::string text = ReadFile(folder.path() / "DataTV.xml");
    EXPECT_NE(text.find("<Versions><Record><ID>2</ID>"), std::string::npos);
    EXPECT_NE(text.find("<name>Channel 3</name>"), std::string::npos);
    EXPECT_EQ(SourceList(folder.path()).Sources().at(0).etag, "\"2\"");

    // A run that saves nothing keeps nothing of the editions either.
    server.Set("/j.m3u", Answer().Body(Playlist(5)).Etag("\"3\""));
    // The reply already holds version 2, which now becomes 3.
    reply.replace(reply.find("<ID>2</ID><main>4</main>"), 10, "<ID>3</ID>");
    CXMLUpdate failing(folder.path(), CSettings(folder.path()).ReadValue(kGuidKey));
    SourcesUpdate later(folder.path(), failing.log());
    later.StartFetch();
    // The hook merges and then throws, so the service's save fails after the editions were merged
    // in memory.
    failing.SetBeforeSave([&later](XmlNode root) {
        later.MergeInto(root);
        throw std::runtime_error("the disk is full");
    });
    failing.RunWithReply(reply);
    EXPECT_FALSE(failing.Succeeded());
    // Complete(false) reports the edition as failed, and the file and the stored ETag stay as they
    // were.
    const std::vector<SourceOutcome> lost = later.Complete(false);
    EXPECT_EQ(lost.at(0).result, SourceOutcome::Result::Failed);
    EXPECT_EQ(ReadFile(folder.path() / "DataTV.xml"), text);
    EXPECT_EQ(SourceList(folder.path()).Sources().at(0).etag, "\"2\"");
}

// Four of ten and none of ten are held, while five of ten is not. So an edition is held when it
// has fewer than half the stored channels.
TEST(PlaylistSourcesTest, AShrunkenEditionIsHeldUntilConfirmed) {
    PlaylistServer server;
    Folder folder;
    server.Set("/s.m3u", Answer().Body(Playlist(10)).Etag("\"1\""));
    folder.update.Add(server.Url("/s.m3u"), "S");
    const std::string catalogue = ReadFile(folder.path() / "DataTV.xml");
    // Each held edition leaves the catalogue unchanged, marks the source as pending and names the
    // old count in its description.
    for (const std::string& edition : {Playlist(4), std::string("#EXTM3U\n")}) {
        server.Set("/s.m3u", Answer().Body(edition).Etag("\"2\""));
        std::vector<SourceOutcome> out = folder.update.Refresh();
        EXPECT_EQ(out.at(0).result, SourceOutcome::Result::Held);
        EXPECT_NE(DescribeOutcome(out[0]).find("instead of 10"), std::string::npos);
        EXPECT_EQ(ReadFile(folder.path() / "DataTV.xml"), catalogue);
        EXPECT_TRUE(SourceList(folder.path()).Sources().at(0).shrinkPending);
    }
    // Half of them is no shrink to hold.
    server.Set("/s.m3u", Answer().Body(Playlist(5)).Etag("\"3\""));
    EXPECT_EQ(folder.update.Refresh().at(0).result, SourceOutcome::Result::Updated);
    server.Set("/s.m3u", Answer().Body(Playlist(1)).Etag("\"4\""));
    // After five were stored, an edition of one is held.
    EXPECT_EQ(folder.update.Refresh().at(0).result, SourceOutcome::Result::Held);
    // Passing true with the source's name confirms the held edition. It is saved with its one
    // channel, and the pending mark is cleared.
    std::vector<SourceOutcome> out = folder.update.Refresh({"S"}, true);
    EXPECT_EQ(out.at(0).result, SourceOutcome::Result::Updated);
    EXPECT_EQ(out[0].changes.channels, 1u);
    EXPECT_FALSE(SourceList(folder.path()).Sources().at(0).shrinkPending);
}

TEST(PlaylistSourcesTest, WhatAPlaylistSaysReachesTheRecords) {
    TempDir dir;
    const std::filesystem::path file = dir / "mine.m3u";
    WriteFile(file,
              "#EXTM3U\n"
              "#EXTINF:-1 tvg-id=\"a.br\" tvg-logo=\"http://l/a.png\" tvg-country=\"BR;PT\" "
              "tvg-language=\"por\" tvg-chno=\" 007 \" group-title=\"News;Kids\",Canal A (720p)\n"
              "#EXTVLCOPT:http-user-agent=Box/2\n#EXTVLCOPT:http-referrer=http://r/\n"
              "http://h/a.m3u8\n"
              "#EXTINF:-1 radio=\"true\" tvg-chno=\"5.1\" tvg-country=\"ZZ\",R\xE1"
              "dio\nhttp://h/r\n"
              "#EXTINF:-1,Music\nhttp://h/m.mp3|User-Agent=X%2F1\n"
              "#EXTINF:-1,No link here\n");
    CXMLLog log(dir.path());
    SourcesUpdate update(dir.path(), log);
    SourceOutcome o = update.Add(file.string(), "");
    // The file source is read from its path and named after the file, "mine".
    EXPECT_EQ(o.name, "mine");
    EXPECT_EQ(o.changes.channels, 3u);
    EXPECT_EQ(o.skipped, 1u);
    auto channels = Channels(dir.path());
    ASSERT_EQ(channels.size(), 3u);
    // Channel IDs follow playlist order from "s1:1".
    const auto& a = channels.at("s1:1");
    // The quality in brackets leaves the name and becomes the description, and the TV entry gets
    // type 0.
    EXPECT_EQ(a.at("name"), "Canal A");
    EXPECT_EQ(a.at("description"), "Quality: 720p.");
    EXPECT_EQ(a.at("typeChannel"), "0");
    EXPECT_EQ(a.at("tvgID"), "a.br");
    EXPECT_EQ(a.at("logo"), "http://l/a.png");
    EXPECT_EQ(a.at("userAgent"), "Box/2");
    EXPECT_EQ(a.at("referrer"), "http://r/");
    // The number " 007 " is stored as "7".
    EXPECT_EQ(a.at("chno"), "7");
    // A number the list could not order by is not kept.
    EXPECT_EQ(channels.at("s1:2").count("chno"), 0u);
    EXPECT_EQ(channels.at("s1:2").at("name"),
              "R\xC3\xA1"
              "dio");
    // Both the entry marked radio and the "Music" entry on its .mp3 link are stored with type 1.
    EXPECT_EQ(channels.at("s1:2").at("typeChannel"), "1");
    EXPECT_EQ(channels.at("s1:3").at("typeChannel"), "1");
    EXPECT_EQ(channels.at("s1:3").at("userAgent"), "X/1");

    XmlDocument doc = XmlDocument::LoadFile(dir / "DataTV.xml");
    std::map<std::string, std::string> names;
    XmlNode add = FindDataRoot(doc).FindChild("ADD");
    // Countries, languages and genres are mapped by ID, to check what each record points to.
    for (std::string_view section : {"Countries", "Languages", "Genres"}) {
        for (XmlNode r = add.FindChild(section).FirstChild(); !r.IsNull(); r = r.NextSibling()) {
            names[ElementText(r.FindChild("ID"))] = ElementText(r.FindChild("name"));
        }
    }
    // "BR;PT" stores Brazil as the country, "por" becomes Portuguese, and the unknown "ZZ" is kept
    // as its own name.
    EXPECT_EQ(names.at(a.at("countryID")), "Brazil");
    EXPECT_EQ(names.at(a.at("languageID")), "Portuguese");
    EXPECT_EQ(names.at(channels.at("s1:2").at("countryID")), "ZZ");
    std::set<std::string> genres;
    for (XmlNode r = add.FindChild("ChannelToGenre").FirstChild(); !r.IsNull();
         r = r.NextSibling()) {
        if (ElementText(r.FindChild("channelID")) == "s1:1") {
            genres.insert(names.at(ElementText(r.FindChild("genreID"))));
        }
    }
    // Each ";"-separated group becomes a genre link of the channel.
    EXPECT_EQ(genres, (std::set<std::string>{"News", "Kids"}));
    EXPECT_NE(ReadFile(dir / "Log.xml").find("1 entries left out: line 10 (the entry has no link)"),
              std::string::npos)
        << ReadFile(dir / "Log.xml");

    // An unchanged file is not read again.
    EXPECT_EQ(update.Refresh().at(0).result, SourceOutcome::Result::Unchanged);
}

// Every record of the source with key (its channels and genre links), as stored.
std::string SourceRecords(const std::filesystem::path& folder, const std::string& key) {
    XmlDocument doc = XmlDocument::LoadFile(folder / "DataTV.xml");
    std::string out;
    XmlNode add = FindDataRoot(doc).FindChild("ADD");
    // The prefix is the key plus ":", so key "s1" does not take records of "s10".
    for (std::string_view section : {"TvChannels", "ChannelToGenre"}) {
        for (XmlNode r = add.FindChild(section).FirstChild(); !r.IsNull(); r = r.NextSibling()) {
            if (ElementText(r.FindChild("ID")).starts_with(key + ":")) {
                out += r.Serialize();
            }
        }
    }
    return out;
}

TEST(PlaylistSourcesTest, ABinaryEditionFailsAloneAndTheOtherSourcesMerge) {
    PlaylistServer server;
    server.Set("/good.m3u", Answer().Body(Playlist(6)).Etag("\"g1\""));
    server.Set("/bad.m3u", Answer().Body(Playlist(8, 100)).Etag("\"b1\""));
    Folder folder;
    folder.update.Add(server.Url("/good.m3u"), "Good");
    folder.update.Add(server.Url("/bad.m3u"), "Bad");
    // The key the source list stored for the second source, "Bad".
    const std::string badKey = SourceList(folder.path()).Find("Bad")->key;
    const std::string badRecords = SourceRecords(folder.path(), badKey);
    ASSERT_NE(badRecords.find("Channel 107"), std::string::npos);
    const std::string service = ServiceRecords(folder.path());

    // The bad one's next edition holds a NUL in a name well past its first 4 KB, where the
    // check of its head does not look.
    std::string binary = Playlist(80, 100);
    // The NUL goes right after "Channel " in "Channel 160", past the first 4096 bytes.
    const std::size_t at = binary.find("Channel 160");
    ASSERT_GT(at, 4096u);
    binary.insert(at + 8, 1, '\0');
    server.Set("/bad.m3u", Answer().Body(binary).Etag("\"b2\""));
    server.Set("/good.m3u", Answer().Body(Playlist(7)).Etag("\"g2\""));

    const std::vector<SourceOutcome> out = folder.update.Refresh();
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].result, SourceOutcome::Result::Updated);
    EXPECT_EQ(out[0].changes.added, 1u);
    EXPECT_EQ(out[1].result, SourceOutcome::Result::Failed);
    EXPECT_EQ(out[1].message, "source \"Bad\" (" + server.Url("/bad.m3u") +
                                  "): it holds binary data (a NUL byte at byte " +
                                  std::to_string(at + 9) + "), not a playlist");
    // Good went from six channels to seven, its seventh stored as "s1:7".
    EXPECT_EQ(Channels(folder.path()).count("s1:7"), 1u);
    // Bad's records, the service's records, and Bad's ETag, count and error all stay as they were.
    EXPECT_EQ(SourceRecords(folder.path(), badKey), badRecords);
    EXPECT_EQ(ServiceRecords(folder.path()), service);
    const SourceList list(folder.path());
    EXPECT_EQ(list.Find("Good")->etag, "\"g2\"");
    EXPECT_EQ(list.Find("Bad")->etag, "\"b1\"");
    EXPECT_EQ(list.Find("Bad")->channels, 8u);
    EXPECT_EQ(list.Find("Bad")->error, out[1].message);
}

TEST(PlaylistSourcesTest, NoTextOfAPlaylistBringsAControlCharacterIntoTheCatalogue) {
    // Through the reader: a file source naming its channels with every control character a
    // line can hold.
    TempDir dir;
    // Every byte from 1 to 31 except LF and CR, then DEL and a two-byte sequence.
    std::string controls;
    for (int b = 1; b < 0x20; ++b) {
        if (b != '\n' && b != '\r') {
            controls += static_cast<char>(b);
        }
    }
    controls += "\x7F\xC2\x9B";
    // Ordinary entries around it, as a playlist has, so that it is not taken for binary data.
    WriteFile(dir / "c.m3u", Playlist(10) + "#EXTINF:-1 group-title=\"G" + controls + "\",A" +
                                 controls + "Z\nhttp://h/a" + controls + "\n" + Playlist(10, 10));
    CXMLLog log(dir.path());
    SourcesUpdate update(dir.path(), log);
    update.Add((dir / "c.m3u").string(), "C");
    const std::string stored = ReadFile(dir / "DataTV.xml");
    // No stored byte is a control byte other than LF, CR or tab.
    for (unsigned char c : stored) {
        EXPECT_TRUE(c >= 0x20 || c == '\n' || c == '\r' || c == '\t') << int(c);
    }
    EXPECT_EQ(stored.find("&#"), std::string::npos);
    EXPECT_NE(stored.find("<name>A Z</name><link>http://h/a </link>"), std::string::npos);

    // Past the reader: whatever bytes an entry holds, each document of the reply reads as
    // XML and the merge takes it.
    M3uPlaylist playlist;
    // Built directly, these entries bypass the reader's cleaning. Title, name, group and link hold
    // each byte from 0 to 31, with DEL and a three-byte sequence.
    for (int b = 0; b < 0x20; ++b) {
        M3uEntry e;
        e.title = std::string("T") + static_cast<char>(b) + "\x7F\xEF\xBF\xBE";
        e.tvgName = e.title;
        e.groupTitle = e.title;
        e.link = "http://h/" + std::to_string(b) + static_cast<char>(b);
        playlist.entries.push_back(e);
    }
    XmlDocument catalogue = XmlDocument::ParseOwned(EmptyCatalogueDocument(), "catalogue");
    SourceChanges changes;
    // SourceChangeReply builds the reply documents for source "s1" against the empty catalogue,
    // and MergeSourceReply must take them without throwing.
    std::vector<std::string> reply =
        SourceChangeReply("s1", playlist, FindDataRoot(catalogue), changes);
    ASSERT_NO_THROW(MergeSourceReply(FindDataRoot(catalogue), std::move(reply)));
    // All 32 entries are stored.
    EXPECT_EQ(SourceChannelCount(FindDataRoot(catalogue), "s1"), 32u);
    for (XmlNode r = FindDataRoot(catalogue).FindChild("ADD").FindChild("TvChannels").FirstChild();
         !r.IsNull(); r = r.NextSibling()) {
        const std::string name = ElementText(r.FindChild("name"));
        // Each name comes out as "T", or as "T" with one trailing space.
        EXPECT_TRUE(name == "T" || name == "T ") << name;
    }
}

TEST(PlaylistSourcesTest, RelativeLinksFollowThePlaylistToWhereItWasRedirected) {
    PlaylistServer server;
    server.Set("/lists/tv.m3u",
               Answer().Body("#EXTM3U\n#EXTINF:-1,A\nlive/a.m3u8\n#EXTINF:-1,B\n../b.ts\n"
                             "#EXTINF:-1,C\n/c.ts\n"));
    // The loopback server answers with one 301 that points at the playlist server.
    LoopbackServer moved({"HTTP/1.1 301 Moved\r\nLocation: " + server.Url("/lists/tv.m3u") +
                          "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"});
    TempDir dir;
    CXMLLog log(dir.path());
    SourcesUpdate update(dir.path(), log);
    // Links are resolved against the playlist's new location, not the old "/old/tv.m3u". So
    // "live/a.m3u8" goes to "/lists/live/a.m3u8" and "../b.ts" to "/b.ts".
    EXPECT_EQ(update.Add(moved.Url("/old/tv.m3u"), "TV").changes.channels, 3u);
    std::set<std::string> links;
    for (const auto& [id, fields] : Channels(dir.path())) {
        links.insert(fields.at("link"));
    }
    EXPECT_EQ(links, (std::set<std::string>{server.Url("/lists/live/a.m3u8"), server.Url("/b.ts"),
                                            server.Url("/c.ts")}));
}

// The shared real playlist is sent gzip with an ETag. All 15106 entries are stored with none
// skipped, and a refresh reports Unchanged.
TEST(PlaylistSourcesTest, TheRealPlaylistFromALocalServer) {
    PlaylistServer server;
    server.Set(
        "/full.m3u",
        Answer().Body(ReadFile(SharedTestData() / "iptvorg-full.m3u")).Etag("\"full\"").Gzip(true));
    TempDir dir;
    CXMLLog log(dir.path());
    SourcesUpdate update(dir.path(), log);
    SourceOutcome o = update.Add(server.Url("/full.m3u"), "iptv");
    EXPECT_EQ(o.changes.channels, 15106u);
    EXPECT_EQ(o.skipped, 0u);
    EXPECT_EQ(Channels(dir.path()).size(), 15106u);
    EXPECT_EQ(update.Refresh().at(0).result, SourceOutcome::Result::Unchanged);
}

}  // namespace
}  // namespace pelnatro::test
