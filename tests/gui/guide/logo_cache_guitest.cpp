// Channel pictures from a local server: fetched once, kept on disk and found there by the
// next run, a broken picture and a link that is not http or https leave the place empty,
// and the disk cache keeps to its limit.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>

#include "gui/guide/LogoCache.h"
#include "support/LoopbackServer.h"
#include "support/PlaylistServer.h"
#include "support/TestSupport.h"

using namespace pelnatro;
using namespace pelnatro::test;

namespace {

std::string PngBytes(int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

TEST(LogoCache, FetchesOnceKeepsOnDiskAndShowsSmall) {
    TempDir dir;
    LoopbackServer server({HttpAnswer(200, "image/png", PngBytes(64, 48, Qt::red))});
    const QString link = QString::fromStdString(server.Url("/logo.png"));
    {
        LogoCache cache(dir / "logos", 16);
        QSignalSpy ready(&cache, &LogoCache::LogoReady);
        EXPECT_TRUE(cache.Logo(link).isNull());
        EXPECT_TRUE(cache.Logo(link).isNull());  // asked for once
        ASSERT_TRUE(ready.wait(10000));
        const QPixmap logo = cache.Logo(link);
        ASSERT_FALSE(logo.isNull());
        EXPECT_EQ(logo.height(), 16);
        EXPECT_EQ(logo.width(), 21);
        EXPECT_TRUE(std::filesystem::exists(cache.FileOf(link)));
    }
    EXPECT_EQ(server.Requests().size(), 1u);
    // The next run finds it on disk without asking.
    LogoCache again(dir / "logos", 16);
    EXPECT_FALSE(again.Logo(link).isNull());
    EXPECT_EQ(server.Requests().size(), 1u);
    {
        // A pipe in a kept picture's place is not waited on: the picture is asked for again.
        const QString piped = QString::fromStdString(server.Url("/piped.png"));
        LogoCache cache(dir / "logos", 16);
        ASSERT_EQ(::mkfifo(cache.FileOf(piped).c_str(), 0600), 0);
        EXPECT_TRUE(cache.Logo(piped).isNull());
        QTRY_COMPARE_WITH_TIMEOUT(server.Requests().size(), std::size_t{2}, 10000);
        std::filesystem::remove(cache.FileOf(piped));
    }
}

TEST(LogoCache, BrokenPicturesAndOtherLinksLeaveThePlaceEmpty) {
    TempDir dir;
    LoopbackServer broken({HttpAnswer(200, "image/png", "this is not a picture")});
    LoopbackServer missing({HttpAnswer(404, "text/plain", "gone")});
    LoopbackServer huge({HttpAnswer(200, "image/png", std::string(600 * 1024, 'x'))});
    LogoCache cache(dir / "logos", 16);
    QSignalSpy ready(&cache, &LogoCache::LogoReady);
    const QString links[] = {QString::fromStdString(broken.Url("/b.png")),
                             QString::fromStdString(missing.Url("/m.png")),
                             QString::fromStdString(huge.Url("/h.png"))};
    for (const QString& link : links) {
        EXPECT_TRUE(cache.Logo(link).isNull());
    }
    QTRY_VERIFY_WITH_TIMEOUT(broken.Requests().size() == 1 && missing.Requests().size() == 1 &&
                                 huge.Requests().size() == 1,
                             10000);
    QTest::qWait(300);
    for (const QString& link : links) {
        EXPECT_TRUE(cache.Logo(link).isNull());
        EXPECT_FALSE(std::filesystem::exists(cache.FileOf(link)));
    }
    EXPECT_EQ(ready.count(), 0);
    WriteFile(dir / "secret.png", PngBytes(8, 8, Qt::blue));
    EXPECT_TRUE(
        cache.Logo(QString::fromStdString("file://" + (dir / "secret.png").string())).isNull());
    EXPECT_TRUE(cache.Logo(QStringLiteral("ftp://127.0.0.1/x.png")).isNull());
    QTest::qWait(100);
    EXPECT_FALSE(std::filesystem::exists(dir / "logos"));
}

// A list of many channels with pictures on many hosts opens a few connections at a time,
// not one per picture: every picture still arrives.
TEST(LogoCache, FetchesAFewPicturesAtATime) {
    TempDir dir;
    PlaylistServer server;
    PlaylistAnswer picture;
    picture.body = PngBytes(32, 32, Qt::yellow);
    picture.contentType = "image/png";
    picture.delayMs = 150;
    constexpr int kLogos = 24;
    for (int i = 0; i < kLogos; ++i) {
        server.Set("/" + std::to_string(i) + ".png", picture);
    }
    LogoCache cache(dir / "logos", 16);
    QSignalSpy ready(&cache, &LogoCache::LogoReady);
    for (int i = 0; i < kLogos; ++i) {
        cache.Logo(QString::fromStdString(server.Url("/" + std::to_string(i) + ".png")));
    }
    QTRY_COMPARE_WITH_TIMEOUT(ready.count(), kLogos, 30000);
    EXPECT_GE(server.MostAtOnce(), 2u);
    EXPECT_LE(server.MostAtOnce(), 4u);
}

// A cache that goes while pictures are under way (the program ending) does not wait for
// them to time out.
TEST(LogoCache, GoesWithoutWaitingForFetchesUnderWay) {
    TempDir dir;
    LoopbackServer silent({"", true});  // accepts, then never answers
    QElapsedTimer timer;
    {
        LogoCache cache(dir / "logos", 16);
        for (int i = 0; i < 8; ++i) {
            cache.Logo(QString::fromStdString(silent.Url("/" + std::to_string(i) + ".png")));
        }
        QTRY_VERIFY_WITH_TIMEOUT(!silent.Requests().empty(), 10000);
        timer.start();
    }
    EXPECT_LT(timer.elapsed(), 5000);
}

TEST(LogoCache, KeepsTheDiskCacheWithinItsLimit) {
    TempDir dir;
    const std::string picture = PngBytes(200, 200, Qt::green);
    LoopbackServer server({HttpAnswer(200, "image/png", picture)});
    LogoCache cache(dir / "logos", 16);
    cache.SetDiskLimit(static_cast<std::int64_t>(picture.size()) * 3);
    QSignalSpy ready(&cache, &LogoCache::LogoReady);
    for (int i = 0; i < 6; ++i) {
        cache.Logo(QString::fromStdString(server.Url("/" + std::to_string(i) + ".png")));
        QTRY_COMPARE_WITH_TIMEOUT(ready.count(), i + 1, 10000);
        QTest::qWait(20);  // distinct write times
    }
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "logos")) {
        files += entry.path().extension() == ".logo";
    }
    EXPECT_EQ(files, 3u);
    EXPECT_TRUE(
        std::filesystem::exists(cache.FileOf(QString::fromStdString(server.Url("/5.png")))));
    EXPECT_FALSE(
        std::filesystem::exists(cache.FileOf(QString::fromStdString(server.Url("/0.png")))));
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
