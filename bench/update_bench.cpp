// The catalogue update run on large catalogues: a first start receiving 100,000 items,
// and 1,000 changes merged into a catalogue of 100,000 items, each including the save.
// The service is a loopback server in a child process, so the figures are the client's:
// time per run, and peak memory (VmHWM) against the catalogue's size.

#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "ProcessMemory.h"
#include "core/catalogue/TextFile.h"
#include "core/catalogue/Xmlupdate.h"
#include "core/settings/Settings.h"
#include "core/settings/SettingsKeys.h"
#include "support/TestSupport.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/UpdateFixtures.h"

namespace {

using namespace pelnatro;
using namespace pelnatro::test;
using pelnatro::bench::ResetPeak;
using pelnatro::bench::StatusKb;

// Sets the catalogue size and also the modulus that keeps the ids in Changes within 1..kItems.
constexpr std::size_t kItems = 100000;

// A firstChanged of 0 renames nothing. Each channel is tied to genre i % 40 + 1, always one of the
// 40 genres written below: for example, 79 maps to 40 and 80 maps to 1.
std::string Sections(std::size_t items, std::size_t firstChanged = 0) {
    std::string s = "<ADD><TvChannels>";
    for (std::size_t i = 1; i <= items; ++i) {
        std::string id = std::to_string(i);
        // The firstChanged test is needed because with 0 every i would satisfy i >= 0.
        s += Channel(id, "Channel " + id + (i >= firstChanged && firstChanged ? " HD" : ""));
    }
    s += "</TvChannels><ChannelToGenre>";
    for (std::size_t i = 1; i <= items; ++i) {
        s += Link(std::to_string(i), std::to_string(i), std::to_string(i % 40 + 1));
    }
    s += "</ChannelToGenre><Countries>";
    for (int i = 1; i <= 250; ++i) {
        s += Named(std::to_string(i), "Country " + std::to_string(i));
    }
    s += "</Countries><Languages>";
    for (int i = 1; i <= 400; ++i) {
        s += Named(std::to_string(i), "Language " + std::to_string(i));
    }
    s += "</Languages><Genres>";
    for (int i = 1; i <= 40; ++i) {
        s += Named(std::to_string(i), "Genre " + std::to_string(i));
    }
    return s + "</Genres></ADD><DELETE/><ACTIVITY/>";
}

std::string Catalogue(std::size_t items, const std::string& version) {
    return ReplyDocument(HeadGroups(version, "4", "8", Base64Lines(PictureBytes(1, 12000))) +
                         Sections(items));
}

// 1,000 changes: 400 records replaced, 300 added, 200 deleted, 100 status changes.
std::string Changes() {
    // The id is 1 + (i * 241 % kItems). The largest product, 399 * 241 = 96159, never wraps, so
    // the 400 ids run from 1 to 96160 and are all distinct.
    std::string add = "<ADD><TvChannels>";
    for (int i = 0; i < 400; ++i) {
        std::string id = std::to_string(1 + i * 241 % kItems);
        add += Channel(id, "Renamed " + id);
    }
    for (int i = 0; i < 300; ++i) {
        // These ids run from 100001 to 100300, all past the stored catalogue.
        std::string id = std::to_string(kItems + 1 + i);
        add += Channel(id, "New " + id);
    }
    std::string del = "</TvChannels></ADD><DELETE><TvChannels>";
    for (int i = 0; i < 200; ++i) {
        // The id is 7 + (i * 331 % kItems); for example, i = 199 gives 65876, with no wrap.
        del += "<Record><ID>" + std::to_string(7 + i * 331 % kItems) + "</ID></Record>";
    }
    std::string activity = "</TvChannels></DELETE><ACTIVITY>";
    for (int i = 0; i < 100; ++i) {
        // The id is 13 + (i * 977 % kItems); for example, i = 99 gives 96736.
        activity += "<A ID=\"" + std::to_string(13 + i * 977 % kItems) + "\" status=\"False\"/>";
    }
    return ReplyDocument(HeadGroups("2", "4", "8", Base64Lines(PictureBytes(2, 12000))) + add +
                         del + activity + "</ACTIVITY>");
}

// A loopback server answering every request with answer, in a child process.
class ChildServer {
public:
    // The server runs in a forked child, so its copy of the answer stays out of this process's
    // VmHWM. The parent blocks until the child sends its port through the pipe, and the child then
    // pauses until it is killed.
    explicit ChildServer(std::string answer) {
        int p[2];
        if (::pipe(p) != 0) {
            throw std::runtime_error("pipe failed");
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(p[0]);
            LoopbackServer server({HttpAnswer(200, "text/xml; charset=utf-8", answer)});
            int port = server.port();
            (void)!::write(p[1], &port, sizeof port);
            for (;;) {
                ::pause();
            }
        }
        ::close(p[1]);
        // A short read, for example if the child died before writing its port, means no server is
        // running.
        if (::read(p[0], &port_, sizeof port_) != sizeof port_) {
            throw std::runtime_error("the server did not start");
        }
        ::close(p[0]);
    }
    // Kills the child and reaps it, so no zombie process is left behind.
    ~ChildServer() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    std::string Url() const {
        return "http://127.0.0.1:" + std::to_string(port_) + "/tv/service.asmx";
    }

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

void Report(benchmark::State& state, double baseMb, double documentBytes) {
    double peakMb = StatusKb("VmHWM:") / 1024.0;
    double documentMb = documentBytes / (1024.0 * 1024.0);
    state.counters["doc_MB"] = documentMb;
    state.counters["base_MB"] = baseMb;
    state.counters["peak_MB"] = peakMb;
    // Peak memory as a multiple of the document size; for example, a 600 MB peak over a 60 MB
    // document gives 10.
    state.counters["peak_x_doc"] = peakMb / documentMb;
}

CXMLUpdate& Prepared(std::unique_ptr<CXMLUpdate>& client, const std::filesystem::path& folder) {
    // A new client is built for each run, with the GUID read from the folder's settings. Its
    // versions are set to the same "4" and "8" that the fixtures put in the reply head.
    client = std::make_unique<CXMLUpdate>(folder, CSettings(folder).ReadValue(kGuidKey));
    client->SetMainVersion("4");
    client->SetMinorVersion("8");
    return *client;
}

// Times whole update runs in folder, each after putting the folder's files back with
// restore (untimed), and reports the peak memory against a document of documentBytes.
template <typename Restore>
void TimeRuns(benchmark::State& state, const std::filesystem::path& folder, double documentBytes,
              Restore restore) {
    // The peak is reset before the baseline is read, so the reported VmHWM covers only the runs
    // and their restores.
    ResetPeak();
    const double baseMb = StatusKb("VmRSS:") / 1024.0;
    for (auto _ : state) {
        state.PauseTiming();
        restore();
        std::unique_ptr<CXMLUpdate> client;
        Prepared(client, folder);
        state.ResumeTiming();
        client->Run();
        if (!client->Succeeded()) {
            // The first failed run marks the benchmark as errored and stops the loop; Report still
            // runs afterwards.
            state.SkipWithError(client->FailureReason().c_str());
            break;
        }
        state.PauseTiming();
        // Destroying the client happens outside the timing, so only Run is measured.
        client.reset();
        state.ResumeTiming();
    }
    Report(state, baseMb, documentBytes);
}

void BM_FirstStart(benchmark::State& state, const std::string& source) {
    // An empty source means the generated 100,000-item catalogue; otherwise the named file's bytes
    // are served.
    std::string reply = source.empty() ? Catalogue(kItems, "1") : ReadFileBytes(source);
    const double size = static_cast<double>(reply.size());
    ChildServer server(std::move(reply));
    // The parent's copy is dropped, so it does not count toward the client's peak memory.
    reply = std::string();
    TempDir dir;
    // The folder gets a mod64.dll holding the child server's URL followed by CRLF.
    WriteFileAtomic(dir / "mod64.dll", server.Url() + "\r\n");
    // DataTV.xml is removed before each run, so every run is a first start.
    TimeRuns(state, dir.path(), size, [&] { std::filesystem::remove(dir / "DataTV.xml"); });
}

void BM_MergeThousandChanges(benchmark::State& state) {
    TempDir dir;
    // The stored catalogue as a saved DataTV.xml, put back before every run.
    XmlDocument::Parse(Catalogue(kItems, "1"), "c").SaveFile(dir / "stored.xml");
    // The size used for the ratio is that of the saved stored catalogue, not of the change reply.
    const auto size = static_cast<double>(std::filesystem::file_size(dir / "stored.xml"));
    ChildServer server(Changes());
    WriteFileAtomic(dir / "mod64.dll", server.Url() + "\r\n");
    TimeRuns(state, dir.path(), size, [&] {
        std::filesystem::copy_file(dir / "stored.xml", dir / "DataTV.xml",
                                   std::filesystem::copy_options::overwrite_existing);
    });
}

BENCHMARK_CAPTURE(BM_FirstStart, generated_100k, std::string())
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
// The path is built from the PELNATRO_SOURCE_DIR macro.
BENCHMARK_CAPTURE(BM_FirstStart, iptvorg_channels_39507,
                  std::string(PELNATRO_SOURCE_DIR "/../shared/testdata/iptvorg-channels.xml"))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_MergeThousandChanges)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
