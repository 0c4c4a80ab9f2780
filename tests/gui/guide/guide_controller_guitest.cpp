// The window's guide controller against a local server: the kept guide shows first, a new
// guide from the server replaces it, a refresh asks again conditionally, and a server that
// fails leaves the guide in place with its problem told.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include "core/guide/GuideInput.h"
#include "core/guide/GuideUpdate.h"
#include "gui/guide/GuideController.h"
#include "support/LoopbackServer.h"
#include "support/TestSupport.h"

using namespace pelnatro;
using namespace pelnatro::test;

namespace {

constexpr GuideSeconds kNoon = 1797163200;  // 2026-12-13 12:00 UTC

std::string Guide(const std::string& title) {
    return "<tv><channel id=\"a.tv\"><display-name>A</display-name></channel>"
           "<programme channel=\"a.tv\" start=\"20261213110000 +0000\" stop=\"20261213130000 "
           "+0000\"><title>" +
           title + "</title></programme></tv>";
}

std::string Answer(const std::string& body, const std::string& etag) {
    return "HTTP/1.1 200 OK\r\nETag: " + etag +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
           body;
}

std::string TitleOnNow(const GuideController& c) {
    return c.TitleOnNow("<Record><name>A</name></Record>").toStdString();
}

TEST(GuideController, ShowsTheKeptGuideThenTheServersAndKeepsItOnFailure) {
    TempDir dir;
    WriteFile(KeptGuideFile(dir.path()), GzipBytes(Guide("Kept")));
    auto server = std::make_unique<LoopbackServer>(CannedAnswer{Answer(Guide("Fresh"), "\"2\"")});
    GuideController controller(dir.path());
    std::string link = server->Url("/tv/guide.xml.gz");
    controller.SetSources([&link, &dir] {
        return std::vector<GuideSource>{
            {link, KeptGuideFile(dir.path()), KeptGuideValidatorsFile(dir.path())}};
    });
    controller.SetClock([] { return kNoon; });
    QSignalSpy changed(&controller, &GuideController::GuideChanged);
    QSignalSpy finished(&controller, &GuideController::RunFinished);
    EXPECT_EQ(TitleOnNow(controller), "");
    controller.Start();
    ASSERT_TRUE(finished.wait(20000));
    ASSERT_EQ(changed.count(), 2);  // the kept guide, then the server's
    EXPECT_EQ(TitleOnNow(controller), "Fresh");
    EXPECT_EQ(finished[0][0].toString(), QString());

    // A refresh asks with the tag; a failing server leaves the guide and says why.
    server = std::make_unique<LoopbackServer>(CannedAnswer{HttpAnswer(503, "text/plain", "busy")});
    link = server->Url("/tv/guide.xml.gz");
    controller.SetRefreshInterval(std::chrono::milliseconds(50));
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_TRUE(controller.Problem().contains("503")) << controller.Problem().toStdString();
    EXPECT_EQ(TitleOnNow(controller), "Fresh");
    ASSERT_GE(server->Requests().size(), 1u);
    EXPECT_NE(server->Requests()[0].find("If-None-Match: \"2\""), std::string::npos);
    EXPECT_NE(ReadFile(dir / "Log.xml").find("Programme guide not updated"), std::string::npos);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
