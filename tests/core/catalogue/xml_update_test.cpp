/*
 * Tests CXMLUpdate end to end against a loopback HTTP server that returns canned answers. The
 * cases cover the first-start download, the later-start merge, offering a newer program and
 * escaping the request. They also cover every failure path, a damaged stored catalogue, replies
 * that change nothing, the kept outline, a save that fails and an untrusted HTTPS service. Each
 * test writes mod64.dll with the server's address into the client folder, creates the client,
 * calls Run and then checks Succeeded or FailureReason. It then checks the files in the folder,
 * the messages in Log.xml and the Summary. The UpdateTest fixture gives each test a fresh
 * temporary folder and a client that reports program version 4.8 with 2-second timeouts.
 */
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/catalogue/CatalogueMerge.h"
#include "core/catalogue/OutlineCache.h"
#include "core/catalogue/XmlDom.h"
#include "core/catalogue/Xmlupdate.h"
#include "core/settings/Settings.h"
#include "core/settings/SettingsKeys.h"
#include "support/ChildProcess.h"
#include "support/LoopbackServer.h"
#include "support/TestSupport.h"
#include "support/UpdateFixtures.h"

namespace pelnatro {
namespace {

using namespace test;

// A first start logs only the three request steps, since it stores the reply without a merge.
const std::vector<std::string> kFirstStartLog = {"Setting of version", "Sending request",
                                                 "After request sending"};
// After the request, a later start logs every section in Add mode, then every section in Delete
// mode, between two "Before update" records: 15 in all, the same order MergedByDocument uses.
const std::vector<std::string> kLaterStartLog = {
    "Setting of version", "Sending request",    "After request sending", "Before update",
    "TvChannels add",     "ChannelToGenre add", "Countries add",         "Languages add",
    "Genres add",         "TvChannels delete",  "ChannelToGenre delete", "Countries delete",
    "Languages delete",   "Genres delete",      "Before update"};

// The stored catalogue of the later-start tests: version 7 with a duplicate ID.
std::string StoredCatalogue() {
    // The duplicate ID 2 tests that one record in the reply replaces every stored record with that
    // ID.
    return ReplyDocument(
        HeadGroups("7", "4", "8", Base64Lines(PictureBytes(1)), "Help") + "<ADD><TvChannels>" +
        Channel("1", "One") + Channel("2", "Two") + Channel("3", "Three") +
        Channel("2", "Two again") + Channel("4", "Four") + "</TvChannels><ChannelToGenre>" +
        Link("100", "1", "20") + "</ChannelToGenre><Countries>" + Named("10", "France") +
        Named("11", "Spain") + "</Countries><Languages>" + Named("30", "French") +
        "</Languages><Genres>" + Named("20", "News") + "</Genres></ADD><DELETE/><ACTIVITY/>");
}

class UpdateTest : public ::testing::Test {
protected:
    std::unique_ptr<CXMLUpdate> Client() {
        // The GUID comes from the settings in the same folder; by the time Run starts,
        // settings.xml exists, as the failure test reads it before Run.
        auto client =
            std::make_unique<CXMLUpdate>(dir_.path(), CSettings(dir_.path()).ReadValue(kGuidKey));
        client->SetMainVersion("4");
        client->SetMinorVersion("8");
        // The short timeouts keep the stall and refusal cases within the 15-second bound that the
        // failure test checks.
        client->SetConnectTimeout(std::chrono::seconds(2));
        client->SetStallTimeout(std::chrono::seconds(2));
        return client;
    }

    // The override is written as a text editor leaves it: blanks and a CR LF around it.
    void PointAt(const std::string& url) { WriteFile(dir_ / "mod64.dll", " " + url + " \r\n"); }

    // The log is read after Run; each Record's Value child holds one message in the order logged.
    std::vector<std::string> LogValues() const {
        std::vector<std::string> values;
        XmlDocument log = XmlDocument::LoadFile(dir_ / "Log.xml");
        for (XmlNode r = log.DocumentElement().FirstChild(); !r.IsNull(); r = r.NextSibling()) {
            values.push_back(r.FindChild("Value").Text());
        }
        return values;
    }

    bool Exists(const char* name) const { return std::filesystem::exists(dir_ / name); }

    TempDir dir_;
};

TEST_F(UpdateTest, FirstStartStoresTheWholeReply) {
    // The picture bytes are sent as base64 lines in the reply and must come back as img.jpg byte
    // for byte.
    std::string picture = PictureBytes(2);
    std::string reply = ReplyDocument(
        HeadGroups("12", "5", "0", Base64Lines(picture)) + "<ADD><TvChannels>" +
        Channel("1", "One") + Channel("2", "Caf\xC3\xA9 &amp; Co") +
        "</TvChannels><ChannelToGenre>" + Link("100", "1", "20") + "</ChannelToGenre><Countries>" +
        Named("10", "France") + "</Countries><Languages/><Genres>" + Named("20", "News") +
        "</Genres></ADD><DELETE/><ACTIVITY/>");
    LoopbackServer server({HttpAnswer(200, "text/xml; charset=utf-8", reply)});
    PointAt(server.Url());
    auto client = Client();
    std::string guid = CSettings(dir_.path()).ReadValue(kGuidKey);
    client->Run();

    ASSERT_TRUE(client->Succeeded()) << client->FailureReason();
    std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const std::string& request = requests[0];
    // The request is a SOAP POST with a fixed path, content type and SOAPAction, whatever path
    // mod64.dll names.
    EXPECT_TRUE(request.starts_with("POST /tv/service.asmx HTTP/1.1\r\n")) << request;
    EXPECT_NE(request.find("\r\nContent-Type: text/xml; charset=utf-8\r\n"), std::string::npos);
    EXPECT_NE(request.find("\r\nSOAPAction: \"http://pelnatro.example/tv/GetAllDataXml\"\r\n"),
              std::string::npos);
    EXPECT_EQ(
        request.substr(request.find("\r\n\r\n") + 4),
        "<?xml version=\"1.0\" encoding=\"utf-8\"?> <soap:Envelope "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
        "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
        "<GetAllDataXml xmlns=\"http://pelnatro.example/tv/\"><versionID>0</versionID><guid>" +
            guid + "</guid></GetAllDataXml></soap:Body> </soap:Envelope>");
    // A GUID of 38 characters is the length of a braced GUID text.
    EXPECT_EQ(guid.size(), 38u);

    // The whole reply is stored as parsed and serialized again, with no merge.
    EXPECT_EQ(ReadFile(dir_ / "DataTV.xml"), XmlDocument::Parse(reply, "reply").Serialize());
    EXPECT_EQ(ReadFile(dir_ / "img.jpg"), picture);
    // On a first start the reply is not kept as temp.xml, and no temporary picture file stays
    // behind.
    EXPECT_FALSE(Exists("temp.xml"));
    EXPECT_FALSE(Exists("img.tmp"));
    EXPECT_EQ(LogValues(), kFirstStartLog);

    // The reply offers 5.0 while the running program is 4.8, so a newer version is available.
    EXPECT_TRUE(client->newVersionAvailable());
    EXPECT_EQ(client->updateLink(), "http://127.0.0.1/download/5.0");
    EXPECT_EQ(client->HelpLinkValue("name"), "Help");
    EXPECT_EQ(client->HelpLinkValue("link"), "http://127.0.0.1/help/Help");
    EXPECT_EQ(client->BannerLink(), "http://127.0.0.1/banner/12");
    EXPECT_EQ(client->catalogueFile(), dir_ / "DataTV.xml");
    EXPECT_EQ(client->bannerImageFile(), dir_ / "img.jpg");

    const UpdateSummary& s = client->Summary();
    EXPECT_TRUE(s.firstStart);
    EXPECT_EQ(s.versionBefore, "0");
    EXPECT_EQ(s.versionAfter, "12");
    ASSERT_EQ(s.sections.size(), 5u);
    // Two channels were sent, so sections[0] counts 2 added; sections[3] is the empty Languages
    // group, in the section order of the log.
    EXPECT_EQ(s.sections[0].added, 2u);
    EXPECT_EQ(s.sections[3].added, 0u);
    EXPECT_EQ(s.offeredVersion, "5.0");
}

// A later start sends the stored version, keeps the reply as temp.xml and merges it
// into DataTV.xml with every ordering rule of the merge.
TEST_F(UpdateTest, LaterStartMergesTheChanges) {
    // Version 7 is stored, so the later start must send versionID 7.
    WriteFile(dir_ / "DataTV.xml", StoredCatalogue());
    WriteFile(dir_ / "img.jpg", PictureBytes(1));
    std::string picture = PictureBytes(3, 1000);
    std::string reply = ReplyDocument(
        HeadGroups("8", "4", "9", Base64Lines(picture), "Aide") + "<ADD><TvChannels>" +
        Channel("2", "Two new") + Channel("5", "Five") + Channel("6", "Six") +
        "</TvChannels><Countries>" + Named("10", "Republic of France") +
        "</Countries></ADD><DELETE><TvChannels><Record><ID>6</ID></Record><Record><ID>99</ID>"
        "</Record><Record><ID>3</ID></Record></TvChannels><ChannelToGenre><Record><ID>100</ID>"
        "</Record></ChannelToGenre></DELETE><ACTIVITY><Channel ID=\"5\" status=\"False\"/>"
        "<Channel ID=\"1\" status=\"False\"/><Channel ID=\"77\" status=\"False\"/></ACTIVITY>");
    LoopbackServer server({HttpAnswer(200, "text/xml", reply)});
    PointAt(server.Url());
    auto client = Client();
    client->Run();

    ASSERT_TRUE(client->Succeeded()) << client->FailureReason();
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_NE(server.Requests()[0].find("<versionID>7</versionID>"), std::string::npos);
    EXPECT_EQ(LogValues(), kLaterStartLog);
    // A later start keeps the reply, serialized again, as temp.xml.
    EXPECT_EQ(ReadFile(dir_ / "temp.xml"), XmlDocument::Parse(reply, "reply").Serialize());
    EXPECT_EQ(ReadFile(dir_ / "img.jpg"), picture);

    // UpdateLink and Banner stay as stored, Versions and HelpLink come from the reply and move to
    // the end, and DELETE and ACTIVITY are left empty.
    std::string expected = ReplyDocument(
        "<UpdateLink><Record><link>http://127.0.0.1/download/4.8</link></Record></UpdateLink>"
        "<Banner><Record><image>" +
        Base64Lines(PictureBytes(1)) +
        "</image><link>http://127.0.0.1/banner/7</link></Record></Banner><ADD><TvChannels>" +
        Channel("1", "One", "False") + Channel("4", "Four") + Channel("2", "Two new") +
        Channel("5", "Five", "False") + "</TvChannels><ChannelToGenre/><Countries>" +
        Named("11", "Spain") + Named("10", "Republic of France") + "</Countries><Languages>" +
        Named("30", "French") + "</Languages><Genres>" + Named("20", "News") +
        "</Genres></ADD><DELETE/><ACTIVITY/>" +
        "<Versions><Record><ID>8</ID><main>4</main><minor>9</minor></Record></Versions>"
        "<HelpLink><Record><name>Aide</name><link>http://127.0.0.1/help/Aide</link></Record>"
        "</HelpLink>");
    EXPECT_EQ(ReadFile(dir_ / "DataTV.xml"), XmlDocument::Parse(expected, "expected").Serialize());

    EXPECT_TRUE(client->newVersionAvailable());
    EXPECT_EQ(client->HelpLinkValue("name"), "Aide");
    // BannerLink reports the reply's banner (version 8), although the merged file keeps the stored
    // Banner group.
    EXPECT_EQ(client->BannerLink(), "http://127.0.0.1/banner/8");
    const UpdateSummary& s = client->Summary();
    EXPECT_FALSE(s.firstStart);
    EXPECT_EQ(s.versionBefore, "7");
    EXPECT_EQ(s.versionAfter, "8");
    // Added 2 counts 5 and 6; replaced 1 is ID 2; deleted 2 counts 6 and 3, because 99 was not
    // stored; statusChanges 2 counts 5 and 1, because 77 matches nothing.
    EXPECT_EQ(s.sections[0].added, 2u);
    EXPECT_EQ(s.sections[0].replaced, 1u);
    EXPECT_EQ(s.sections[0].deleted, 2u);
    EXPECT_EQ(s.sections[1].deleted, 1u);
    EXPECT_EQ(s.sections[2].replaced, 1u);
    EXPECT_EQ(s.statusChanges, 2u);
}

// The running program is 4.8.
TEST(UpdateVersionCheck, OffersOnlyANewerProgram) {
    // Traced cases: 5.x is offered whatever the minor part, because the main part alone is higher.
    // A main part of 4 needs a minor part above 8 that reads as a number. Text that is not a whole
    // number, such as "4.9", or one too large to read, offers nothing.
    struct Case {
        const char* main;
        const char* minor;
        bool offered;
    } cases[] = {{"5", "0", true},    {"4", "9", true},
                 {"4", "8", false},   {"3", "99", false},
                 {"x", "9", false},   {"4", "x", false},
                 {"5", "x", true},    {"", "", false},
                 {"4.9", "0", false}, {"99999999999999999999", "0", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.main) + "." + c.minor);
        TempDir dir;
        std::string reply =
            ReplyDocument(HeadGroups("3", c.main, c.minor, "") + "<ADD><TvChannels/></ADD>");
        LoopbackServer server({HttpAnswer(200, "text/xml", reply)});
        WriteFile(dir / "mod64.dll", server.Url() + "\r\n");
        CXMLUpdate client(dir.path(), CSettings(dir.path()).ReadValue(kGuidKey));
        client.SetMainVersion("4");
        client.SetMinorVersion("8");
        client.Run();
        ASSERT_TRUE(client.Succeeded()) << client.FailureReason();
        EXPECT_EQ(client.newVersionAvailable(), c.offered);
        // No picture in the reply: none is written.
        EXPECT_FALSE(std::filesystem::exists(dir / "img.jpg"));
    }
    // A leading plus sign still reads as a number, but a trailing blank in the running version
    // makes the check refuse.
    EXPECT_TRUE(IsNewerVersion("+5", "0", "4", "8"));
    EXPECT_FALSE(IsNewerVersion("5", "0", "4 ", "8"));
}

TEST(UpdateRequest, EscapesWhatComesFromFiles) {
    // The versionID text is XML-escaped, so a closing tag and an ampersand in it cannot end the
    // element early.
    EXPECT_EQ(GetAllDataXmlRequest("7</versionID>&", "{G}"),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?> <soap:Envelope "
              "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
              "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
              "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
              "<GetAllDataXml xmlns=\"http://pelnatro.example/tv/\"><versionID>7&lt;/versionID&gt;"
              "&amp;</versionID><guid>{G}</guid></GetAllDataXml></soap:Body> </soap:Envelope>");
}

// Wraps a body in a minimal SOAP envelope for the fault and nesting cases.
std::string Soap(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
           "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>" +
           body + "</soap:Body></soap:Envelope>";
}

// Every way the call can fail ends the run within its time limits, leaves the files as
// they were, logs the steps reached and one failure record, and says why.
TEST_F(UpdateTest, FailuresLeaveEverythingAsItWas) {
    // A reply that would succeed, used whole or cut short by the cases below.
    const std::string fullReply = ReplyDocument(HeadGroups("8", "4", "9", "") + "<ADD/>");
    const std::string fault = Soap(
        "<soap:Fault><faultcode>soap:Client</faultcode><faultstring>versionID is "
        "missing</faultstring></soap:Fault>");
    // target: "" for the canned server, "closed" for a port where nothing listens, else
    // the address written to mod64.dll. reason: parts the reason holds, split by "|".
    struct Case {
        const char* name;
        CannedAnswer answer;
        std::string target;
        std::string reason;
        // A constructor, not aggregate initialisation: GCC 12 warns falsely about the
        // strings of a half-built aggregate array.
        Case(const char* n, CannedAnswer a, std::string t, std::string r)
            : name(n), answer(std::move(a)), target(std::move(t)), reason(std::move(r)) {}
    } cases[] = {
        {"refused", {"", false}, "closed", ": Connection refused"},
        {"404",
         {HttpAnswer(404, "text/html", "<html><body>Not here</body></html>"), false},
         "",
         " answered HTTP 404"},
        {"SOAP fault",
         {HttpAnswer(500, "text/xml", fault), false},
         "",
         " answered with a SOAP fault: versionID is missing (HTTP 500)"},
        {"fault with 200",
         {HttpAnswer(200, "text/xml", fault), false},
         "",
         " answered with a SOAP fault: versionID is missing"},
        {"HTML page",
         {HttpAnswer(200, "text/html",
                     "<!DOCTYPE html><html><head><title>Hi</title></head><body>Hello<br></body>"
                     "</html>"),
          false},
         "",
         " is not XML: Start-end tags mismatch at line 1, column 69"},
        {"cut off, with length",
         {HttpAnswer(200, "text/xml", fullReply).substr(0, 400), false},
         "",
         " was cut off: the download was cut off after "},
        {"cut off, without length",
         {"HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nConnection: close\r\n\r\n" +
              fullReply.substr(0, 300),
          false},
         "",
         " is not XML: | at line 1, column 300 (the reply ends there: it was cut off)"},
        {"empty body",
         {HttpAnswer(200, "text/xml", ""), false},
         "",
         " sent an empty reply (HTTP 200)"},
        {"no answer", {"", false}, "", " closed the connection without answering"},
        {"no Versions",
         {HttpAnswer(200, "text/xml", ReplyDocument("<ADD><TvChannels/></ADD>")), false},
         "",
         " lacks the group Versions"},
        {"no version ID",
         {HttpAnswer(200, "text/xml",
                     ReplyDocument("<Versions><Record><main>5</main></Record></Versions>")),
          false},
         "",
         " lacks the catalogue version (the ID of the Versions record)"},
        {"no nesting",
         {HttpAnswer(200, "text/xml", "<html><body><p>maintenance</p></body></html>"), false},
         "",
         " lacks the element soap:Body"},
        {"short nesting",
         {HttpAnswer(200, "text/xml", Soap("<GetAllDataXmlResponse/>")), false},
         "",
         " lacks the result element inside the reply element"},
        {"stall mid-body",
         {HttpAnswer(200, "text/xml", fullReply).substr(0, 300), true},
         "",
         " stalled: nothing arrived for 2 s"},
        {"stall before answering", {"", true}, "", " stalled: nothing arrived for 2 s"},
        {"not a web address",
         {"", false},
         "file:///etc/passwd",
         "the catalogue service address \"file:///etc/passwd\" is not a usable http or https "
         "URL: Protocol \"file\" not supported"},
    };

    // How each failed, as the first start tells the user: a service that answered with a
    // reply cut off was reached.
    const std::map<std::string, UpdateFailure> kinds = {
        {"refused", UpdateFailure::Unreachable},
        {"404", UpdateFailure::Unusable},
        {"SOAP fault", UpdateFailure::Unusable},
        {"fault with 200", UpdateFailure::Unusable},
        {"HTML page", UpdateFailure::Unusable},
        {"cut off, with length", UpdateFailure::Incomplete},
        {"cut off, without length", UpdateFailure::Incomplete},
        {"empty body", UpdateFailure::Unusable},
        {"no answer", UpdateFailure::Incomplete},
        {"no Versions", UpdateFailure::Unusable},
        {"no version ID", UpdateFailure::Unusable},
        {"no nesting", UpdateFailure::Unusable},
        {"short nesting", UpdateFailure::Unusable},
        {"stall mid-body", UpdateFailure::Incomplete},
        {"stall before answering", UpdateFailure::Incomplete},
        {"not a web address", UpdateFailure::Unreachable},
    };
    // Every case must have an expected failure kind, so a case added without one fails here.
    ASSERT_EQ(kinds.size(), std::size(cases));

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        WriteFile(dir / "DataTV.xml", StoredCatalogue());
        WriteFile(dir / "img.jpg", PictureBytes(1));
        LoopbackServer server(c.answer);
        // An empty target uses the canned server; "closed" points at a port where nothing listens.
        std::string url = c.target.empty() ? server.Url() : c.target;
        if (c.target == "closed") {
            url = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/tv/service.asmx";
        }
        // This address file ends with a bare LF, unlike the CR LF that PointAt writes.
        WriteFile(dir / "mod64.dll", url + "\n");
        CXMLUpdate client(dir.path(), CSettings(dir.path()).ReadValue(kGuidKey));
        client.SetMainVersion("4");
        client.SetMinorVersion("8");
        client.SetConnectTimeout(std::chrono::seconds(2));
        client.SetStallTimeout(std::chrono::seconds(2));
        // settings.xml is captured before Run so that the run can be shown not to rewrite it.
        std::string settings = ReadFile(dir / "settings.xml");

        auto began = std::chrono::steady_clock::now();
        client.Run();
        auto took = std::chrono::steady_clock::now() - began;

        EXPECT_FALSE(client.Succeeded());
        EXPECT_EQ(client.FailureKind(), kinds.at(c.name));
        const std::string& reason = client.FailureReason();
        EXPECT_NE(reason.find(url), std::string::npos) << reason;
        // The expected reason is split at each bar, so "a|b" is checked as "a" (from 0, bar at 1)
        // and then "b" (from 2, bar at 3); the loop stops when from passes the end.
        for (std::size_t from = 0, bar = 0; from <= c.reason.size(); from = bar + 1) {
            bar = std::min(c.reason.find('|', from), c.reason.size());
            EXPECT_NE(reason.find(c.reason.substr(from, bar - from)), std::string::npos) << reason;
        }
        // 15 seconds leaves room beyond the two 2-second timeouts, so a wait that ignores them
        // fails here.
        EXPECT_LT(took, std::chrono::seconds(15));
        std::printf("%-24s %5lld ms  %s\n", c.name,
                    static_cast<long long>(
                        std::chrono::duration_cast<std::chrono::milliseconds>(took).count()),
                    reason.c_str());
        // The stored catalogue, the picture and the settings stay byte for byte, and no temp.xml
        // is kept.
        EXPECT_EQ(ReadFile(dir / "DataTV.xml"), StoredCatalogue());
        EXPECT_EQ(ReadFile(dir / "img.jpg"), PictureBytes(1));
        EXPECT_EQ(ReadFile(dir / "settings.xml"), settings);
        EXPECT_FALSE(std::filesystem::exists(dir / "temp.xml"));
        std::vector<std::string> log;
        XmlDocument logDoc = XmlDocument::LoadFile(dir / "Log.xml");
        for (XmlNode r = logDoc.DocumentElement().FirstChild(); !r.IsNull(); r = r.NextSibling()) {
            log.push_back(r.FindChild("Value").Text());
        }
        // The log stops after "Sending request"; "After request sending" is never logged on a
        // failure, and the last record quotes the reason.
        EXPECT_EQ(log, (std::vector<std::string>{"Setting of version", "Sending request",
                                                 "Update failed: " + reason}));
        EXPECT_FALSE(client.newVersionAvailable());
        // The help name still comes from the stored catalogue, while the banner link is empty
        // because no reply was taken.
        EXPECT_EQ(client.HelpLinkValue("name"), "Help");
        EXPECT_EQ(client.BannerLink(), "");
    }
}

// A first start that fails leaves no catalogue and no picture behind.
TEST_F(UpdateTest, FailedFirstStartWritesNothing) {
    // The reply has head groups but no ADD group, so a first start has nothing to store.
    LoopbackServer server(
        {HttpAnswer(200, "text/xml", ReplyDocument(HeadGroups("1", "4", "8", "")))});
    PointAt(server.Url());
    auto client = Client();
    client->Run();
    EXPECT_FALSE(client->Succeeded());
    EXPECT_EQ(client->FailureReason(),
              "the reply of the catalogue service at " + server.Url() + " lacks the group ADD");
    // The failed first start writes neither a catalogue nor a picture.
    EXPECT_FALSE(Exists("DataTV.xml"));
    EXPECT_FALSE(Exists("img.jpg"));
    EXPECT_EQ(LogValues().size(), 3u);
    // With no catalogue stored, the help name is empty.
    EXPECT_EQ(client->HelpLinkValue("name"), "");
}

// A stored catalogue that cannot be read is replaced by the whole catalogue, asked for as
// on a first start; when that fails too, the damaged file stays and the reason says both.
TEST_F(UpdateTest, DamagedStoredCatalogueIsReplacedByTheWholeCatalogue) {
    // A whole catalogue of version 7 with one channel is what the replacement must store.
    const std::string reply =
        ReplyDocument(HeadGroups("7", "4", "8", "") + "<ADD><TvChannels>" + Channel("1", "One") +
                      "</TvChannels><ChannelToGenre/><Countries/><Languages/><Genres/></ADD>" +
                      "<DELETE/><ACTIVITY/>");
    struct Case {
        const char* name;
        std::string stored;
        const char* damage;
    };
    // Each case damages the stored file in another way: cut short, another root, or no Versions
    // record.
    const Case cases[] = {
        {"not well-formed", StoredCatalogue().substr(0, 500), "Error parsing"},
        {"no data root", "<?xml version=\"1.0\"?><Other/>", "lacks"},
        {"no Versions record",
         ReplyDocument("<HelpLink/><ADD><TvChannels/></ADD><DELETE/><ACTIVITY/>"), "lacks"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            LoopbackServer server({HttpAnswer(200, "text/xml", reply)});
            PointAt(server.Url());
            WriteFile(dir_ / "DataTV.xml", c.stored);
            auto client = Client();
            client->Run();
            // The run succeeds but reports the damage through DamagedCatalogue.
            EXPECT_TRUE(client->Succeeded()) << client->FailureReason();
            EXPECT_NE(client->DamagedCatalogue().find(c.damage), std::string::npos)
                << client->DamagedCatalogue();
            ASSERT_EQ(server.Requests().size(), 1u);
            // A damaged catalogue is asked for with versionID 0, as on a first start.
            EXPECT_NE(server.Requests()[0].find("<versionID>0</versionID>"), std::string::npos);
            const std::string stored = ReadFile(dir_ / "DataTV.xml");
            EXPECT_NE(stored.find("<Versions><Record><ID>7</ID>"), std::string::npos);
            EXPECT_NE(stored.find("<name>One</name>"), std::string::npos);
            EXPECT_EQ(client->Summary().versionAfter, "7");
        }
        {
            // When the whole catalogue cannot be fetched either, the reason names both the damage
            // and the service address.
            LoopbackServer server({HttpAnswer(404, "text/html", "gone")});
            PointAt(server.Url());
            WriteFile(dir_ / "DataTV.xml", c.stored);
            auto client = Client();
            client->Run();
            EXPECT_FALSE(client->Succeeded());
            EXPECT_TRUE(client->FailureReason().starts_with("the stored catalogue is damaged ("))
                << client->FailureReason();
            EXPECT_NE(client->FailureReason().find(server.Url()), std::string::npos);
            // The damaged file is not removed or rewritten by the failed run.
            EXPECT_EQ(ReadFile(dir_ / "DataTV.xml"), c.stored);
        }
    }
}

// The stored catalogue after a merge of reply as the document rules make it.
std::string MergedByDocument(const std::string& stored, const std::string& reply) {
    // Applies the merge steps in the order the client logs them: all sections in Add mode, then
    // all in Delete mode, then the activity statuses, then the new Versions and HelpLink.
    XmlDocument catalogue = XmlDocument::Parse(stored, "stored");
    XmlDocument answer = XmlDocument::Parse(reply, "reply");
    CatalogueMerge merge(FindDataRoot(catalogue), FindDataRoot(answer));
    for (MergeMode mode : {MergeMode::Add, MergeMode::Delete}) {
        for (std::string_view section : kCatalogueSections) {
            merge.MergeSection(section, mode);
        }
    }
    merge.ApplyActivity();
    merge.ReplaceVersionsAndHelpLink();
    return catalogue.Serialize();
}

// The file's identity: a file written again is a new file put in its place.
ino_t FileNumber(const std::filesystem::path& file) {
    // A file that cannot be stat'ed gives 0, so a missing file never matches a real file number.
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 ? info.st_ino : 0;
}

// A reply that changes nothing leaves the stored file alone; every reply that changes
// anything, or a stored text that saving would write otherwise, gives the file the merge
// of the documents would.
TEST_F(UpdateTest, UpToDateReplyLeavesTheFileAloneAndOthersMergeAsDocuments) {
    const std::string tail = "<ADD/><DELETE/><ACTIVITY/>";
    const std::string upToDate = ReplyDocument(HeadGroups("7", "4", "8", "", "Help") + tail);
    // Merging the up-to-date reply into the stored catalogue gives a stored text the reply leaves
    // unchanged.
    const std::string merged = MergedByDocument(StoredCatalogue(), upToDate);
    std::string pretty = merged;
    // A line break after every record end gives blanks that saving would drop, so that file is
    // written again.
    for (std::size_t at = 0; (at = pretty.find("</Record>", at)) != std::string::npos; at += 9) {
        pretty.insert(at + 9, "\n");
    }
    const std::size_t languages = merged.find("<Languages>");
    // Cuts the whole Languages section, tags included, out of the merged text.
    const std::string withoutLanguages =
        merged.substr(0, languages) +
        merged.substr(merged.find("</Languages>") + std::string("</Languages>").size());
    struct Case {
        const char* name;
        std::string stored;
        std::string reply;
        bool untouched;
    };
    // Only "up to date" leaves the file untouched; every other case differs from the merge in its
    // stored text or its reply.
    const std::vector<Case> cases = {
        {"up to date", merged, upToDate, true},
        {"Versions and HelpLink not last yet", StoredCatalogue(), upToDate, false},
        {"blanks between records", pretty, upToDate, false},
        {"a section missing", withoutLanguages, upToDate, false},
        {"another program version", merged, ReplyDocument(HeadGroups("7", "4", "9", "") + tail),
         false},
        {"another help link", merged, ReplyDocument(HeadGroups("7", "4", "8", "", "Aide") + tail),
         false},
        {"no help link in the reply", merged,
         ReplyDocument("<Versions><Record><ID>7</ID><main>4</main><minor>8</minor></Record>"
                       "</Versions>" +
                       tail),
         false},
        {"a status", merged,
         ReplyDocument(HeadGroups("7", "4", "8", "", "Help") +
                       "<ADD/><DELETE/><ACTIVITY><Channel ID=\"1\" status=\"False\"/></ACTIVITY>"),
         false},
        {"a record", merged,
         ReplyDocument(HeadGroups("7", "4", "8", "", "Help") + "<ADD><Genres>" +
                       Named("21", "Music") + "</Genres></ADD><DELETE/><ACTIVITY/>"),
         false},
        {"a deletion", merged,
         ReplyDocument(HeadGroups("7", "4", "8", "", "Help") +
                       "<ADD/><DELETE><Countries><Record><ID>11</ID></Record></Countries>"
                       "</DELETE><ACTIVITY/>"),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server({HttpAnswer(200, "text/xml", c.reply)});
        PointAt(server.Url());
        WriteFile(dir_ / "DataTV.xml", c.stored);
        // The file number before the run tells a file left in place from one written anew.
        const ino_t before = FileNumber(dir_ / "DataTV.xml");
        auto client = Client();
        client->Run();
        ASSERT_TRUE(client->Succeeded()) << client->FailureReason();
        EXPECT_NE(server.Requests().at(0).find("<versionID>7</versionID>"), std::string::npos);
        EXPECT_EQ(ReadFile(dir_ / "DataTV.xml"), MergedByDocument(c.stored, c.reply));
        // An unchanged file number means the file was not written again.
        EXPECT_EQ(FileNumber(dir_ / "DataTV.xml") == before, c.untouched);
        EXPECT_EQ(LogValues(), kLaterStartLog);
        EXPECT_EQ(client->Summary().versionBefore, "7");
        // None of these replies changes the catalogue version, so it stays 7 before and after.
        EXPECT_EQ(client->Summary().versionAfter, "7");
        const XmlDocument result = XmlDocument::LoadFile(dir_ / "DataTV.xml");
        // The help link the client reports must match the one in the saved file.
        EXPECT_EQ(
            client->HelpLinkValue("link"),
            ElementText(FindDataRoot(result).FindChild("HelpLink").FirstChild().FindChild("link")));
    }
}

// The outline kept from an earlier run serves the very file it was made from, and only it:
// a run asks with the version it says, and a file written since is outlined again.
TEST_F(UpdateTest, KeptOutlineServesOnlyTheFileItWasMadeFrom) {
    const std::string upToDate =
        ReplyDocument(HeadGroups("7", "4", "8", "", "Help") + "<ADD/><DELETE/><ACTIVITY/>");
    const std::string stored = MergedByDocument(StoredCatalogue(), upToDate);
    const auto catalogue = dir_ / "DataTV.xml";
    const auto kept = dir_ / "cache" / "outline";
    // Nothing is kept for a file written a moment ago (it could be written again without
    // its times changing): the runs below wait until it has settled.
    auto settle = [&] { std::this_thread::sleep_until(IdentityOf(catalogue).SettledAt()); };
    WriteFile(catalogue, stored);
    auto run = [&] {
        LoopbackServer server({HttpAnswer(200, "text/xml", upToDate)});
        PointAt(server.Url());
        auto client = Client();
        client->SetOutlineCache(kept);
        client->Run();
        EXPECT_TRUE(client->Succeeded()) << client->FailureReason();
        const std::string request = server.Requests().at(0);
        const std::size_t from = request.find("<versionID>") + 11;
        return request.substr(from, request.find("</versionID>") - from);
    };

    // On the first run the file was written a moment ago, so no outline is kept.
    EXPECT_EQ(run(), "7");
    EXPECT_FALSE(std::filesystem::exists(kept));
    settle();
    const ino_t before = FileNumber(catalogue);
    EXPECT_EQ(run(), "7");
    // The up-to-date reply leaves the settled file in place, and the run keeps an outline of it.
    EXPECT_EQ(FileNumber(catalogue), before);  // up to date: left as it was
    // LoadOutline is given the file's identity and its text; the kept outline must report version
    // 7.
    const std::optional<CatalogueOutline> outline =
        LoadOutline(kept, IdentityOf(catalogue), stored);
    ASSERT_TRUE(outline.has_value());
    EXPECT_EQ(outline->versionId, "7");

    // What is kept for this file is what a run believes of it.
    CatalogueOutline forged = OutlineCatalogue(stored);
    forged.versionId = "3";
    SaveOutline(kept, IdentityOf(catalogue), stored, forged);
    // The run sends the forged version 3, which shows that it takes the version from the kept
    // outline rather than reading the file.
    EXPECT_EQ(run(), "3");

    // The same bytes written again make another file: it is outlined anew.
    WriteFile(catalogue, stored);
    settle();
    EXPECT_EQ(run(), "7");
    EXPECT_EQ(LoadOutline(kept, IdentityOf(catalogue), stored)->versionId, "7");
    EXPECT_EQ(ReadFile(catalogue), stored);
}

// A catalogue that cannot be saved stays as it was on disk and in memory: the merge is
// never left half done. Files beyond 64 KB cannot be written here.
TEST_F(UpdateTest, FailedSaveLeavesTheCatalogueAsItWas) {
    // The 390 channels push the stored file above 80,000 bytes, so any save of it exceeds the 64
    // KB limit set below.
    std::string channels;
    for (int i = 10; i < 400; ++i) {
        channels += Channel(std::to_string(i), "Channel " + std::to_string(i));
    }
    std::string stored = ReplyDocument(HeadGroups("7", "4", "8", "") + "<ADD><TvChannels>" +
                                       channels + "</TvChannels></ADD>");
    ASSERT_GT(stored.size(), 80000u);
    WriteFile(dir_ / "DataTV.xml", stored);
    std::string reply = ReplyDocument(HeadGroups("8", "4", "9", "", "Aide") + "<ADD><TvChannels>" +
                                      Channel("10", "Renamed") + "</TvChannels></ADD>");
    LoopbackServer server({HttpAnswer(200, "text/xml", reply)});
    PointAt(server.Url());
    auto client = Client();

    // The file size limit makes the save fail; ignoring SIGXFSZ makes writing past it return an
    // error instead of ending the process, and the old limit is restored right after Run.
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 64 * 1024;
    ::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &small);
    client->Run();
    ::setrlimit(RLIMIT_FSIZE, &saved);

    EXPECT_FALSE(client->Succeeded());
    EXPECT_TRUE(client->FailureReason().starts_with("cannot save the catalogue: \"" +
                                                    (dir_ / "DataTV.xml").string() + "\": "))
        << client->FailureReason();
    // The stored file stays byte for byte, and the help name shows the catalogue in memory was not
    // changed either.
    EXPECT_EQ(ReadFile(dir_ / "DataTV.xml"), stored);
    EXPECT_EQ(client->HelpLinkValue("name"), "Help");
    std::vector<std::string> log = LogValues();
    // 16 records: the 15 of a later start, ending with "Before update", and the failure record.
    ASSERT_EQ(log.size(), 16u);
    EXPECT_EQ(log[14], "Before update");
    EXPECT_EQ(log[15], "Update failed: " + client->FailureReason());
    // A failed save must leave no temporary ".tmp-" file in the folder.
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos);
    }
}

// Tells whether anything accepts TCP connections on the loopback port, used to wait for the server
// to start.
bool Connectable(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

// HTTPS goes through the system's certificate check: a service whose certificate nobody
// vouches for is refused, with the reason.
TEST_F(UpdateTest, UntrustedHttpsServiceIsRefused) {
    std::string key = (dir_ / "key.pem").string();
    std::string cert = (dir_ / "cert.pem").string();
    std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -keyout " + key + " -out " +
                       cert + " -subj /CN=127.0.0.1 -days 2 >/dev/null 2>&1";
    ASSERT_EQ(std::system(make.c_str()), 0)
        << "openssl cannot make a certificate (scripts/install-deps.sh installs openssl)";
    // A port where nothing listens yet, taken for the server started below.
    int port = ClosedPort();
    pid_t pid = StartChild("/usr/bin/openssl",
                           {"s_server", "-quiet", "-www", "-accept",
                            "127.0.0.1:" + std::to_string(port), "-cert", cert, "-key", key});
    // Waits at most 200 × 50 ms, about 10 seconds, for the server to accept connections.
    for (int i = 0; i < 200 && !Connectable(port); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::string url = "https://127.0.0.1:" + std::to_string(port) + "/tv/service.asmx";
    PointAt(url);
    auto client = Client();
    client->Run();
    ::kill(pid, SIGTERM);
    WaitForChild(pid);
    EXPECT_FALSE(client->Succeeded());
    EXPECT_TRUE(client->FailureReason().starts_with("cannot reach the catalogue service at " + url +
                                                    " securely: SSL certificate problem"))
        << client->FailureReason();
    // A refused HTTPS service leaves no catalogue behind.
    EXPECT_FALSE(Exists("DataTV.xml"));
}

}  // namespace
}  // namespace pelnatro
