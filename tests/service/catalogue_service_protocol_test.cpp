// The catalogue service's HTTP and SOAP side: WSDL, faults for bad requests, the size limit,
// the request log, static media, and a store that has nothing yet.

#include <gtest/gtest.h>

#include "ServiceTestSupport.h"

namespace pelnatro::test {
namespace {

// Each test gets a fresh store holding the published small catalogue, two files under media, and
// secret.txt beside the media folder, which no media request may return; the service runs over the
// store with --media pointing at that folder.
class ServiceProtocolTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFile(dir_ / "catalogue.xml", SmallCatalogue().ToXml());
        ProgramResult r = Publish(dir_ / "store", dir_ / "catalogue.xml");
        // A failed ASSERT returns from SetUp before service_ is created, so TearDown skips the
        // stop check.
        ASSERT_EQ(r.exitCode, 0) << r.err;
        WriteFile(dir_ / "media/clip.txt", "clip bytes");
        WriteFile(dir_ / "media/sub/page.html", "<p>page</p>");
        WriteFile(dir_ / "secret.txt", "not for clients");
        service_ = std::make_unique<ServiceProcess>(
            dir_ / "store", std::vector<std::string>{"--media", (dir_ / "media").string()});
    }
    void TearDown() override {
        if (service_) {
            // A nonzero exit from Stop fails the test and prints the service log.
            EXPECT_EQ(service_->Stop(), 0) << "a clean stop\n" << service_->Log();
        }
    }
    int port() const { return service_->port(); }

    TempDir dir_;
    std::unique_ptr<ServiceProcess> service_;
};

struct Fault {
    std::string code;
    std::string text;
};

// Walks from the document element to soap:Body, then soap:Fault, and returns the texts of its
// faultcode and faultstring children.
Fault ReadFault(const HttpResponse& r) {
    XmlDocument doc = XmlDocument::Parse(r.body, "fault");
    XmlNode fault = doc.DocumentElement().FindChild("soap:Body").FindChild("soap:Fault");
    return {fault.FindChild("faultcode").Text(), fault.FindChild("faultstring").Text()};
}

TEST_F(ServiceProtocolTest, ServesAWsdlForTheOperation) {
    // Both spellings of the query must return the same WSDL.
    for (const char* query : {"?WSDL", "?wsdl"}) {
        HttpResponse r = Http(port(), "GET", std::string("/tv/service.asmx") + query);
        ASSERT_EQ(r.status, 200) << r.body;
        EXPECT_EQ(r.Header("content-type"), "text/xml; charset=utf-8");
        XmlDocument wsdl = XmlDocument::Parse(r.body, "wsdl");
        XmlNode defs = wsdl.DocumentElement();
        EXPECT_EQ(defs.Name(), "wsdl:definitions");
        EXPECT_EQ(defs.Attribute("targetNamespace"), kNamespace);
        XmlNode op = defs.FindChild("wsdl:binding").FindChild("wsdl:operation");
        EXPECT_EQ(op.Attribute("name"), "GetAllDataXml");
        // The soapAction is the target namespace followed directly by the operation name, with
        // nothing between them.
        EXPECT_EQ(op.FindChild("soap:operation").Attribute("soapAction"),
                  std::string(kNamespace) + "GetAllDataXml");
        // The advertised address is built from the port the running service reports, so a client
        // generated from this WSDL calls this same process.
        EXPECT_EQ(defs.FindChild("wsdl:service")
                      .FindChild("wsdl:port")
                      .FindChild("soap:address")
                      .Attribute("location"),
                  "http://127.0.0.1:" + std::to_string(port()) + "/tv/service.asmx");
    }
}

// The action is sent without quotes and the parameters carry the tns prefix, yet versionID 0 must
// still get the full catalogue.
TEST_F(ServiceProtocolTest, AcceptsTheCallAsAWsdlDrivenClientWritesIt) {
    // Other prefixes, a SOAP header, qualified parameters, an unquoted action.
    const std::string body =
        "<?xml version=\"1.0\"?>\n"
        "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\"\n"
        "    xmlns:tns=\"http://pelnatro.example/tv/\">\n"
        "  <soapenv:Header/>\n"
        "  <soapenv:Body>\n"
        "    <tns:GetAllDataXml>\n"
        "      <tns:versionID>0</tns:versionID>\n"
        "      <tns:guid>{00000000-0000-0000-0000-000000000001}</tns:guid>\n"
        "    </tns:GetAllDataXml>\n"
        "  </soapenv:Body>\n"
        "</soapenv:Envelope>\n";
    HttpResponse r = Http(port(), "POST", "/tv/service.asmx",
                          {{"Content-Type", "text/xml; charset=utf-8"},
                           {"SOAPAction", "http://pelnatro.example/tv/GetAllDataXml"}},
                          body);
    ASSERT_EQ(r.status, 200) << r.body;
    XmlDocument reply = XmlDocument::Parse(r.body, "reply");
    // Version 0 gets the whole catalogue, so all four channel IDs of the small catalogue come back
    // in order.
    EXPECT_EQ(Ids(reply, "ADD", "TvChannels"), (std::vector<std::string>{"1", "2", "3", "4"}));
}

// One malformed call: the method, headers and body to send, the fault code expected back, and a
// substring its faultstring must contain.
struct BadRequest {
    const char* name;
    std::string method;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::string code;
    std::string says;
};

// Wraps inner in a SOAP 1.1 Envelope that declares the soap prefix, which the Header and Body
// elements passed in reuse.
std::string Envelope(const std::string& inner) {
    return "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">" + inner +
           "</soap:Envelope>";
}

// Makes the operation's namespace the default namespace, so the unprefixed parameter elements in
// params fall into it too.
std::string Call(const std::string& params) {
    return Envelope("<soap:Body><GetAllDataXml xmlns=\"http://pelnatro.example/tv/\">" + params +
                    "</GetAllDataXml></soap:Body>");
}

std::vector<BadRequest> BadRequests() {
    const auto h = ClientHeaders();
    // Each case below breaks one thing about good. The SOAP 1.2 envelope expects VersionMismatch,
    // a mustUnderstand header expects MustUnderstand naming Auth, and GET without ?WSDL, PUT and
    // DELETE also fault.
    const std::string good = ClientRequestBody("0", "{A}");
    return {
        {"not XML", "POST", h, "this is not XML", "soap:Client", "not well-formed XML"},
        {"cut short", "POST", h, good.substr(0, good.size() / 2), "soap:Client",
         "not well-formed XML"},
        {"empty body", "POST", h, "", "soap:Client", "empty"},
        {"no envelope", "POST", h, "<GetAllDataXml><versionID>0</versionID></GetAllDataXml>",
         "soap:Client", "not a SOAP 1.1 Envelope"},
        {"SOAP 1.2 envelope", "POST", h,
         "<e:Envelope xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\"><e:Body/></e:Envelope>",
         "soap:VersionMismatch", "SOAP 1.2"},
        {"no body", "POST", h, Envelope("<soap:Header/>"), "soap:Client", "no Body"},
        {"empty body element", "POST", h, Envelope("<soap:Body/>"), "soap:Client", "no operation"},
        {"other operation", "POST", h,
         Envelope("<soap:Body><GetChannels xmlns=\"http://pelnatro.example/tv/\"/></soap:Body>"),
         "soap:Client", "unknown operation 'GetChannels'"},
        {"other namespace", "POST", h,
         Envelope("<soap:Body><GetAllDataXml xmlns=\"http://example.com/\"><versionID>0"
                  "</versionID><guid>g</guid></GetAllDataXml></soap:Body>"),
         "soap:Client", "namespace"},
        {"no versionID", "POST", h, Call("<guid>{A}</guid>"), "soap:Client", "no versionID"},
        {"no guid", "POST", h, Call("<versionID>0</versionID>"), "soap:Client", "no guid"},
        {"versionID holding elements", "POST", h,
         Call("<versionID><x>1</x></versionID><guid>g</guid>"), "soap:Client", "text only"},
        {"other SOAPAction",
         "POST",
         {{"Content-Type", "text/xml"}, {"SOAPAction", "\"http://pelnatro.example/tv/Other\""}},
         good,
         "soap:Client",
         "SOAPAction"},
        {"JSON content type",
         "POST",
         {{"Content-Type", "application/json"}},
         good,
         "soap:Client",
         "content type"},
        {"header that must be understood", "POST", h,
         Envelope("<soap:Header><Auth xmlns=\"urn:x\" soap:mustUnderstand=\"1\"/></soap:Header>"
                  "<soap:Body><GetAllDataXml xmlns=\"http://pelnatro.example/tv/\"><versionID>0"
                  "</versionID><guid>g</guid></GetAllDataXml></soap:Body>"),
         "soap:MustUnderstand", "Auth"},
        {"GET without ?WSDL", "GET", {}, "", "soap:Client", "GET is not a SOAP call"},
        {"PUT", "PUT", h, good, "soap:Client", "method PUT"},
        {"DELETE", "DELETE", {}, "", "soap:Client", "method DELETE"},
    };
}

// Every case must get HTTP 500 with an XML fault; the last request shows that none of them stopped
// the service from answering.
TEST_F(ServiceProtocolTest, BadRequestsGetASoapFaultWithStatus500) {
    for (const BadRequest& b : BadRequests()) {
        SCOPED_TRACE(b.name);
        HttpResponse r = Http(port(), b.method, "/tv/service.asmx", b.headers, b.body);
        EXPECT_EQ(r.status, 500);
        EXPECT_EQ(r.Header("content-type"), "text/xml; charset=utf-8");
        Fault f = ReadFault(r);
        EXPECT_EQ(f.code, b.code);
        EXPECT_NE(f.text.find(b.says), std::string::npos) << f.text;
    }
    // Still serving.
    EXPECT_EQ(AskCatalogue(port(), "0").status, 200);
}

TEST_F(ServiceProtocolTest, RefusesAHugeBodyAndKeepsServing) {
    // The guid alone is 2 * 1024 * 1024 = 2097152 bytes, so the body is over the limit and must be
    // answered 413 with a fault.
    std::string huge = ClientRequestBody("0", std::string(2 * 1024 * 1024, 'g'));
    HttpResponse r = Http(port(), "POST", "/tv/service.asmx", ClientHeaders(), huge);
    EXPECT_EQ(r.status, 413);
    EXPECT_NE(ReadFault(r).text.find("larger than"), std::string::npos);

    // Bodies without a stated length are refused before they are read.
    const std::string head =
        "POST /tv/service.asmx HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
        "Content-Type: text/xml\r\n";
    // The chunk is 1 MiB; snprintf writes its size as hex followed by CRLF, so 1048576 becomes
    // "100000\r\n", as the chunked framing needs.
    const std::string chunk = std::string(1 << 20, 'x');
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", chunk.size());
    // The first request is chunked. The second has neither Content-Length nor Transfer-Encoding,
    // so its body ends only when the connection closes. Both must get 411.
    for (const std::string& request :
         {head + "Transfer-Encoding: chunked\r\n\r\n" + size + chunk + "\r\n0\r\n\r\n",
          head + "\r\n" + chunk}) {
        // SendRaw puts the bytes on the wire as written, so the only framing headers are the ones
        // above.
        HttpResponse refused = SendRaw(port(), request);
        EXPECT_EQ(refused.status, 411);
        EXPECT_NE(ReadFault(refused).text.find("Content-Length"), std::string::npos);
    }
    EXPECT_EQ(AskCatalogue(port(), "0").status, 200);
}

TEST_F(ServiceProtocolTest, LogsEveryRequestOnOneLineWithWhatTheClientSentMadeSafe) {
    // Six requests follow, and the log must hold exactly one line for each.
    AskCatalogue(port(), "0", "{GUID-1}");
    AskCatalogue(port(), "1", "{GUID-2}");
    // The versionID and guid carry a quote, a newline and an escape byte; written raw, they would
    // break the one-line form and the quoted fields.
    AskCatalogue(port(), "7\"x", "line\nbreak\x1b[31m\"quoted\"");
    Http(port(), "POST", "/tv/service.asmx", ClientHeaders(), "garbage");
    Http(port(), "GET", "/tv/service.asmx?WSDL");
    Http(port(), "GET", "/media/clip.txt");
    ASSERT_EQ(service_->Stop(), 0);

    std::vector<std::string> lines;
    std::string log = service_->Log();
    // Splits the log on '\n'; any text after the last newline is not counted as a line.
    for (std::size_t p = 0, e; (e = log.find('\n', p)) != std::string::npos; p = e + 1) {
        lines.push_back(log.substr(p, e - p));
    }
    ASSERT_EQ(lines.size(), 6u) << log;
    EXPECT_NE(lines[0].find(" 127.0.0.1:"), std::string::npos);
    // sent is the version in the reply, 1 both times. Asking 0 gives reply=full, while asking 1,
    // the current version, gives reply=current.
    EXPECT_NE(lines[0].find("guid=\"{GUID-1}\" asked=\"0\" sent=1 bytes="), std::string::npos);
    EXPECT_NE(lines[0].find("reply=full"), std::string::npos);
    EXPECT_NE(lines[1].find("guid=\"{GUID-2}\" asked=\"1\" sent=1"), std::string::npos);
    EXPECT_NE(lines[1].find("reply=current"), std::string::npos);
    // Quotes and control bytes become \x plus two lowercase hex digits: a newline is \x0a, ESC is
    // \x1b and a quote is \x22, while printable text such as [31m is kept as it is.
    EXPECT_NE(lines[2].find("guid=\"line\\x0abreak\\x1b[31m\\x22quoted\\x22\""), std::string::npos)
        << lines[2];
    EXPECT_NE(lines[2].find("asked=\"7\\x22x\""), std::string::npos) << lines[2];
    // The garbage body logs status 500, sent=- because no version was sent, and the start of the
    // fault text.
    EXPECT_NE(lines[3].find(" 500 "), std::string::npos);
    EXPECT_NE(lines[3].find("sent=- "), std::string::npos);
    EXPECT_NE(lines[3].find("fault=\"the request is not well-formed XML"), std::string::npos);
    EXPECT_NE(lines[4].find("reply=wsdl"), std::string::npos);
    EXPECT_NE(lines[5].find("GET /media/clip.txt 200"), std::string::npos);
    // bytes=10 is the length of "clip bytes".
    EXPECT_NE(lines[5].find("bytes=10"), std::string::npos);
}

TEST_F(ServiceProtocolTest, ServesMediaFilesReadOnly) {
    HttpResponse clip = Http(port(), "GET", "/media/clip.txt");
    EXPECT_EQ(clip.status, 200);
    EXPECT_EQ(clip.body, "clip bytes");
    EXPECT_EQ(Http(port(), "GET", "/media/sub/page.html").body, "<p>page</p>");
    EXPECT_EQ(Http(port(), "GET", "/media/missing.mp4").status, 404);
    // A path that climbs out of the media folder, with the dots written plainly or
    // percent-encoded, must not return secret.txt. Any status is accepted as long as the body
    // differs.
    EXPECT_NE(Http(port(), "GET", "/media/../secret.txt").body, "not for clients");
    EXPECT_NE(Http(port(), "GET", "/media/%2e%2e/secret.txt").body, "not for clients");
    // A NUL byte would end the file name early: no such path is served.
    EXPECT_EQ(Http(port(), "GET", "/media/clip.txt%00.html").status, 404);
    // A write or a delete gets some status of 400 or above, and the file on disk keeps its bytes.
    EXPECT_GE(Http(port(), "PUT", "/media/clip.txt", {}, "overwritten").status, 400);
    EXPECT_GE(Http(port(), "DELETE", "/media/clip.txt").status, 400);
    EXPECT_EQ(ReadFile(dir_ / "media/clip.txt"), "clip bytes");
    EXPECT_EQ(Http(port(), "GET", "/elsewhere").status, 404);
}

// The store folder exists but is empty, so the call faults as soap:Server. After a publish, the
// same running process answers with no restart.
TEST(ServiceStartTest, AnEmptyStoreFaultsUntilACatalogueIsPublished) {
    TempDir dir;
    std::filesystem::create_directories(dir / "store");
    ServiceProcess service(dir / "store");
    HttpResponse before = AskCatalogue(service.port(), "0");
    EXPECT_EQ(before.status, 500);
    Fault f = ReadFault(before);
    EXPECT_EQ(f.code, "soap:Server");
    EXPECT_NE(f.text.find("no catalogue has been published"), std::string::npos) << f.text;

    WriteFile(dir / "catalogue.xml", SmallCatalogue().ToXml());
    ASSERT_EQ(Publish(dir / "store", dir / "catalogue.xml").exitCode, 0);
    EXPECT_EQ(AskCatalogue(service.port(), "0").status, 200);
    EXPECT_EQ(service.Stop(), 0);
}

TEST(ServiceStartTest, RefusesAMissingStoreOrMediaFolderAndBadOptions) {
    TempDir dir;
    std::filesystem::create_directories(dir / "store");
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* says;
    };
    // Missing folders exit 1. Usage errors exit 2: a port above 65535, no --store, publish without
    // a catalogue file, and an unknown command. Each error message must name the problem.
    const std::vector<Case> cases = {
        {{"serve", "--store", (dir / "none").string()}, 1, "does not exist"},
        {{"serve", "--store", (dir / "store").string(), "--media", (dir / "none").string()},
         1,
         "media folder"},
        {{"serve", "--store", (dir / "store").string(), "--port", "70000"}, 2, "--port"},
        {{"serve"}, 2, "--store"},
        {{"publish", "--store", (dir / "store").string()}, 2, "one catalogue file"},
        {{"launch", "--store", (dir / "store").string()}, 2, "unknown command"},
    };
    for (const Case& c : cases) {
        // Runs the service program directly with these arguments; no ServiceProcess is started in
        // this test.
        ProgramResult r = RunProgram(ServiceProgram(), c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.says;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace pelnatro::test
