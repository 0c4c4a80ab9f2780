// Serving many clients: gzip replies for the clients that ask for them, and several service
// processes over one store answering alike while a publish lands.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "ServiceTestSupport.h"
#include "core/catalogue/SoapTransport.h"
#include "core/catalogue/Xmlupdate.h"
#include "core/settings/Settings.h"
#include "core/settings/SettingsKeys.h"

namespace pelnatro::test {
namespace {

// Parses the reply and returns, as text, the ID under the first child of Versions in its data
// root. The shared-store test compares this with the version number it published.
std::string VersionOf(const std::string& reply) {
    XmlDocument doc = XmlDocument::Parse(reply, "reply");
    return DataRoot(doc).FindChild("Versions").FirstChild().FindChild("ID").Text();
}

TEST(ServiceCompressionTest, RepliesAreGzipOnlyForClientsThatAcceptIt) {
    TempDir dir;
    ASSERT_EQ(Publish(dir / "store", SharedTestData() / "iptvorg-2k.xml").exitCode, 0);
    ServiceProcess service(dir / "store");
    // A request with no Accept-Encoding header gives the baseline reply. It has no
    // content-encoding and is a SOAP envelope, and its body is reused below for the size check and
    // for the transports' comparison.
    const HttpResponse plain = AskCatalogue(service.port(), "0");
    ASSERT_EQ(plain.status, 200);
    EXPECT_EQ(plain.Header("content-encoding"), "");
    EXPECT_EQ(XmlDocument::Parse(plain.body, "plain").DocumentElement().Name(), "soap:Envelope");

    struct Case {
        const char* acceptEncoding;
        bool gzip;
    };
    // Gzip is expected when some entry allows it. For example, "deflate, gzip;q=0.5" allows it and
    // "br, GZIP" matches regardless of case. "gzip;q=0" refuses it, and so does "gzip;q=0.000, *",
    // because the explicit zero for gzip outweighs the wildcard. "*;q=0, x-gzip" still gets gzip
    // through x-gzip.
    const std::vector<Case> cases = {
        {"gzip", true},          {"deflate, gzip;q=0.5", true}, {"br, GZIP", true},  {"*", true},
        {"gzip;q=0", false},     {"gzip;q=0.000, *", false},    {"identity", false}, {"br", false},
        {"*;q=0, x-gzip", true},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<std::string, std::string>> headers = ClientHeaders();
        headers.emplace_back("Accept-Encoding", c.acceptEncoding);
        for (const char* version : {"0", "1"}) {  // the whole catalogue and no changes
            HttpResponse r = Http(service.port(), "POST", "/tv/service.asmx", headers,
                                  ClientRequestBody(version, "{guid}"));
            ASSERT_EQ(r.status, 200) << c.acceptEncoding;
            EXPECT_EQ(r.Header("content-encoding"), c.gzip ? "gzip" : "") << c.acceptEncoding;
            // Vary must be present on every reply, compressed or not, because the body depends on
            // the request's Accept-Encoding.
            EXPECT_EQ(r.Header("vary"), "Accept-Encoding");
            if (c.gzip) {
                // 0x1f 0x8b are the first two bytes of any gzip stream, and "<?xml" marks an
                // uncompressed document.
                EXPECT_EQ(r.body.substr(0, 2), "\x1f\x8b") << c.acceptEncoding;
            } else {
                EXPECT_EQ(r.body.substr(0, 5), "<?xml") << c.acceptEncoding;
            }
            if (c.gzip && std::string(version) == "0") {
                // Only the full-catalogue reply is held to a ratio: its compressed size times four
                // must be below the plain size. The "1" (no changes) reply is too small for that.
                EXPECT_LT(r.body.size() * 4, plain.body.size()) << "compressed several times";
            }
        }
    }

    // The client's transport gets the same document either way.
    const std::string request = ClientRequestBody("0", "{guid}");
    // Both transports use the same URL and SOAP action. Only the second turns compression off, so
    // the first posts with its default setting.
    SoapTransport compressed(service.Url(), std::string(kNamespace) + "GetAllDataXml");
    SoapTransport uncompressed(service.Url(), std::string(kNamespace) + "GetAllDataXml");
    uncompressed.SetAcceptCompressed(false);
    EXPECT_EQ(compressed.Post(request), plain.body);
    EXPECT_EQ(uncompressed.Post(request), plain.body);
    // The log counts the bytes that went out: the compressed reply once, the plain one twice.
    const std::string log = service.Log();
    // The log must hold an entry whose byte count equals the plain body's length and whose reply
    // is marked full.
    EXPECT_NE(log.find("sent=1 bytes=" + std::to_string(plain.body.size()) + " reply=full"),
              std::string::npos)
        << log;
    // Stop returns the service process's exit code, and 0 means a clean shutdown.
    EXPECT_EQ(service.Stop(), 0);
}

TEST(ServiceCompressionTest, TheClientUpdatesThroughACompressedReply) {
    TempDir dir;
    ASSERT_EQ(Publish(dir / "store", SampleCatalogue()).exitCode, 0);
    ServiceProcess service(dir / "store");
    TempDir folder;
    // The client folder gets mod64.dll holding the service URL followed by CRLF, written before
    // the client is constructed.
    WriteFile(folder / "mod64.dll", service.Url() + "\r\n");
    // The GUID comes from the settings in the same folder the client updates.
    CXMLUpdate client(folder.path(), CSettings(folder.path()).ReadValue(kGuidKey));
    client.SetMainVersion("4");
    client.SetMinorVersion("8");
    client.Run();
    ASSERT_TRUE(client.Succeeded()) << client.FailureReason();
    // The record sets of the downloaded DataTV.xml must equal those of the published source.
    EXPECT_EQ(RecordSets(XmlDocument::LoadFile(folder / "DataTV.xml")),
              RecordSets(XmlDocument::LoadFile(SampleCatalogue())));
    EXPECT_NE(service.Log().find("reply=full"), std::string::npos);
    EXPECT_EQ(service.Stop(), 0);
}

TEST(SharedStoreTest, TwoServicesOnOneStoreServeEachPublishFromTheNextRequestOn) {
    TempDir dir;
    // A failing ASSERT inside this lambda only leaves the lambda, so the test carries on after a
    // failed publish.
    auto publishVersion = [&](int v) {
        TestCatalogue c = SmallCatalogue();
        // Each version: its own channel count and a channel naming it, to tell a torn reply.
        for (int i = 0; i < v; ++i) {
            c.channels().push_back(
                Channel("v" + std::to_string(i), "Version " + std::to_string(v)));
        }
        WriteFile(dir / "source.xml", c.ToXml());
        ProgramResult r = Publish(dir / "store", dir / "source.xml");
        ASSERT_EQ(r.exitCode, 0) << r.err;
    };
    publishVersion(1);
    ServiceProcess a(dir / "store");
    ServiceProcess b(dir / "store");
    // Two processes on one store must listen on different ports.
    ASSERT_NE(a.port(), b.port());
    for (ServiceProcess* s : {&a, &b}) {
        EXPECT_EQ(VersionOf(AskCatalogue(s->port(), "0").body), "1");
    }

    // Clients keep asking both while versions 2 to 4 land; every reply is one whole version.
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::atomic<int> replies{0};
    auto client = [&](int port) {
        // The lambda keeps the last version it saw, so any reply older than an earlier one counts
        // as torn.
        int last = 0;
        while (!done.load()) {
            try {
                HttpResponse r = AskCatalogue(port, "0");
                XmlDocument doc = XmlDocument::Parse(r.body, "reply");
                const int v = std::stoi(VersionOf(r.body));
                const std::size_t channels = Ids(doc, "ADD", "TvChannels").size();
                const bool named =
                    r.body.find("Version " + std::to_string(v) + "<") != std::string::npos;
                // A whole reply for version v has 4 + v channels and a channel named "Version v".
                // For v = 3, that means 7 channels and the text "Version 3<" in the body.
                if (r.status != 200 || v < last || channels != 4u + v || !named) {
                    ++torn;
                }
                last = v;
            } catch (const std::exception&) {
                // A parse failure or a non-numeric version both land here.
                ++torn;  // not a whole document
            }
            ++replies;
        }
    };
    std::thread ta(client, a.port());
    std::thread tb(client, b.port());
    // Each publish is followed at once by checks on both services, so neither may lag behind the
    // store.
    for (int v = 2; v <= 4; ++v) {
        publishVersion(v);
        // From the next request on, both answer the new version, whole and as changes.
        for (ServiceProcess* s : {&a, &b}) {
            EXPECT_EQ(VersionOf(AskCatalogue(s->port(), "0").body), std::to_string(v));
        }
        // The changes reply since version 1 must be byte-identical between the two processes.
        EXPECT_EQ(AskCatalogue(a.port(), "1").body, AskCatalogue(b.port(), "1").body);
    }
    // Setting done ends both client loops. The threads are joined before the counters are read.
    done = true;
    ta.join();
    tb.join();
    EXPECT_GT(replies.load(), 0);
    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(a.Stop(), 0);
    EXPECT_EQ(b.Stop(), 0);
}

}  // namespace
}  // namespace pelnatro::test
