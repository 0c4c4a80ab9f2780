// Playlist sources against a local HTTP server: the real 15,106-entry playlist added and
// listed as the window lists it, an unchanged edition at start (a 304), an edition with 300
// links changed merged and saved, and 200,000 entries made from the real playlist with varied
// links added, with the resident memory it takes.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "ProcessMemory.h"
#include "core/catalogue/TextFile.h"
#include "core/catalogue/Xmllogging.h"
#include "core/channels/Collation.h"
#include "core/channels/StartLists.h"
#include "core/sources/SourcesUpdate.h"
#include "support/PlaylistServer.h"
#include "support/TestSupport.h"

namespace {

using namespace pelnatro;
using pelnatro::test::PlaylistAnswer;
using pelnatro::test::PlaylistServer;
using pelnatro::test::TempDir;

std::string RealPlaylist() {
    return pelnatro::test::ReadFile(pelnatro::test::SharedTestData() / "iptvorg-full.m3u");
}

PlaylistAnswer Edition(std::string body, std::string etag) {
    PlaylistAnswer a;
    a.body = std::move(body);
    a.etag = std::move(etag);
    a.gzip = true;
    return a;
}

// The playlist with the link of every step-th entry, from the first-th, given a new query.
std::string WithChangedLinks(const std::string& text, std::size_t first, std::size_t step,
                             std::size_t count, const std::string& mark) {
    std::string out;
    out.reserve(text.size() + count * 16);
    std::size_t entry = 0;
    std::size_t changed = 0;
    std::size_t pos = 0;
    bool afterExtinf = false;
    while (pos < text.size()) {
        std::size_t eol = text.find('\n', pos);
        eol = eol == std::string::npos ? text.size() : eol;
        std::string_view line(text.data() + pos, eol - pos);
        out += line;
        if (afterExtinf && !line.empty() && line.front() != '#') {
            if (entry >= first && (entry - first) % step == 0 && changed < count) {
                out += (line.find('?') == std::string_view::npos ? "?" : "&") + mark;
                ++changed;
            }
            ++entry;
            afterExtinf = false;
        } else if (line.starts_with("#EXTINF")) {
            afterExtinf = true;
        }
        out += '\n';
        pos = eol + 1;
    }
    return out;
}

// Copies of the real playlist's entries, each copy's links varied, n entries in all.
std::string Large(const std::string& real, std::size_t n) {
    std::string out = "#EXTM3U\n";
    std::size_t entries = 0;
    for (std::size_t copy = 0; entries < n; ++copy) {
        const std::string body = WithChangedLinks(real, 0, 1, n, "copy=" + std::to_string(copy));
        std::size_t pos = body.find('\n') + 1;
        while (entries < n && pos < body.size()) {
            // An entry is its #EXTINF line and its link line.
            std::size_t end = body.find('\n', body.find('\n', pos) + 1);
            end = end == std::string::npos ? body.size() : end + 1;
            out.append(body, pos, end - pos);
            pos = end;
            ++entries;
        }
    }
    return out;
}

std::size_t ListedRows(const std::filesystem::path& folder) {
    const std::string text = LoadTextFile(folder / "DataTV.xml");
    const LocaleCollator collator("en");
    StartLists lists = PrepareStartLists(text, collator);
    return lists.names ? lists.names->size() : 0;
}

// Added from the server, then its channels listed as the window lists them at start.
void BM_AddRealPlaylistAndList(benchmark::State& state) {
    PlaylistServer server;
    server.Set("/full.m3u", Edition(RealPlaylist(), "\"1\""));
    std::size_t rows = 0;
    for (auto _ : state) {
        TempDir dir;
        CXMLLog log(dir.path());
        SourcesUpdate update(dir.path(), log);
        update.Add(server.Url("/full.m3u"), "iptv");
        rows = ListedRows(dir.path());
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_AddRealPlaylistAndList)->Unit(benchmark::kMillisecond)->Iterations(5);

// What an unchanged source adds to a start: a conditional request answered 304.
void BM_UnchangedAtStart(benchmark::State& state) {
    PlaylistServer server;
    server.Set("/full.m3u", Edition(RealPlaylist(), "\"1\""));
    TempDir dir;
    CXMLLog log(dir.path());
    SourcesUpdate update(dir.path(), log);
    update.Add(server.Url("/full.m3u"), "iptv");
    for (auto _ : state) {
        update.Refresh();
    }
}
BENCHMARK(BM_UnchangedAtStart)->Unit(benchmark::kMillisecond)->Iterations(20);

// An edition with 300 links changed: fetched, read, merged, saved (editions alternate).
void BM_Edition300Changed(benchmark::State& state) {
    const std::string real = RealPlaylist();
    const std::vector<std::string> editions = {WithChangedLinks(real, 7, 50, 300, "a=1"),
                                               WithChangedLinks(real, 7, 50, 300, "a=2")};
    PlaylistServer server;
    server.Set("/full.m3u", Edition(real, "\"0\""));
    TempDir dir;
    CXMLLog log(dir.path());
    SourcesUpdate update(dir.path(), log);
    update.Add(server.Url("/full.m3u"), "iptv");
    std::size_t changed = 0;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Uncompressed: the figure is the client's, not the server's compression.
        PlaylistAnswer next = Edition(editions[n % 2], "\"e" + std::to_string(n) + "\"");
        next.gzip = false;
        server.Set("/full.m3u", next);
        ++n;
        state.ResumeTiming();
        changed = update.Refresh().at(0).changes.changed;
    }
    state.counters["changed"] = static_cast<double>(changed);
}
BENCHMARK(BM_Edition300Changed)->Unit(benchmark::kMillisecond)->Iterations(10);

// 200,000 entries added, then listed; the peak resident memory of the process.
void BM_Add200k(benchmark::State& state) {
    PlaylistServer server;
    server.Set("/large.m3u", Edition(Large(RealPlaylist(), 200000), "\"1\""));
    std::size_t channels = 0;
    std::size_t rows = 0;
    // The server's copies of the playlist are part of this process: they are counted apart.
    state.counters["server_rss_mb"] = pelnatro::bench::StatusKb("VmRSS:") / 1024.0;
    pelnatro::bench::ResetPeak();
    for (auto _ : state) {
        TempDir dir;
        CXMLLog log(dir.path());
        SourcesUpdate update(dir.path(), log);
        channels = update.Add(server.Url("/large.m3u"), "large").changes.channels;
        state.counters["peak_add_rss_mb"] = pelnatro::bench::StatusKb("VmHWM:") / 1024.0;
        rows = ListedRows(dir.path());
    }
    state.counters["channels"] = static_cast<double>(channels);
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["peak_rss_mb"] = pelnatro::bench::StatusKb("VmHWM:") / 1024.0;
}
BENCHMARK(BM_Add200k)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
