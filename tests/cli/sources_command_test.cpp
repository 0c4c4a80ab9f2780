// pelnatro-cli sources and update with playlist sources, run as a process against a local
// HTTP server holding playlist editions: channels listed by the channel commands, a 304
// refresh, a shrunken edition held and confirmed, a failing source that changes nothing, a
// download that never ends cut at the time limit, and an add interrupted by a signal.

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "support/ChildProcess.h"
#include "support/LoopbackServer.h"
#include "support/PlaylistServer.h"
#include "support/TestSupport.h"

namespace pelnatro {
namespace {

using namespace test;

ProgramResult Cli(const std::filesystem::path& folder, std::vector<std::string> args) {
    args.insert(args.begin(), {"--folder", folder.string()});
    ChildOptions options;
    options.environment = {"LC_ALL=C", "PATH=/usr/bin:/bin"};
    return RunProgram(ProgramDir() / "pelnatro-cli", args, options);
}

std::string Playlist(const std::vector<std::string>& names, const std::string& suffix = "") {
    std::string text = "#EXTM3U\n";
    for (const std::string& name : names) {
        text += "#EXTINF:-1 tvg-country=\"FR\" group-title=\"News\"," + name + "\nhttp://h/" +
                name + suffix + "\n";
    }
    return text;
}

PlaylistAnswer Edition(std::string body, std::string etag) {
    PlaylistAnswer a;
    a.body = std::move(body);
    a.etag = std::move(etag);
    a.gzip = true;
    return a;
}

// A playlist server on 127.0.0.1 whose first answer (when one is given) comes whole, and
// every later one never ends: a playlist's head, then its entries a byte every 50 ms. It
// serves one connection at a time, until the client goes.
class TricklingServer {
public:
    explicit TricklingServer(std::string firstAnswer = "") : first_(std::move(firstAnswer)) {
        listen_ = ListenOnLoopback(8, port_);
        thread_ = std::thread([this] { Serve(); });
    }
    ~TricklingServer() {
        stop_ = true;
        thread_.join();
        ::close(listen_);
    }
    TricklingServer(const TricklingServer&) = delete;
    TricklingServer& operator=(const TricklingServer&) = delete;

    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    // Requests received so far.
    int Requests() const { return requests_; }

private:
    void Serve() {
        while (!stop_) {
            pollfd waiting{listen_, POLLIN, 0};
            if (::poll(&waiting, 1, 100) != 1) {
                continue;
            }
            const int fd = ::accept(listen_, nullptr, nullptr);
            if (fd < 0) {
                continue;
            }
            char request[4096];
            if (::recv(fd, request, sizeof request, 0) > 0) {
                Answer(fd, requests_++ == 0 && !first_.empty());
            }
            ::close(fd);
        }
    }
    void Answer(int fd, bool whole) {
        const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: audio/x-mpegurl\r\n";
        if (whole) {
            const std::string answer = head + "Content-Length: " + std::to_string(first_.size()) +
                                       "\r\nConnection: close\r\n\r\n" + first_;
            ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
            return;
        }
        const std::string start = head + "Connection: close\r\n\r\n#EXTM3U\n";
        ::send(fd, start.data(), start.size(), MSG_NOSIGNAL);
        const std::string entry = "#EXTINF:-1,Slow\nhttp://h/slow\n";
        for (std::size_t i = 0; !stop_; ++i) {
            if (::send(fd, &entry[i % entry.size()], 1, MSG_NOSIGNAL) != 1) {
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    std::string first_;
    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::thread thread_;
};

TEST(SourcesCommand, ADownloadThatDoesNotEndStopsAtTheTimeoutAndChangesNothing) {
    TricklingServer server(Playlist({"Alpha", "Beta"}));
    TempDir dir;
    // The first answer comes whole: the source is added.
    ASSERT_EQ(Cli(dir.path(), {"sources", "add", server.Url("/tv.m3u")}).exitCode, 0);
    const std::string catalogue = ReadFile(dir / "DataTV.xml");

    // The next ones never end: cut at the time given, the source kept as it was.
    ProgramResult refresh = Cli(dir.path(), {"sources", "refresh", "--timeout", "1"});
    EXPECT_EQ(refresh.exitCode, 1);
    EXPECT_NE(refresh.err.find("within 1 s"), std::string::npos) << refresh.err;
    EXPECT_EQ(ReadFile(dir / "DataTV.xml"), catalogue);
    const std::string sources = ReadFile(dir / "sources.xml");

    // An add that times out keeps nothing of the new source.
    ProgramResult add =
        Cli(dir.path(), {"sources", "add", server.Url("/endless.m3u"), "--timeout", "1"});
    EXPECT_EQ(add.exitCode, 1);
    EXPECT_NE(add.err.find("within 1 s"), std::string::npos) << add.err;
    EXPECT_EQ(add.out, "");
    EXPECT_EQ(ReadFile(dir / "sources.xml"), sources);
    EXPECT_EQ(ReadFile(dir / "DataTV.xml"), catalogue);
}

class InterruptedAdd : public ::testing::TestWithParam<int> {};

TEST_P(InterruptedAdd, KeepsNothingOfTheNewSource) {
    TricklingServer server;
    TempDir dir;
    WriteFile(dir / "mine.m3u", Playlist({"Zulu"}));
    ASSERT_EQ(Cli(dir.path(), {"sources", "add", (dir / "mine.m3u").string()}).exitCode, 0);
    const std::string sources = ReadFile(dir / "sources.xml");
    const std::string catalogue = ReadFile(dir / "DataTV.xml");

    ChildOptions options;
    options.environment = {"LC_ALL=C", "PATH=/usr/bin:/bin"};
    options.errFile = dir / "err.txt";
    const pid_t cli = StartChild(
        ProgramDir() / "pelnatro-cli",
        {"--folder", dir.path().string(), "sources", "add", server.Url("/endless.m3u")}, options);
    // Once the download runs (the new source is in sources.xml by then), the signal comes.
    for (int i = 0; i < 600 && server.Requests() == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(server.Requests(), 1);
    ::kill(cli, GetParam());
    EXPECT_EQ(WaitForChild(cli), 128 + GetParam());
    EXPECT_EQ(ReadFile(dir / "err.txt"), "pelnatro-cli: interrupted: the source was not added\n");
    EXPECT_EQ(ReadFile(dir / "sources.xml"), sources);
    EXPECT_EQ(ReadFile(dir / "DataTV.xml"), catalogue);
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptedAdd, ::testing::Values(SIGINT, SIGTERM, SIGHUP));

TEST(SourcesCommand, AddsListsRefreshesAndRemovesPlaylists) {
    PlaylistServer server;
    server.Set("/tv.m3u", Edition(Playlist({"Alpha", "Beta", "Gamma", "Delta"}), "\"1\""));
    TempDir dir;

    ProgramResult add = Cli(dir.path(), {"sources", "add", server.Url("/tv.m3u")});
    ASSERT_EQ(add.exitCode, 0) << add.err;
    EXPECT_EQ(add.out, "Source \"tv\": 4 channels (4 added, 0 changed, 0 removed)\n");

    // The channel commands read them like any catalogue channel, country code and all.
    ProgramResult channels = Cli(dir.path(), {"channels", "--country", "France"});
    ASSERT_EQ(channels.exitCode, 0) << channels.err;
    EXPECT_EQ(channels.out, "Alpha\nBeta\nDelta\nGamma\n");

    ProgramResult list = Cli(dir.path(), {"sources", "list"});
    EXPECT_EQ(list.out.substr(0, list.out.find(", refreshed")),
              "tv\t" + server.Url("/tv.m3u") + "\t4 channels");

    // An unchanged edition is a 304, from update as from refresh.
    ProgramResult update = Cli(dir.path(), {"update"});
    ASSERT_EQ(update.exitCode, 0) << update.err;
    EXPECT_EQ(update.out, "Source \"tv\": unchanged, 4 channels\n");
    EXPECT_EQ(server.NotModifiedCount(), 1u);

    // A shrunken edition waits for confirmation.
    server.Set("/tv.m3u", Edition(Playlist({"Alpha"}), "\"2\""));
    ProgramResult held = Cli(dir.path(), {"sources", "refresh"});
    EXPECT_EQ(held.exitCode, 0) << held.err;
    EXPECT_NE(held.out.find("has 1 channel instead of 4"), std::string::npos) << held.out;
    EXPECT_EQ(Cli(dir.path(), {"channels"}).out, "Alpha\nBeta\nDelta\nGamma\n");
    EXPECT_NE(Cli(dir.path(), {"sources", "list"}).out.find("waits for confirmation"),
              std::string::npos);
    ProgramResult accepted = Cli(dir.path(), {"sources", "refresh", "tv", "--accept-shrink"});
    EXPECT_EQ(accepted.exitCode, 0) << accepted.err;
    EXPECT_EQ(Cli(dir.path(), {"channels"}).out, "Alpha\n");

    // A failing source says so, exits 1 and changes nothing.
    server.Set("/tv.m3u", PlaylistAnswer{404, "gone", "text/plain", "", "", false, 0});
    const std::string catalogue = ReadFile(dir / "DataTV.xml");
    ProgramResult failed = Cli(dir.path(), {"update"});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_NE(failed.err.find("source \"tv\""), std::string::npos) << failed.err;
    EXPECT_NE(failed.err.find("HTTP 404"), std::string::npos) << failed.err;
    EXPECT_EQ(ReadFile(dir / "DataTV.xml"), catalogue);

    // Names and unknown sources.
    EXPECT_EQ(Cli(dir.path(), {"sources", "rename", "tv", "Télé"}).exitCode, 0);
    ProgramResult unknown = Cli(dir.path(), {"sources", "remove", "tv"});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_NE(unknown.err.find("no source named \"tv\""), std::string::npos) << unknown.err;
    ProgramResult removed = Cli(dir.path(), {"sources", "remove", "Télé"});
    EXPECT_EQ(removed.out, "Source \"Télé\" removed with its 1 channel\n");
    EXPECT_EQ(Cli(dir.path(), {"channels"}).out, "");
    EXPECT_EQ(Cli(dir.path(), {"sources", "list"}).out, "");
}

TEST(SourcesCommand, AFileSourceAndAServiceCatalogueSideBySide) {
    auto dir = SampleCatalogueFolder();
    const std::string before = Cli(dir->path(), {"channels"}).out;
    const std::filesystem::path file = dir->path() / "mine.m3u";
    WriteFile(file, Playlist({"Zulu One", "Zulu Two"}));
    ProgramResult add = Cli(dir->path(), {"sources", "add", file.string(), "--name", "Mine"});
    ASSERT_EQ(add.exitCode, 0) << add.err;
    const std::string with = Cli(dir->path(), {"channels"}).out;
    EXPECT_NE(with.find("\nZulu One\nZulu Two\n"), std::string::npos) << with;
    EXPECT_EQ(with.size(), before.size() + std::string("Zulu One\nZulu Two\n").size());

    ProgramResult again = Cli(dir->path(), {"sources", "add", file.string()});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_NE(again.err.find("already the source \"Mine\""), std::string::npos) << again.err;
    ProgramResult missing = Cli(dir->path(), {"sources", "add", "/nowhere/list.m3u"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("does not exist"), std::string::npos) << missing.err;
    // A device or a folder exists but holds no playlist, and is not read.
    for (const std::string& odd : {std::string("/dev/zero"), dir->path().string()}) {
        ProgramResult refused = Cli(dir->path(), {"sources", "add", odd});
        EXPECT_EQ(refused.exitCode, 1) << odd;
        EXPECT_NE(refused.err.find("\"" + odd + "\" is not a playlist file"), std::string::npos)
            << refused.err;
    }

    EXPECT_EQ(Cli(dir->path(), {"sources", "remove", "Mine"}).exitCode, 0);
    EXPECT_EQ(Cli(dir->path(), {"channels"}).out, before);
}

TEST(SourcesCommand, ABinarySourceFailsAloneAndNoControlCharacterReachesTheTerminal) {
    PlaylistServer server;
    server.Set("/a.m3u", Edition(Playlist({"Alpha", "Beta"}), "\"1\""));
    std::vector<std::string> many;
    for (int i = 0; i < 100; ++i) {
        many.push_back("Radio " + std::to_string(i));
    }
    server.Set("/b.m3u", Edition(Playlist(many), "\"1\""));
    TempDir dir;
    ASSERT_EQ(Cli(dir.path(), {"sources", "add", server.Url("/a.m3u")}).exitCode, 0);
    ASSERT_EQ(Cli(dir.path(), {"sources", "add", server.Url("/b.m3u")}).exitCode, 0);

    // b's next edition holds a NUL past its first 4 KB; a's a name that drives a terminal.
    std::string binary = Playlist(many);
    binary.insert(binary.find("Radio 90"), 1, '\0');
    server.Set("/b.m3u", Edition(binary, "\"2\""));
    server.Set("/a.m3u", Edition(Playlist({"Alpha", "Beta", "\x1B[2JDelta\x07"}), "\"2\""));
    ProgramResult update = Cli(dir.path(), {"update"});
    EXPECT_EQ(update.exitCode, 1);
    EXPECT_EQ(update.out, "Source \"a\": 3 channels (1 added, 0 changed, 0 removed)\n");
    EXPECT_NE(update.err.find("source \"b\""), std::string::npos) << update.err;
    EXPECT_NE(update.err.find("NUL byte"), std::string::npos) << update.err;
    const std::string channels = "\n" + Cli(dir.path(), {"channels"}).out;
    EXPECT_NE(channels.find("\n[2JDelta\n"), std::string::npos) << channels;
    EXPECT_NE(channels.find("\nRadio 99\n"), std::string::npos) << channels;
    EXPECT_EQ(ReadFile(dir / "DataTV.xml").find("&#"), std::string::npos);

    // A catalogue an earlier version wrote, with controls as references: shown without them.
    std::string stored = ReadFile(dir / "DataTV.xml");
    stored.replace(stored.find("<name>Beta</name>"), 17, "<name>Be&#27;[2Jta&#7;</name>");
    WriteFile(dir / "DataTV.xml", stored);
    const std::string shown = "\n" + Cli(dir.path(), {"channels"}).out;
    EXPECT_NE(shown.find("\nBe[2Jta\n"), std::string::npos) << shown;
    for (const std::string& out : {channels, shown, Cli(dir.path(), {"sources", "list"}).out}) {
        EXPECT_EQ(out.find_first_of("\x1B\x07"), std::string::npos) << out;
    }
}

}  // namespace
}  // namespace pelnatro
