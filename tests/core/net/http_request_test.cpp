// Everything fetched counts only when it arrived whole: against a real server on
// 127.0.0.1, each way an answer can stop short (its declared length, its last chunk, its
// compressed end, the connection closed early) is a failure naming the bytes that came.
#include <gtest/gtest.h>

#include <string>

#include "core/net/HttpRequest.h"
#include "support/PlaylistServer.h"

namespace pelnatro {
namespace {

using Framing = test::PlaylistAnswer::Framing;

std::string Body() {
    std::string text = "#EXTM3U\n";
    for (int i = 0; i < 400; ++i) {
        text += "#EXTINF:-1,Channel " + std::to_string(i) + "\nhttp://example.test/" +
                std::to_string(i) + ".m3u8\n";
    }
    return text;
}

test::PlaylistAnswer Answer(Framing framing, bool gzip, std::size_t sent = std::string::npos) {
    test::PlaylistAnswer a;
    a.body = Body();
    a.gzip = gzip;
    a.framing = framing;
    a.sentBytes = sent;
    return a;
}

TEST(HttpRequest, AnAnswerCountsOnlyWhenItArrivedWhole) {
    const std::size_t half = test::Gzip(Body()).size() / 2;
    struct Case {
        const char* name;
        test::PlaylistAnswer answer;
        std::string failure;  // "" when the body must arrive whole
    } cases[] = {
        {"length", Answer(Framing::Length, false), ""},
        {"closed at its end", Answer(Framing::Close, false), ""},
        {"chunked", Answer(Framing::Chunked, false), ""},
        {"gzip with length", Answer(Framing::Length, true), ""},
        {"gzip closed at its end", Answer(Framing::Close, true), ""},
        {"gzip chunked", Answer(Framing::Chunked, true), ""},
        {"short of its length", Answer(Framing::Length, false, 5000),
         "the download was cut off after 5000 bytes"},
        {"without its last chunk", Answer(Framing::Chunked, false, 5000),
         "the download was cut off after 5000 bytes"},
        {"gzip short of its length", Answer(Framing::Length, true, half),
         "the download was cut off after " + std::to_string(half) + " bytes"},
        // Nothing but the compressed data's own end can tell this one.
        {"gzip closed early", Answer(Framing::Close, true, half),
         "the download was cut off after " + std::to_string(half) +
             " bytes (its compressed data ends early)"},
        {"gzip without its last chunk", Answer(Framing::Chunked, true, half),
         "the download was cut off after " + std::to_string(half) + " bytes"},
    };
    test::PlaylistServer server;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.Set("/list.m3u", c.answer);
        HttpRequest request(server.Url("/list.m3u"));
        std::string body;
        try {
            const HttpResponse answer = request.Perform(body);
            EXPECT_EQ(c.failure, "") << "accepted " << body.size() << " bytes";
            EXPECT_EQ(answer.status, 200);
            EXPECT_EQ(body, Body());
            EXPECT_EQ(answer.decoded, Body().size());
        } catch (const HttpError& e) {
            EXPECT_EQ(e.what(), c.failure);
            EXPECT_EQ(e.Kind(), HttpFailure::CutOff);
        }
    }
    EXPECT_GT(server.GzipCount(), 0u);
}

TEST(HttpRequest, LimitsValidatorsAndLinksOutsideTheWeb) {
    test::PlaylistServer server;
    // A small gzip body that inflates past the limit is stopped by what it inflates to.
    test::PlaylistAnswer bomb;
    bomb.body = std::string(8 << 20, 'x');
    bomb.gzip = true;
    server.Set("/bomb", bomb);
    HttpRequest big(server.Url("/bomb"));
    HttpLimits limits;
    limits.maxBytes = 1 << 20;
    big.SetLimits(limits);
    std::string body;
    try {
        big.Perform(body);
        ADD_FAILURE() << "8 MB accepted under a 1 MB limit";
    } catch (const HttpError& e) {
        EXPECT_EQ(e.Kind(), HttpFailure::TooLarge);
        EXPECT_STREQ(e.what(), "the answer is larger than 1 MB");
    }

    test::PlaylistAnswer tagged;
    tagged.body = "#EXTM3U\n";
    tagged.etag = "\"v1\"";
    server.Set("/tagged", tagged);
    HttpRequest again(server.Url("/tagged"));
    again.SetValidators("\"v1\"", "");
    const HttpResponse notModified = again.Perform(body);
    EXPECT_EQ(notModified.status, 304);
    EXPECT_EQ(notModified.etag, "\"v1\"");
    EXPECT_EQ(body, "");

    for (const char* link : {"file:///etc/passwd", "ftp://127.0.0.1/x"}) {
        try {
            HttpRequest(link).Perform(body);
            ADD_FAILURE() << link << " fetched";
        } catch (const HttpError& e) {
            EXPECT_EQ(e.Kind(), HttpFailure::BadLink) << e.what();
        }
    }
}

// What the sink throws ends the transfer and reaches the caller as it was thrown.
TEST(HttpRequest, ASinkFailureEndsTheTransfer) {
    test::PlaylistServer server;
    server.Set("/list.m3u", Answer(Framing::Length, false));
    HttpRequest request(server.Url("/list.m3u"));
    std::size_t pieces = 0;
    EXPECT_THROW(request.Perform([&](std::string_view) {
        ++pieces;
        throw std::logic_error("disk full");
    }),
                 std::logic_error);
    EXPECT_EQ(pieces, 1u);
}

}  // namespace
}  // namespace pelnatro
