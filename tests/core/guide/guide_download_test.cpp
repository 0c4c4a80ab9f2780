// Fetching the kept guide from a local server: the first answer kept with its validators,
// a conditional request answered 304 leaves it, failures leave it too and are logged.

#include <gtest/gtest.h>

#include <string>

#include "core/catalogue/Xmllogging.h"
#include "core/guide/GuideDownload.h"
#include "core/guide/GuideInput.h"
#include "core/guide/GuideUpdate.h"
#include "support/LoopbackServer.h"
#include "support/TestSupport.h"

namespace pelnatro {
namespace {

const std::string kGuide =
    "<?xml version=\"1.0\"?><tv><channel id=\"a.tv\"><display-name>A</display-name></channel>"
    "<programme channel=\"a.tv\" start=\"20261213120000 +0000\" stop=\"20261213130000 +0000\">"
    "<title>Noon news</title></programme></tv>";
constexpr GuideSeconds kNoon = 1797163200;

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
        test::LoopbackServer server({GuideAnswer(zipped, "\"v1\"")});
        EXPECT_EQ(UpdateKeptGuide(folder.path(), server.Url("/tv/guide.xml.gz"), log), "");
        ASSERT_EQ(server.Requests().size(), 1u);
        EXPECT_EQ(server.Requests()[0].find("If-None-Match"), std::string::npos);
    }
    EXPECT_EQ(test::ReadFile(KeptGuideFile(folder.path())), zipped);
    GuideValidators kept = ReadGuideValidators(KeptGuideValidatorsFile(folder.path()));
    EXPECT_EQ(kept.etag, "\"v1\"");
    EXPECT_EQ(kept.lastModified, "Sun, 13 Dec 2026 10:00:00 GMT");
    {
        test::LoopbackServer server(
            {"HTTP/1.1 304 Not Modified\r\nETag: \"v1\"\r\nConnection: close\r\n\r\n"});
        EXPECT_EQ(UpdateKeptGuide(folder.path(), server.Url("/tv/guide.xml.gz"), log), "");
        ASSERT_EQ(server.Requests().size(), 1u);
        const std::string request = server.Requests()[0];
        EXPECT_NE(request.find("If-None-Match: \"v1\"\r\n"), std::string::npos) << request;
        EXPECT_NE(request.find("If-Modified-Since: Sun, 13 Dec 2026 10:00:00 GMT\r\n"),
                  std::string::npos);
    }
    EXPECT_EQ(test::ReadFile(KeptGuideFile(folder.path())), zipped);
    GuideRead read = ReadKeptGuide(folder.path(), kNoon, &log);
    ASSERT_EQ(read.guide.AllProgrammes().size(), 1u);
    std::string logText = test::ReadFile(log.FileName());
    EXPECT_NE(logText.find("Programme guide received from"), std::string::npos) << logText;
    EXPECT_NE(logText.find("Programme guide unchanged at"), std::string::npos) << logText;
    EXPECT_NE(logText.find("Programme guide: 1 programme for 1 channel"), std::string::npos)
        << logText;
}

TEST(GuideDownload, FailuresLeaveTheKeptGuide) {
    test::TempDir folder;
    CXMLLog log(folder.path());
    test::WriteFile(KeptGuideFile(folder.path()), kGuide);
    struct Case {
        const char* name;
        std::string answer;
        std::string link;  // "" = the server's link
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
         "cannot fetch"},
    };
    for (const Case& c : cases) {
        test::LoopbackServer server({c.answer});
        const std::string link = c.link.empty() ? server.Url("/guide.xml") : c.link;
        const std::string failure = UpdateKeptGuide(folder.path(), link, log);
        EXPECT_NE(failure.find(c.expected), std::string::npos) << c.name << ": " << failure;
        EXPECT_EQ(test::ReadFile(KeptGuideFile(folder.path())), kGuide) << c.name;
    }
    EXPECT_NE(test::ReadFile(log.FileName()).find("Programme guide not updated"),
              std::string::npos);
}

TEST(GuideDownload, TheGuideLogContinuesTheUpdateLog) {
    test::TempDir folder;
    {
        CXMLLog update(folder.path());
        update.AddRecord("Sending request");
    }
    CXMLLog guide = CXMLLog::Continued(folder.path());
    EXPECT_NE(
        UpdateKeptGuide(folder.path(),
                        "http://127.0.0.1:" + std::to_string(test::ClosedPort()) + "/g.xml", guide),
        "");
    const std::string text = test::ReadFile(folder / "Log.xml");
    EXPECT_LT(text.find("Sending request"), text.find("Programme guide not updated")) << text;

    test::WriteFile(folder / "Log.xml", "not xml");
    CXMLLog::Continued(folder.path()).AddRecord("afresh");
    EXPECT_EQ(test::ReadFile(folder / "Log.xml").find("not xml"), std::string::npos);
}

TEST(GuideDownload, RefusesAGuidePastItsLimit) {
    test::TempDir folder;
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
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST(GuideDownload, FindsTheGuideBesideTheServiceEndpoint) {
    EXPECT_EQ(GuideLinkBesideEndpoint("http://127.0.0.1:8080/tv/service.asmx"),
              "http://127.0.0.1:8080/tv/guide.xml.gz");
    EXPECT_EQ(GuideLinkBesideEndpoint("https://h.example/a/b/svc?x=1#y"),
              "https://h.example/a/b/guide.xml.gz");
    EXPECT_EQ(GuideLinkBesideEndpoint("http://h.example:81"), "http://h.example:81/guide.xml.gz");
}

}  // namespace
}  // namespace pelnatro
