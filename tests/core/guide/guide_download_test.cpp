// Fetching the kept guide from a local server: the first answer kept with its validators,
// a conditional request answered 304 leaves it, failures leave it too and are logged.

#include <gtest/gtest.h>

#include <string>

#include "core/catalogue/Xmllogging.h"
#include "core/guide/GuideCompleteness.h"
#include "core/guide/GuideDownload.h"
#include "core/guide/GuideInput.h"
#include "core/guide/GuideUpdate.h"
#include "core/settings/Settings.h"
#include "support/LoopbackServer.h"
#include "support/TestSupport.h"

namespace pelnatro {
namespace {

// A whole one-channel, one-programme guide ending in its closing </tv>. The failure cases below
// cut this text short.
const std::string kGuide =
    "<?xml version=\"1.0\"?><tv><channel id=\"a.tv\"><display-name>A</display-name></channel>"
    "<programme channel=\"a.tv\" start=\"20261213120000 +0000\" stop=\"20261213130000 +0000\">"
    "<title>Noon news</title></programme></tv>";
// Passed as the current time when the kept guide is read. The reader tests use the same instant.
constexpr GuideSeconds kNoon = 1797163200;

// Builds an HTTP 200 answer whose ETag and Last-Modified headers should be stored as validators.
// Content-Length is taken from the body size, so the body is read in full.
std::string GuideAnswer(const std::string& body, const std::string& etag) {
    return "HTTP/1.1 200 OK\r\nContent-Type: application/gzip\r\nETag: " + etag +
           "\r\nLast-Modified: Sun, 13 Dec 2026 10:00:00 GMT\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

TEST(GuideDownload, KeepsTheGuideAndAsksConditionallyAfterwards) {
    test::TempDir folder;
    CXMLLog log(folder.path());
    const std::string zipped = GzipBytes(kGuide);
    {
        // Each server lives in its own block, so it is shut down before the next one is started.
        test::LoopbackServer server({GuideAnswer(zipped, "\"v1\"")});
        EXPECT_EQ(UpdateKeptGuide(folder.path(), server.Url("/tv/guide.xml.gz"), log), "");
        ASSERT_EQ(server.Requests().size(), 1u);
        // There are no validators yet, so the first request is unconditional.
        EXPECT_EQ(server.Requests()[0].find("If-None-Match"), std::string::npos);
    }
    // The kept file holds the gzip bytes exactly as received, not inflated.
    EXPECT_EQ(test::ReadFile(KeptGuideFile(folder.path())), zipped);
    GuideValidators kept = ReadGuideValidators(KeptGuideValidatorsFile(folder.path()));
    EXPECT_EQ(kept.etag, "\"v1\"");
    EXPECT_EQ(kept.lastModified, "Sun, 13 Dec 2026 10:00:00 GMT");
    {
        // The 304 answer has no body, so the kept file must stay byte-for-byte the same.
        test::LoopbackServer server(
            {"HTTP/1.1 304 Not Modified\r\nETag: \"v1\"\r\nConnection: close\r\n\r\n"});
        EXPECT_EQ(UpdateKeptGuide(folder.path(), server.Url("/tv/guide.xml.gz"), log), "");
        ASSERT_EQ(server.Requests().size(), 1u);
        const std::string request = server.Requests()[0];
        // The stored validators are sent back as If-None-Match and If-Modified-Since.
        EXPECT_NE(request.find("If-None-Match: \"v1\"\r\n"), std::string::npos) << request;
        EXPECT_NE(request.find("If-Modified-Since: Sun, 13 Dec 2026 10:00:00 GMT\r\n"),
                  std::string::npos);
    }
    EXPECT_EQ(test::ReadFile(KeptGuideFile(folder.path())), zipped);
    // Reading the kept guide inflates the gzip and finds the one programme, and it writes a counts
    // summary to the log.
    GuideRead read = ReadKeptGuide(folder.path(), kNoon, &log);
    ASSERT_EQ(read.guide.AllProgrammes().size(), 1u);
    // The log holds one entry for each event: received, unchanged and the read summary.
    std::string logText = test::ReadFile(log.FileName());
    EXPECT_NE(logText.find("Programme guide received from"), std::string::npos) << logText;
    EXPECT_NE(logText.find("Programme guide unchanged at"), std::string::npos) << logText;
    EXPECT_NE(logText.find("Programme guide: 1 programme for 1 channel"), std::string::npos)
        << logText;
}

TEST(GuideDownload, FailuresLeaveTheKeptGuide) {
    test::TempDir folder;
    CXMLLog log(folder.path());
    // A guide is kept in advance, and every failure below must leave it untouched.
    test::WriteFile(KeptGuideFile(folder.path()), kGuide);
    struct Case {
        const char* name;
        std::string answer;
        std::string link;  // "" = the server's link
        // A piece of text expected inside the failure message returned by UpdateKeptGuide.
        const char* expected;
    } cases[] = {
        {"a server error", test::HttpAnswer(500, "text/plain", "down"), "", "answered HTTP 500"},
        {"a link that is not http or https", "", "file:///etc/passwd", "cannot fetch"},
        {"an empty answer", test::HttpAnswer(200, "application/gzip", ""), "", "empty guide"},
        {"a redirect to a file",
         "HTTP/1.1 302 Found\r\nLocation: file:///etc/passwd\r\nContent-Length: 0\r\n"
         "Connection: close\r\n\r\n",
         "", "cannot fetch"},
        {"a page that is not a guide",
         test::HttpAnswer(200, "text/html", "<html><body>Log in first</body></html>"), "",
         "not an XMLTV guide"},
        {"a cut-off answer",
         "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\nshort", "",
         "the download was cut off after 5 bytes"},
        // Closed early by a server that declared no length: only the guide's own end tells.
        {"half a guide",
         "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + kGuide.substr(0, kGuide.size() / 2), "",
         "bytes (it ends before its closing </tv>)"},
        {"a guide short of its closing tag",
         "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + kGuide.substr(0, kGuide.size() - 2), "",
         "bytes (it ends before its closing </tv>)"},
        {"half a gzip file",
         "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" +
             GzipBytes(kGuide).substr(0, GzipBytes(kGuide).size() / 2),
         "", "cut off"},
        {"a gzip file without its trailer",
         "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" +
             GzipBytes(kGuide).substr(0, GzipBytes(kGuide).size() - 4),
         "", "bytes (its gzip data ends early)"},
        {"half a gzip-coded answer",
         "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nConnection: close\r\n\r\n" +
             GzipBytes(kGuide).substr(0, GzipBytes(kGuide).size() / 2),
         "", "bytes (its compressed data ends early)"},
    };
    // Each case gets a server that answers once. A redirect to a non-web scheme is refused like a
    // direct link. Without a Content-Length, completeness is judged by the closing tag or by the
    // gzip trailer.
    for (const Case& c : cases) {
        test::LoopbackServer server({c.answer});
        const std::string link = c.link.empty() ? server.Url("/guide.xml") : c.link;
        // UpdateKeptGuide returns an empty string on success and a failure description otherwise.
        const std::string failure = UpdateKeptGuide(folder.path(), link, log);
        EXPECT_NE(failure.find(c.expected), std::string::npos) << c.name << ": " << failure;
        EXPECT_EQ(test::ReadFile(KeptGuideFile(folder.path())), kGuide) << c.name;
    }
    // At least one failure entry reaches the log.
    EXPECT_NE(test::ReadFile(log.FileName()).find("Programme guide not updated"),
              std::string::npos);
}

TEST(GuideDownload, TheGuideLogContinuesTheUpdateLog) {
    test::TempDir folder;
    {
        // The block closes the first log before Continued opens the same Log.xml.
        CXMLLog update(folder.path());
        update.AddRecord("Sending request");
    }
    CXMLLog guide = CXMLLog::Continued(folder.path());
    EXPECT_NE(
        UpdateKeptGuide(folder.path(),
                        "http://127.0.0.1:" + std::to_string(test::ClosedPort()) + "/g.xml", guide),
        "");
    const std::string text = test::ReadFile(folder / "Log.xml");
    // The guide's entry comes after the entry already in the update log, so Continued appended to
    // it.
    EXPECT_LT(text.find("Sending request"), text.find("Programme guide not updated")) << text;

    test::WriteFile(folder / "Log.xml", "not xml");
    // When Log.xml is not XML, Continued starts the log afresh instead of appending to it.
    CXMLLog::Continued(folder.path()).AddRecord("afresh");
    EXPECT_EQ(test::ReadFile(folder / "Log.xml").find("not xml"), std::string::npos);
}

// A whole guide may end with comments and instructions after its root; anything else
// after </tv>, or no </tv> at all, is a guide that stopped short.
TEST(GuideDownload, AGuideEndsWithItsClosingTag) {
    // Whitespace inside or after the closing tag, comments and processing instructions may follow
    // </tv>. Nested tv elements end at the outer close. An unfinished comment or any element after
    // the close means the guide is not whole.
    struct Case {
        const char* text;
        bool whole;
    } cases[] = {
        {"<tv></tv>", true},
        {"<tv></tv >\r\n", true},
        {"<tv></tv><!-- made by hand --> <?end?>\n", true},
        {"<tv><tv></tv></tv>", true},
        {"<tv></tv><!-- cut", false},
        {"<tv></tv><x/>", false},
        {"<tv><programme>", false},
        {"<tv></t", false},
        {"<tv></tv", false},
        {"", false},
    };
    for (const Case& c : cases) {
        // Three routes must agree: the whole-text check, a GuideCompleteness fed one byte at a
        // time, and one fed the gzip form. So Feed has to keep its state across calls and inflate
        // compressed input.
        EXPECT_EQ(EndsAsXmltv(c.text), c.whole) << c.text;
        GuideCompleteness fed;
        for (char ch : std::string(c.text)) {
            fed.Feed(std::string_view(&ch, 1));
        }
        EXPECT_EQ(fed.CutOffReason().empty(), c.whole) << c.text;
        GuideCompleteness zipped;
        zipped.Feed(GzipBytes(c.text));
        EXPECT_EQ(zipped.CutOffReason().empty(), c.whole) << c.text;
    }
}

// A small gzip file that inflates past the limit is refused when it arrives, not kept to
// be refused at every read.
TEST(GuideDownload, RefusesACompressedGuideThatInflatesPastItsLimit) {
    test::TempDir folder;
    // One MiB of spaces compresses to a few KB but inflates to twice the 512 KB limit.
    const std::string big = "<tv>" + std::string(1 << 20, ' ') + "</tv>";
    test::LoopbackServer server({GuideAnswer(GzipBytes(big), "\"bomb\"")});
    // The link, the kept-guide path and the validators path are given separately, and Run throws
    // GuideError on refusal.
    GuideDownload download(server.Url("/guide.xml.gz"), folder / "guide", folder / "validators");
    download.SetSizeLimit(512 * 1024);
    try {
        download.Run();
        FAIL() << "no error";
    } catch (const GuideError& e) {
        EXPECT_NE(std::string(e.what()).find("larger than 512 KB uncompressed and is refused"),
                  std::string::npos)
            << e.what();
    }
    // An empty folder shows that neither a partial guide nor validators were written.
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST(GuideDownload, RefusesAGuidePastItsLimit) {
    test::TempDir folder;
    // An uncompressed body of 5000 bytes is over the 4096-byte limit set below.
    test::LoopbackServer server({GuideAnswer(std::string(5000, 'x'), "\"big\"")});
    // Whatever the answer, nothing but the kept guide is left beside it.
    GuideDownload download(server.Url("/guide.xml"), folder / "guide", folder / "validators");
    download.SetSizeLimit(4096);
    try {
        download.Run();
        FAIL() << "no error";
    } catch (const GuideError& e) {
        EXPECT_NE(std::string(e.what()).find("refused"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "guide"));
    // No temporary download file is left behind either.
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST(GuideSources, ThePlaylistsAndTheServicesGuidesReadAsOne) {
    test::TempDir folder;
    const std::string first =
        "<tv><channel id=\"a.tv\"><display-name>A</display-name></channel>"
        "<programme channel=\"a.tv\" start=\"20261213120000 +0000\"><title>From the "
        "service</title></programme></tv>";
    const std::string second =
        "<tv><channel id=\"a.tv\"><display-name>A HD</display-name></channel>"
        "<channel id=\"b.tv\"><display-name>B</display-name></channel>"
        "<programme channel=\"a.tv\" start=\"20261213120000 +0000\"><title>Twice</title>"
        "</programme><programme channel=\"a.tv\" start=\"20261213130000 +0000\"><title>From "
        "the playlist</title></programme><programme channel=\"b.tv\" start=\"20261213120000 "
        "+0000\"><title>B news</title></programme></tv>";
    // The service serves gzip and the playlist serves plain XML, so both forms are read in one
    // pass.
    test::LoopbackServer service({GuideAnswer(GzipBytes(first), "\"s\"")});
    test::LoopbackServer playlist({GuideAnswer(second, "\"p\"")});
    // The first line of this file names the service. The service's guide becomes the first source
    // and uses the kept-guide file.
    test::WriteFile(folder / "mod64.dll", service.Url() + "\n");
    const std::string link = playlist.Url("/epg.xml");
    const std::vector<GuideSource> sources =
        GuideSourcesIn(folder.path(), {link, "file:///etc/passwd", link});
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_EQ(sources[0].link, service.Url("/tv/guide.xml.gz"));
    EXPECT_EQ(sources[0].file, KeptGuideFile(folder.path()));
    EXPECT_EQ(sources[1].link, link);
    // The extra source gets a file of its own, so its guide does not overwrite the service's
    // guide.
    EXPECT_NE(sources[1].file, sources[0].file);
    CXMLLog log(folder.path());
    EXPECT_EQ(UpdateKeptGuides(sources, log), "");
    GuideRead read = ReadKeptGuides(sources, kNoon, &log);
    EXPECT_EQ(read.problem, "");
    const GuideStore& g = read.guide;
    ASSERT_EQ(g.Channels().size(), 2u);
    // Both guides declare a.tv. The second guide's display name is matched on the same channel, so
    // there are two channels and not three.
    EXPECT_EQ(g.FindChannel("", "a hd"), 0u);
    std::vector<std::string> titles;
    for (const GuideProgramme& p : g.Programmes(0)) {
        titles.emplace_back(g.Text(p.title));
    }
    // The playlist's programme at the same start is skipped as a duplicate, because the service's
    // guide is read first.
    EXPECT_EQ(titles, (std::vector<std::string>{"From the service", "From the playlist"}));
    EXPECT_EQ(read.counts.skipped[static_cast<std::size_t>(GuideSkip::Duplicate)], 1u);
}

TEST(GuideSources, TheSettingsNameFurtherGuides) {
    test::TempDir folder;
    // The setting is split into lines, and each line is trimmed of spaces, tabs and CR. Blank
    // lines are ignored.
    EXPECT_EQ(GuideLinksOfSetting(" http://a.example/1.xml \r\n\n\thttps://b.example/2.xml\n"),
              (std::vector<std::string>{"http://a.example/1.xml", "https://b.example/2.xml"}));
    test::WriteFile(folder / "settings.xml",
                    "<?xml version=\"1.0\"?><Settings><GuideLinks>http://a.example/1.xml\n"
                    "file:///etc/passwd</GuideLinks></Settings>");
    // The default service guide comes first, then the setting's web links. The link of the file
    // scheme is dropped.
    const std::vector<GuideSource> sources = ProgramGuideSources(folder.path());
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_EQ(sources[0].link, "http://127.0.0.1:8080/tv/guide.xml.gz");
    EXPECT_EQ(sources[1].link, "http://a.example/1.xml");
}

TEST(GuideSources, PlaylistHeadersNameTheirGuides) {
    struct Case {
        const char* line;
        std::vector<std::string> links;
    } cases[] = {
        {"#EXTM3U url-tvg=\"http://a.example/g.xml\"", {"http://a.example/g.xml"}},
        {"#EXTM3U x-tvg-url=\"https://a.example/1.xml.gz, https://b.example/2.xml\" "
         "URL-TVG=\"https://a.example/1.xml.gz\"",
         {"https://a.example/1.xml.gz", "https://b.example/2.xml"}},
        {"#EXTM3U url-tvg=\"file:///etc/passwd,ftp://x/y\" tvg-shift=\"1\"", {}},
        {"#EXTM3U my-url-tvg=\"http://a.example/no.xml\"", {}},
        {"#EXTM3U url-tvg=\"http://a.example/cut", {"http://a.example/cut"}},
        {"#EXTM3U", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlaylistGuideLinks(c.line), c.links) << c.line;
    }
}

TEST(GuideDownload, FindsTheGuideBesideTheServiceEndpoint) {
    // The guide name replaces the last path segment, and any query and fragment are dropped. A
    // link with no path gets one.
    EXPECT_EQ(GuideLinkBesideEndpoint("http://127.0.0.1:8080/tv/service.asmx"),
              "http://127.0.0.1:8080/tv/guide.xml.gz");
    EXPECT_EQ(GuideLinkBesideEndpoint("https://h.example/a/b/svc?x=1#y"),
              "https://h.example/a/b/guide.xml.gz");
    EXPECT_EQ(GuideLinkBesideEndpoint("http://h.example:81"), "http://h.example:81/guide.xml.gz");
}

}  // namespace
}  // namespace pelnatro
