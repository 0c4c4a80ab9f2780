// The programme guide at scale: a guide for 10,000 real channel names (the first TV channels
// of the shared iptv-org catalogue) over 7 days, about 1.5 million programmes, written plain
// and gzip-compressed, then read as the window's worker reads it (time, memory held, peak
// resident growth); now-and-next for a row; and the service answering the guide request
// next to the same bytes served as a static file.

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "ProcessMemory.h"
#include "core/catalogue/CatalogueText.h"
#include "core/catalogue/DisplayText.h"
#include "core/guide/GuideInput.h"
#include "core/guide/GuideTime.h"
#include "core/guide/XmltvReader.h"
#include "support/ChildProcess.h"
#include "support/ServiceProcess.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace pelnatro;

// The programme lengths average 67.5 minutes, so each channel gets about 149 programmes a week,
// and 10,000 channels give about 1.5 million programmes.
constexpr int kChannels = 10000;
constexpr int kDays = 7;
// 2026-12-13 00:00 UTC: the guide starts a day before.
constexpr GuideSeconds kToday = 1797120000;

// Escapes &, <, > and " so a display name can sit inside an element; every other byte, UTF-8
// included, is copied unchanged.
std::string Escaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Takes the first 10,000 TV channel names of the shared catalogue in their display form. It throws
// when there are fewer, because each generated guide channel needs a name.
std::vector<std::string> ChannelNames() {
    const std::string catalogue = test::ReadFile(test::SharedTestData() / "iptvorg-channels.xml");
    std::vector<std::string> names;
    RecordScanner scanner(SectionText(catalogue, "TvChannels").text);
    for (std::string_view record; scanner.Next(record) && names.size() < kChannels;) {
        names.push_back(DisplayForm(FieldValue(record, "name")));
    }
    if (names.size() < kChannels) {
        throw std::runtime_error("the shared catalogue holds too few channels");
    }
    return names;
}

// The guide files, written once per run.
struct GuideFiles {
    // Declared before the paths, because members are initialised in declaration order and the
    // paths are built from dir.
    test::TempDir dir;
    fs::path plain = dir / "guide.xml";
    fs::path zipped = dir / "guide.xml.gz";
    std::size_t programmes = 0;

    GuideFiles() {
        const std::vector<std::string> names = ChannelNames();
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::fopen(plain.c_str(), "wb"),
                                                            &std::fclose);
        std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n";
        for (int c = 0; c < kChannels; ++c) {
            text += "<channel id=\"ch" + std::to_string(c) + ".example\"><display-name>" +
                    Escaped(names[c]) + "</display-name><icon src=\"http://logo.example/" +
                    std::to_string(c) + ".png\"/></channel>\n";
        }
        const int lengths[] = {30, 45, 60, 60, 90, 120, 30, 60, 90, 90};
        for (int c = 0; c < kChannels; ++c) {
            // Channels start 0, 15, 30 or 45 minutes after the start of the day before kToday, so
            // programme boundaries differ between neighbouring rows.
            GuideSeconds at = kToday - 86400 + (c % 4) * 900;
            // Programmes are added while their start is before the end of the seventh day, so the
            // last one can run past it.
            for (int i = 0; at < kToday - 86400 + kDays * 86400; ++i) {
                // Lengths cycle with an offset for each channel: the first programme of channel 3
                // uses lengths[3], which is 60 minutes.
                const GuideSeconds stop = at + lengths[(c + i) % 10] * 60;
                const int title = (c * 7 + i * 13) % 5000;
                text += "<programme start=\"" + FormatXmltvTime(at) + "\" stop=\"" +
                        FormatXmltvTime(stop) + "\" channel=\"ch" + std::to_string(c) +
                        ".example\"><title lang=\"en\">Programme title " + std::to_string(title) +
                        "</title><desc lang=\"en\">Episode " + std::to_string((c + i) % 20000) +
                        ": what happens this time, told in a sentence or two as guides "
                        "do.</desc><category lang=\"en\">Category " +
                        std::to_string(title % 40) + "</category></programme>\n";
                at = stop;
                ++programmes;
                // The text is flushed to the file once it passes 1 MiB, so the whole guide never
                // sits in one string.
                if (text.size() > (1 << 20)) {
                    std::fwrite(text.data(), 1, text.size(), out.get());
                    text.clear();
                }
            }
        }
        text += "</tv>\n";
        std::fwrite(text.data(), 1, text.size(), out.get());
        // Closes the file first, so all its bytes are written before gzip reads it; -k keeps
        // guide.xml next to guide.xml.gz.
        out.reset();
        if (std::system(("gzip -k -6 " + plain.string()).c_str()) != 0) {
            throw std::runtime_error("gzip failed");
        }
    }
};

// The files are made on first use, once per process, and only when a benchmark asks for them.
GuideFiles& Files() {
    static GuideFiles files;
    return files;
}

void ReadGuide(benchmark::State& state, const fs::path& file) {
    std::size_t programmes = 0;
    std::size_t held = 0;
    double peakGrowthKb = 0;
    for (auto _ : state) {
        // Resetting the peak first makes VmHWM minus the earlier VmRSS the growth caused by this
        // read alone.
        bench::ResetPeak();
        const double before = bench::StatusKb("VmRSS:");
        GuideInput input = GuideInput::FromFile(file);
        GuideRead read = ReadXmltv(input, kToday);
        peakGrowthKb = bench::StatusKb("VmHWM:") - before;
        programmes = read.guide.AllProgrammes().size();
        held = read.guide.MemoryBytes();
    }
    state.counters["programmes"] = static_cast<double>(programmes);
    state.counters["held_MB"] = static_cast<double>(held) / (1 << 20);
    state.counters["peak_growth_MB"] = peakGrowthKb / 1024;
    state.counters["file_MB"] = static_cast<double>(fs::file_size(file)) / (1 << 20);
}

void BM_ReadGuidePlain(benchmark::State& state) {
    ReadGuide(state, Files().plain);
}
BENCHMARK(BM_ReadGuidePlain)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadGuideGzip(benchmark::State& state) {
    ReadGuide(state, Files().zipped);
}
BENCHMARK(BM_ReadGuideGzip)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_NowAndNext(benchmark::State& state) {
    // The guide is read once, outside the timed loop, so each iteration times only the lookup.
    static GuideRead read = [] {
        GuideInput input = GuideInput::FromFile(Files().zipped);
        return ReadXmltv(input, kToday);
    }();
    std::mt19937 random(7);
    std::uniform_int_distribution<int> channel(0, kChannels - 1);
    // The moments fall within the first five days from kToday, inside the range the guide covers.
    std::uniform_int_distribution<GuideSeconds> moment(kToday, kToday + 5 * 86400);
    std::size_t found = 0;
    for (auto _ : state) {
        NowAndNext nn =
            read.guide.NowAndNextOf(static_cast<std::size_t>(channel(random)), moment(random));
        found += nn.now != nullptr;
        benchmark::DoNotOptimize(nn);
    }
    // The share of lookups that found a current programme, from 0 to 1.
    state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_NowAndNext);

// Matching a row to its guide channel by name (case and accent folding) and its lookup.
void BM_RowByName(benchmark::State& state) {
    static GuideRead read = [] {
        GuideInput input = GuideInput::FromFile(Files().zipped);
        return ReadXmltv(input, kToday);
    }();
    const std::vector<std::string> names = ChannelNames();
    std::size_t i = 0;
    for (auto _ : state) {
        // The names cycle through all 10,000 channels; when a name finds no channel, index 0 is
        // used so the lookup still runs.
        auto channel = read.guide.FindChannel("", names[i++ % names.size()]);
        benchmark::DoNotOptimize(read.guide.NowAndNextOf(channel.value_or(0), kToday + 3600));
    }
}
BENCHMARK(BM_RowByName);

// One GET over a new loopback connection, read to the end; the bytes received.
std::size_t Get(int port, const std::string& path) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        throw std::runtime_error("cannot connect");
    }
    // Connection: close makes the server end the stream, so recv returning 0 marks the end of the
    // response.
    const std::string request =
        "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::size_t total = 0;
    std::vector<char> buffer(1 << 20);
    // Reads until the peer closes the connection or recv fails, and counts the headers together
    // with the body.
    for (ssize_t n; (n = ::recv(fd, buffer.data(), buffer.size(), 0)) > 0;) {
        total += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return total;
}

struct ServedGuide {
    test::TempDir dir;
    std::unique_ptr<test::ServiceProcess> service;
    ServedGuide() {
        fs::create_directories(dir / "store");
        fs::create_directories(dir / "media");
        test::ChildOptions quiet;
        quiet.outFile = "/dev/null";
        quiet.errFile = "/dev/null";
        // The service program is taken from the folder of this benchmark's own executable.
        const fs::path program =
            fs::read_symlink("/proc/self/exe").parent_path() / "pelnatro-catalogue-service";
        if (test::WaitForChild(test::StartChild(
                program,
                {"guide", "publish", "--store", (dir / "store").string(), Files().zipped.string()},
                quiet)) != 0) {
            throw std::runtime_error("guide publish failed");
        }
        // A copy of the published file under media lets the static file path serve exactly the
        // same bytes for comparison.
        fs::copy_file(dir / "store" / "guide.xml.gz", dir / "media" / "same-bytes.bin");
        service = std::make_unique<test::ServiceProcess>(
            dir / "store", std::vector<std::string>{"--media", (dir / "media").string()});
    }
};

ServedGuide& Served() {
    static ServedGuide served;
    return served;
}

void Serve(benchmark::State& state, const std::string& path) {
    const int port = Served().service->port();
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = Get(port, path);
    }
    // Multiplies the size of the last response by the number of iterations, which counts every
    // response as the same size.
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
}

void BM_ServeGuide(benchmark::State& state) {
    Serve(state, "/tv/guide.xml.gz");
}
BENCHMARK(BM_ServeGuide)->Unit(benchmark::kMillisecond);

void BM_ServeSameBytesAsStaticFile(benchmark::State& state) {
    Serve(state, "/media/same-bytes.bin");
}
BENCHMARK(BM_ServeSameBytesAsStaticFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
