// The service's media folder served live: media files as endless streams paced to the time
// they play, an HLS folder as a sliding live playlist, everything else as static files.

#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <future>
#include <regex>
#include <sstream>
#include <thread>

#include "service/ServiceTestSupport.h"
#include "support/LiveMedia.h"

namespace pelnatro::test {
namespace {

using Clock = std::chrono::steady_clock;

// A GET of a live stream on an open connection: its head, then the body as it comes.
class StreamClient {
public:
    StreamClient(int port, const std::string& target) {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            throw std::runtime_error("cannot connect to port " + std::to_string(port));
        }
        // As media players ask: HTTP/1.1, from the start.
        const std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                                    "Range: bytes=0-\r\nIcy-MetaData: 1\r\n\r\n";
        if (send(fd_, request.data(), request.size(), MSG_NOSIGNAL) !=
            static_cast<ssize_t>(request.size())) {
            throw std::runtime_error("cannot send the request");
        }
    }
    ~StreamClient() { close(fd_); }

    int fd() const { return fd_; }
    bool closed() const { return closed_; }
    const std::string& head() const { return head_; }
    const std::string& body() const { return body_; }

    // Takes what has arrived; false once the server has closed the connection.
    bool Receive() {
        char buf[65536];
        const ssize_t n = recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
            closed_ = true;
            return false;
        }
        if (n > 0) {
            (head_.find("\r\n\r\n") == std::string::npos ? head_ : body_)
                .append(buf, static_cast<std::size_t>(n));
            const std::size_t end = head_.find("\r\n\r\n");
            if (end != std::string::npos && end + 4 < head_.size()) {
                body_.insert(0, head_.substr(end + 4));
                head_.resize(end + 4);
            }
        }
        return true;
    }

private:
    int fd_ = -1;
    bool closed_ = false;
    std::string head_;
    std::string body_;
};

// Reads every client until the wall clock has moved on by seconds.
void ReadFor(std::vector<StreamClient*> clients, double seconds) {
    const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double>(seconds));
    while (Clock::now() < end) {
        std::vector<pollfd> fds;
        for (StreamClient* c : clients) {
            if (!c->closed()) {
                fds.push_back({c->fd(), POLLIN, 0});
            }
        }
        if (fds.empty()) {
            return;
        }
        ::poll(fds.data(), fds.size(), 50);
        for (StreamClient* c : clients) {
            if (!c->closed()) {
                c->Receive();
            }
        }
    }
}

// The presentation times (seconds) of the packets of the first stream of type ("v", "a")
// in a media file, in file order, as ffprobe reads them.
std::vector<double> PacketTimes(const std::filesystem::path& file, const std::string& type) {
    ProgramResult r = RunProgram(MediaTool("ffprobe"),
                                 {"-v", "error", "-select_streams", type + ":0", "-show_entries",
                                  "packet=pts_time", "-of", "default=nw=1:nk=1", file.string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::vector<double> times;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line != "N/A") {
            times.push_back(std::stod(line));
        }
    }
    return times;
}

struct LiveCase {
    const char* name;
    const char* contentType;
    const char* streamType;  // the stream whose packets are counted
};

class LiveStreamTest : public ::testing::TestWithParam<LiveCase> {};

// Two clients read a 5 s file for 5 s: each gets its burst and then about what plays, which
// runs past the file's end into a second pass that continues the first without a seam.
TEST_P(LiveStreamTest, StreamsArePacedLoopedAndSeamless) {
    const LiveCase& c = GetParam();
    LiveMediaService service;
    const std::string file = ReadFile(TestMediaFolder() / c.name);
    const double fileSeconds = 5.0;

    StreamClient first(service.port(), std::string("/media/") + c.name);
    StreamClient second(service.port(), std::string("/media/") + c.name);
    ReadFor({&first, &second}, 5.0);

    TempDir dir;
    const std::vector<double> pass = PacketTimes(TestMediaFolder() / c.name, c.streamType);
    for (StreamClient* client : {&first, &second}) {
        ASSERT_TRUE(client->head().starts_with("HTTP/1.1 200")) << client->head();
        EXPECT_NE(Lower(client->head()).find(std::string("content-type: ") + c.contentType),
                  std::string::npos)
            << client->head();
        EXPECT_FALSE(client->closed());
        const std::string& body = client->body();
        // 1.5 s of burst and 5 s of reading make 6.5 s: more than one pass, far less than two.
        const double mediaSeconds = fileSeconds * body.size() / file.size();
        EXPECT_GT(body.size(), file.size()) << "the stream did not loop";
        EXPECT_LT(mediaSeconds, 2 * fileSeconds) << "the stream is not paced";

        std::string whole = body;
        if (std::string(c.streamType) == "v") {
            whole.resize(body.size() / 188 * 188);
            for (std::size_t at = 0; at < whole.size(); at += 188) {
                ASSERT_EQ(static_cast<unsigned char>(whole[at]), 0x47) << "no sync at " << at;
            }
        }
        WriteFile(dir / c.name, whole);
        const std::vector<double> times = PacketTimes(dir / c.name, c.streamType);
        EXPECT_GT(times.size(), pass.size());
        for (std::size_t i = 1; i < times.size(); ++i) {
            ASSERT_GT(times[i], times[i - 1]) << "packet " << i << " goes back in time";
            ASSERT_LT(times[i] - times[i - 1], 0.1) << "a gap in time after packet " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Media, LiveStreamTest,
                         ::testing::Values(LiveCase{"tv.ts", "video/mp2t", "v"},
                                           LiveCase{"tv2.ts", "video/mp2t", "v"},
                                           LiveCase{"radio.mp3", "audio/mpeg", "a"}),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             return name.substr(0, name.find('.')) + "_" +
                                    name.substr(name.find('.') + 1);
                         });

TEST(LiveMediaTest, MissingMediaAndPathsOutsideTheFolderAreNotFound) {
    LiveMediaService service;
    for (const char* target :
         {"/media/nothing.ts", "/media/nothing.mp3", "/media/none/live.m3u8",
          "/media/../CMakeCache.txt", "/media/%2e%2e/CMakeCache.txt", "/media/page.html%00.ts"}) {
        SCOPED_TRACE(target);
        EXPECT_EQ(Http(service.port(), "GET", target).status, 404);
    }
}

TEST(LiveMediaTest, OtherFilesAreServedAsTheyAre) {
    LiveMediaService service;
    for (const char* name : {"page.html", "hls/index.m3u8", "hls/seg-1.ts"}) {
        SCOPED_TRACE(name);
        HttpResponse r = Http(service.port(), "GET", std::string("/media/") + name);
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.body, ReadFile(TestMediaFolder() / name));
    }
    EXPECT_TRUE(Http(service.port(), "GET", "/media/page.html")
                    .Header("content-type")
                    .starts_with("text/html"));
}

// The playlist's segments in order, as the segment folder's finished playlist lists them.
std::vector<std::string> Uris(const std::string& playlist) {
    std::vector<std::string> uris;
    std::istringstream lines(playlist);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line[0] != '#') {
            uris.push_back(line);
        }
    }
    return uris;
}

long Tag(const std::string& playlist, const std::string& tag) {
    std::smatch m;
    EXPECT_TRUE(std::regex_search(playlist, m, std::regex("#" + tag + ":([0-9]+)\n"))) << playlist;
    return m.empty() ? -1 : std::stol(m[1]);
}

// Two looks at the live playlist a little over two segments apart: each is a window of the
// loop over the finished playlist's segments, marked where the loop starts again, and the
// second has moved on.
TEST(LiveMediaTest, HlsFolderIsALiveSlidingWindow) {
    LiveMediaService service;
    const std::vector<std::string> loop = Uris(ReadFile(TestMediaFolder() / "hls/index.m3u8"));
    ASSERT_GE(loop.size(), 4u);

    std::vector<long> sequences;
    for (int look = 0; look < 2; ++look) {
        if (look == 1) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2300));
        }
        HttpResponse r = Http(service.port(), "GET", "/media/hls/live.m3u8");
        ASSERT_EQ(r.status, 200);
        EXPECT_EQ(r.Header("content-type"), "application/vnd.apple.mpegurl");
        const std::string& text = r.body;
        SCOPED_TRACE(text);
        EXPECT_TRUE(text.starts_with("#EXTM3U\n"));
        EXPECT_EQ(text.find("#EXT-X-ENDLIST"), std::string::npos);
        EXPECT_EQ(text.find("#EXT-X-PLAYLIST-TYPE"), std::string::npos);
        EXPECT_GE(Tag(text, "EXT-X-TARGETDURATION"), 1);
        const long sequence = Tag(text, "EXT-X-MEDIA-SEQUENCE");
        sequences.push_back(sequence);
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        std::size_t listed = 0;
        for (std::size_t l = 0; l < lines.size(); ++l) {
            if (lines[l].empty() || lines[l][0] == '#') {
                continue;
            }
            const std::size_t n = static_cast<std::size_t>(sequence) + listed;
            EXPECT_EQ(lines[l], loop[n % loop.size()]);
            ASSERT_GE(l, 2u);
            EXPECT_TRUE(lines[l - 1].starts_with("#EXTINF:"));
            EXPECT_EQ(lines[l - 2] == "#EXT-X-DISCONTINUITY", listed > 0 && n % loop.size() == 0)
                << lines[l];
            ++listed;
        }
        EXPECT_EQ(listed, 4u);
        EXPECT_EQ(Tag(text, "EXT-X-DISCONTINUITY-SEQUENCE"),
                  static_cast<long>(sequence / loop.size()));
    }
    EXPECT_GE(sequences[1], sequences[0] + 2);
    EXPECT_LE(sequences[1], sequences[0] + 4);
}

// SIGTERM ends the service while a client listens to a stream, and the client's stream
// ends; started again on the same port, the service streams again.
TEST(LiveMediaTest, StopEndsOpenStreamsAndRestartServesAgain) {
    LiveMediaService service;
    const int port = service.port();
    StreamClient listener(port, "/media/tv.ts");
    ReadFor({&listener}, 0.5);
    ASSERT_FALSE(listener.body().empty());

    std::future<int> stopped = std::async(std::launch::async, [&] { return service.Stop(); });
    // A guard against a hang, not a measure of speed.
    ASSERT_EQ(stopped.wait_for(std::chrono::seconds(20)), std::future_status::ready)
        << "the service did not stop while a stream was open";
    EXPECT_EQ(stopped.get(), 0) << service.Log();
    ReadFor({&listener}, 20);
    EXPECT_TRUE(listener.closed());

    service.Restart();
    EXPECT_EQ(service.port(), port);
    StreamClient again(port, "/media/radio.mp3");
    ReadFor({&again}, 0.5);
    EXPECT_TRUE(again.head().starts_with("HTTP/1.1 200")) << again.head();
    EXPECT_FALSE(again.body().empty());
}

}  // namespace
}  // namespace pelnatro::test
