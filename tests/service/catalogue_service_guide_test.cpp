// The programme guide of the service: published into the store (checked first), served
// beside the endpoint as prepared gzip bytes with an ETag and 304, fetched by the client's
// own download, valid for xmltv-util's validator.

#include <gtest/gtest.h>

#include <ctime>

#include "ServiceTestSupport.h"
#include "core/catalogue/Xmllogging.h"
#include "core/guide/GuideDownload.h"
#include "core/guide/GuideInput.h"
#include "core/guide/GuideUpdate.h"

namespace pelnatro::test {
namespace {

// A guide of two channels with programmes around now, valid XMLTV.
std::string SmallGuide(const std::string& lastTitle) {
    // Integer division truncates the current time to the start of its hour, so 10:47:12 becomes
    // 10:00:00 and every programme starts on a whole hour.
    const GuideSeconds now = std::time(nullptr) / 3600 * 3600;
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE tv SYSTEM \"xmltv.dtd\">\n"
        "<tv generator-info-name=\"pelnatro tests\">\n"
        "  <channel id=\"one.tv\">\n    <display-name lang=\"en\">One TV</display-name>\n"
        "    <icon src=\"http://127.0.0.1/one.png\" />\n  </channel>\n"
        "  <channel id=\"deux.fr\">\n    <display-name lang=\"fr\">Télé Deux</display-name>\n"
        "  </channel>\n";
    // Two channels with eight programmes each make the 16 programmes that the publish test expects
    // in its summary line.
    const char* channels[] = {"one.tv", "deux.fr"};
    for (const char* channel : channels) {
        // Hours −2 to 5 give eight one-hour slots, from two hours before the current hour to six
        // hours after it, with each stop equal to the next start. Only the hour-5 slot takes
        // lastTitle, so a test can tell which published guide is being served.
        for (int hour = -2; hour < 6; ++hour) {
            xml += "  <programme start=\"" + FormatXmltvTime(now + hour * 3600) + "\" stop=\"" +
                   FormatXmltvTime(now + (hour + 1) * 3600) + "\" channel=\"" + channel +
                   "\">\n    <title lang=\"en\">" +
                   (hour == 5 ? lastTitle : "Show " + std::to_string(hour)) +
                   "</title>\n    <desc lang=\"en\">About it &amp; more</desc>\n"
                   "    <category lang=\"en\">News</category>\n  </programme>\n";
        }
    }
    return xml + "</tv>\n";
}

// Each test gets a fresh temporary directory. SetUp creates the store directory before any guide
// is published or a service is started on it.
class ServiceGuideTest : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(store()); }
    // Runs the service program's "guide publish" subcommand against this test's store and returns
    // its exit code and output.
    ProgramResult PublishGuideFile(const std::filesystem::path& file) {
        return RunProgram(ServiceProgram(),
                          {"guide", "publish", "--store", store().string(), file.string()});
    }
    std::filesystem::path store() const { return dir_ / "store"; }

    TempDir dir_;
};

TEST_F(ServiceGuideTest, PublishChecksTheGuideAndKeepsItOnlyWhenGood) {
    const std::filesystem::path good = dir_ / "good.xml";
    WriteFile(good, SmallGuide("Last"));
    ProgramResult ok = PublishGuideFile(good);
    ASSERT_EQ(ok.exitCode, 0) << ok.err;
    // The count 16 comes from 2 channels × 8 hourly programmes.
    EXPECT_NE(ok.out.find("16 programmes for 2 channels"), std::string::npos) << ok.out;
    // These are the stored bytes of the good guide. Every refused case below must leave them byte
    // for byte unchanged.
    const std::string kept = ReadFile(store() / "guide.xml.gz");

    // Each case gives input bytes and a fragment its error must contain. "cut off" keeps the first
    // 900 bytes of a valid guide, and "broken gzip" keeps only the first 200 bytes of a compressed
    // one.
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"not XMLTV", "<html><body>guide</body></html>", "not an XMLTV guide"},
        {"cut off", SmallGuide("X").substr(0, 900), "breaks off"},
        {"no programme", "<tv><channel id=\"a\"><display-name>A</display-name></channel></tv>",
         "holds no programme"},
        {"broken gzip", GzipBytes(SmallGuide("X")).substr(0, 200), "cut off"},
    };
    // The same bad.xml path is overwritten for every case, so each publish sees only that case's
    // bytes.
    for (const Case& c : cases) {
        const std::filesystem::path file = dir_ / "bad.xml";
        WriteFile(file, c.bytes);
        ProgramResult refused = PublishGuideFile(file);
        EXPECT_EQ(refused.exitCode, 1) << c.name;
        EXPECT_NE(refused.err.find(c.message), std::string::npos) << c.name << ": " << refused.err;
        EXPECT_EQ(ReadFile(store() / "guide.xml.gz"), kept) << c.name;
    }
    // A path that does not exist is refused with the same exit code as bad content.
    ProgramResult missing = PublishGuideFile(dir_ / "no-such.xml");
    EXPECT_EQ(missing.exitCode, 1);

    // A gzip guide is read as well.
    const std::filesystem::path zipped = dir_ / "good.xml.gz";
    // The publish command also accepts input that is already gzip compressed.
    WriteFile(zipped, GzipBytes(SmallGuide("Zipped")));
    EXPECT_EQ(PublishGuideFile(zipped).exitCode, 0);
}

TEST_F(ServiceGuideTest, ServesThePreparedBytesWithAnETagAnd304) {
    const std::filesystem::path file = dir_ / "guide.xml";
    WriteFile(file, SmallGuide("First"));
    ASSERT_EQ(PublishGuideFile(file).exitCode, 0);
    ServiceProcess service(store());

    HttpResponse whole = Http(service.port(), "GET", "/tv/guide.xml.gz", {}, "");
    ASSERT_EQ(whole.status, 200) << whole.body;
    EXPECT_EQ(whole.body, ReadFile(store() / "guide.xml.gz"));
    EXPECT_EQ(whole.Header("content-type"), "application/gzip");
    // The tag is kept so it can be sent back as If-None-Match. A match must give 304 with an empty
    // body.
    const std::string etag = whole.Header("etag");
    ASSERT_FALSE(etag.empty());
    EXPECT_FALSE(whole.Header("last-modified").empty());

    HttpResponse again =
        Http(service.port(), "GET", "/tv/guide.xml.gz", {{"If-None-Match", etag}}, "");
    EXPECT_EQ(again.status, 304);
    EXPECT_EQ(again.body, "");
    // HEAD must report the same Content-Length as the GET body, and POST to the guide is rejected
    // with 405.
    HttpResponse head = Http(service.port(), "HEAD", "/tv/guide.xml.gz", {}, "");
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.Header("content-length"), std::to_string(whole.body.size()));
    EXPECT_EQ(Http(service.port(), "POST", "/tv/guide.xml.gz", {}, "x").status, 405);

    // The client finds the guide beside the endpoint and asks again with the tag.
    TempDir client;
    // The client's log lives in its own directory. The second update below is checked through this
    // log file.
    CXMLLog log(client.path());
    const std::string link = GuideLinkBesideEndpoint(service.Url());
    // An empty return from UpdateKeptGuide is treated as success. The client derives the guide
    // link from the endpoint URL alone.
    ASSERT_EQ(UpdateKeptGuide(client.path(), link, log), "");
    EXPECT_EQ(ReadFile(KeptGuideFile(client.path())), whole.body);
    // A second update with the guide unchanged must be answered without a new download, which the
    // log reports as "Programme guide unchanged".
    ASSERT_EQ(UpdateKeptGuide(client.path(), link, log), "");
    EXPECT_NE(ReadFile(log.FileName()).find("Programme guide unchanged"), std::string::npos);

    // A guide published while the service runs is served from the next request on.
    WriteFile(file, SmallGuide("Second"));
    // After republishing, the old tag no longer matches, so the same conditional request now gets
    // 200 with a different ETag.
    ASSERT_EQ(PublishGuideFile(file).exitCode, 0);
    HttpResponse changed =
        Http(service.port(), "GET", "/tv/guide.xml.gz", {{"If-None-Match", etag}}, "");
    EXPECT_EQ(changed.status, 200);
    EXPECT_NE(changed.Header("etag"), etag);
    ASSERT_EQ(UpdateKeptGuide(client.path(), link, log), "");
    GuideRead read = ReadKeptGuide(client.path(), std::time(nullptr), &log);
    ASSERT_EQ(read.guide.Channels().size(), 2u);
    // The last programme of channel 0 carries the hour-5 title, which proves the client holds the
    // second edition. The lookup by "TELE deux" must find the channel displayed as "Télé Deux" at
    // index 1.
    EXPECT_EQ(read.guide.Text(read.guide.Programmes(0).back().title), "Second");
    EXPECT_EQ(read.guide.FindChannel("", "TELE deux"), 1u);
}

// If nothing was ever published, the guide path answers 404.
TEST_F(ServiceGuideTest, WithoutAGuideTheServiceAnswers404) {
    ServiceProcess service(store());
    EXPECT_EQ(Http(service.port(), "GET", "/tv/guide.xml.gz", {}, "").status, 404);
}

TEST_F(ServiceGuideTest, TheServedGuideValidatesWithXmltvUtil) {
    // A missing validator fails this test instead of skipping it.
    const std::filesystem::path validator = "/usr/bin/tv_validate_file";
    ASSERT_TRUE(std::filesystem::exists(validator))
        << "xmltv-util is not installed (scripts/install-deps.sh installs it)";
    const std::filesystem::path file = dir_ / "guide.xml";
    WriteFile(file, SmallGuide("Validated"));
    ASSERT_EQ(PublishGuideFile(file).exitCode, 0);
    ServiceProcess service(store());
    HttpResponse served = Http(service.port(), "GET", "/tv/guide.xml.gz", {}, "");
    ASSERT_EQ(served.status, 200);
    // The validator reads plain XML; the DTD comes from the package, not the network.
    std::string plain;
    // GuideInput yields the served gzip bytes as plain pieces. The loop stops at the first empty
    // piece.
    GuideInput input = GuideInput::FromBytes(served.body, "served");
    for (std::string_view piece = input.Next(); !piece.empty(); piece = input.Next()) {
        plain.append(piece);
    }
    WriteFile(dir_ / "served.xml", plain);
    ChildOptions options;
    // Any inherited XMLTV_SUPPLEMENT is removed first, so only the package directory reaches the
    // validator.
    options.environment = EnvironmentWithout({"XMLTV_SUPPLEMENT"});
    options.environment->push_back("XMLTV_SUPPLEMENT=/usr/share/xmltv");
    options.workingDir = dir_.path();
    ProgramResult checked = RunProgram(validator, {(dir_ / "served.xml").string()}, options);
    EXPECT_EQ(checked.exitCode, 0) << checked.out << checked.err;
    // The validator must both exit with 0 and print "Validated ok" on one of its streams.
    EXPECT_NE((checked.out + checked.err).find("Validated ok"), std::string::npos) << checked.err;
}

}  // namespace
}  // namespace pelnatro::test
