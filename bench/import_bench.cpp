// Importing a real 15,106-entry playlist: reading it, and the import command as an operator
// runs it (read, build the catalogue document, write it out), and the same with IDs taken
// over from a store holding the previous edition. The service program is the one built
// beside this benchmark.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/sources/M3uPlaylist.h"
#include "support/ChildProcess.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using pelnatro::test::ChildOptions;
using pelnatro::test::StartChild;
using pelnatro::test::TempDir;
using pelnatro::test::WaitForChild;

fs::path ServiceProgram() {
    return fs::read_symlink("/proc/self/exe").parent_path() / "pelnatro-catalogue-service";
}

fs::path Playlist() {
    return pelnatro::test::SharedTestData() / "iptvorg-full.m3u";
}

void Run(const std::vector<std::string>& args) {
    ChildOptions quiet;
    quiet.outFile = "/dev/null";
    quiet.errFile = "/dev/null";
    if (WaitForChild(StartChild(ServiceProgram(), args, quiet)) != 0) {
        throw std::runtime_error("the import failed");
    }
}

void BM_ReadPlaylist(benchmark::State& state) {
    const std::string text = pelnatro::test::ReadFile(Playlist());
    std::size_t entries = 0;
    for (auto _ : state) {
        entries = pelnatro::ParseM3uPlaylist(text).entries.size();
    }
    state.counters["entries"] = static_cast<double>(entries);
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ReadPlaylist)->Unit(benchmark::kMillisecond);

// The whole command, process start included.
void BM_ImportCommand(benchmark::State& state) {
    for (auto _ : state) {
        Run({"import", Playlist().string()});
    }
}
BENCHMARK(BM_ImportCommand)->Unit(benchmark::kMillisecond)->Iterations(5);

// The next edition against a store: the previous version is read for its IDs.
void BM_ImportCommandWithStore(benchmark::State& state) {
    TempDir dir;
    const std::string store = (dir / "store").string();
    Run({"import", Playlist().string(), "--store", store, "--publish", "--init"});
    for (auto _ : state) {
        Run({"import", Playlist().string(), "--store", store});
    }
}
BENCHMARK(BM_ImportCommandWithStore)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
