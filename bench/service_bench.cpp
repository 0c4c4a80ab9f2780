// Catalogue service over loopback with a generated store of 100,000 items and a second
// version 1,000 changes away: the first incremental request after start (older version
// indexed and the changes computed), the same request again (reply cached), the request with
// no reply cache (changes computed every time), the whole catalogue plain and gzip-compressed,
// the client's transport fetching it with and without compression, and the current version.
// The service program is the one built beside this benchmark.

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ProcessMemory.h"
#include "core/catalogue/SoapTransport.h"
#include "support/ChildProcess.h"
#include "support/ServiceProcess.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using pelnatro::bench::StatusKb;
using pelnatro::test::ChildOptions;
using pelnatro::test::StartChild;
using pelnatro::test::TempDir;
using pelnatro::test::WaitForChild;

// Version 2 differs from version 1 by kChanges changes, split into five equal groups of 200.
constexpr int kItems = 100000;
constexpr int kChanges = 1000;

// /proc/self/exe is resolved to find this benchmark's own folder, so the service binary must sit
// in the same folder.
fs::path ServiceProgram() {
    return fs::read_symlink("/proc/self/exe").parent_path() / "pelnatro-catalogue-service";
}

// Field values go in exactly as given, with no escaping, so callers pass text already escaped,
// such as &amp;.
std::string Record(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string r = "<Record>";
    for (const auto& [k, v] : fields) {
        r += "<" + k + ">" + v + "</" + k + ">";
    }
    return r + "</Record>\n";
}

// countryID cycles through 1 to 250 and languageID through 1 to 7894, matching the Countries and
// Languages sections, so every reference resolves; for example id 251 gets country 2; every
// seventh id has typeChannel 1.
std::string Channel(int id, const std::string& name, const char* status) {
    return Record({{"ID", std::to_string(id)},
                   {"name", name},
                   {"link", "http://127.0.0.1:8080/media/stream-" + std::to_string(id) +
                                "/index.m3u8?quality=high&amp;token=abcdef"},
                   {"description", "Quality: 720p. Website: https://example.invalid/" +
                                       std::to_string(id) + " &amp; more about " + name},
                   {"typeChannel", id % 7 == 0 ? "1" : "0"},
                   {"status", status},
                   {"countryID", std::to_string(1 + id % 250)},
                   {"languageID", std::to_string(1 + id % 7894)}});
}

// Version 1, or version 2: 400 items renamed, 200 status changes, 200 deleted, 200 added.
std::string Catalogue(bool changed) {
    std::string x =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<soap:Envelope "
        "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><R><S><Data>\n"
        "<Versions><Record><ID>1</ID><main>4</main><minor>8</minor></Record></Versions>\n"
        "<HelpLink><Record><name>Help</name><link>http://127.0.0.1/help</link></Record>"
        "</HelpLink>\n<UpdateLink><Record><link>http://127.0.0.1/u</link></Record></UpdateLink>\n"
        "<Banner><Record><image>/9j/4AAQSkZJRg</image><link>http://127.0.0.1/</link></Record>"
        "</Banner>\n<ADD>\n<TvChannels>\n";
    // step is 100000 / (1000 / 5) = 500, so each slot value from 1 to 4 occurs for exactly 200 ids
    // among 1 to 100000.
    const int step = kItems / (kChanges / 5);  // 200 of each kind, spread over the section
    for (int id = 1; id <= kItems; ++id) {
        // In version 2, slot 1 is deleted (200), slots 2 and 3 are renamed (400) and slot 4 gets
        // status False (200); with the 200 additions below this makes 1000 changes.
        int slot = id % step;
        std::string name = "Channel " + std::to_string(id);
        if (changed && slot == 1) {
            continue;  // deleted
        }
        if (changed && (slot == 2 || slot == 3)) {
            name += " (renamed)";
        }
        const char* status = changed && slot == 4 ? "False" : "True";
        x += Channel(id, name, status);
    }
    if (changed) {
        // New channels take ids 100001 to 100200, after every id of version 1.
        for (int id = kItems + 1; id <= kItems + kChanges / 5; ++id) {
            x += Channel(id, "New channel " + std::to_string(id), "True");
        }
    }
    x += "</TvChannels>\n<ChannelToGenre>\n";
    // Both versions map genres for ids 1 to 100000, including those deleted in version 2, with
    // genreID cycling through 1 to 29.
    for (int id = 1; id <= kItems; ++id) {
        x += Record({{"ID", std::to_string(id)},
                     {"channelID", std::to_string(id)},
                     {"genreID", std::to_string(1 + id % 29)}});
    }
    x += "</ChannelToGenre>\n<Countries>\n";
    for (int id = 1; id <= 250; ++id) {
        x += Record({{"ID", std::to_string(id)}, {"name", "Country " + std::to_string(id)}});
    }
    x += "</Countries>\n<Languages>\n";
    for (int id = 1; id <= 7894; ++id) {
        x += Record({{"ID", std::to_string(id)}, {"name", "Language " + std::to_string(id)}});
    }
    x += "</Languages>\n<Genres>\n";
    for (int id = 1; id <= 29; ++id) {
        x += Record({{"ID", std::to_string(id)}, {"name", "Genre " + std::to_string(id)}});
    }
    x += "</Genres>\n</ADD>\n</Data></S></R></soap:Body></soap:Envelope>\n";
    return x;
}

using Service = pelnatro::test::ServiceProcess;

// The service's peak resident memory so far, in megabytes.
double PeakMegabytes(const Service& service) {
    // Reads the peak resident size from the service process's status by its pid, in kilobytes
    // divided by 1024.
    return StatusKb("VmHWM:", std::to_string(service.pid())) / 1024.0;
}

// One GetAllDataXml call; the reply's size in bytes. acceptEncoding: the header's value, none
// when empty.
std::size_t Ask(int port, const std::string& version, const std::string& acceptEncoding = "") {
    std::string body =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?> <soap:Envelope "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
        "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><GetAllDataXml "
        "xmlns=\"http://pelnatro.example/tv/\"><versionID>" +
        version +
        "</versionID><guid>{00000000-0000-0000-0000-000000000000}</guid></GetAllDataXml>"
        "</soap:Body> </soap:Envelope>";
    // Connection: close makes the service end the reply by closing the socket, so reading until
    // recv returns 0 collects the whole reply without parsing Content-Length or chunks.
    std::string req =
        "POST /tv/service.asmx HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
        "Content-Type: text/xml\r\nSOAPAction: "
        "\"http://pelnatro.example/tv/GetAllDataXml\"\r\n" +
        (acceptEncoding.empty() ? "" : "Accept-Encoding: " + acceptEncoding + "\r\n") +
        "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        throw std::runtime_error("connect");
    }
    // MSG_NOSIGNAL turns a write to a closed socket into an error return instead of a SIGPIPE that
    // would end the benchmark.
    send(fd, req.data(), req.size(), MSG_NOSIGNAL);
    std::string head;
    std::size_t total = 0;
    // The 64 KiB buffer is static, shared by every call, and kept off the stack.
    static char buf[1 << 16];
    ssize_t n = 0;
    while ((n = recv(fd, buf, sizeof buf, 0)) > 0) {
        // Only the first bytes are kept, enough to check the status line; total counts every byte
        // received, HTTP headers included, so reply_bytes includes them.
        if (head.size() < 16) {
            head.append(buf, static_cast<std::size_t>(std::min<ssize_t>(n, 16)));
        }
        total += static_cast<std::size_t>(n);
    }
    close(fd);
    // rfind with position 0 tests only whether head begins with the prefix.
    if (head.rfind("HTTP/1.1 200", 0) != 0) {
        throw std::runtime_error("request for " + version + " failed: " + head);
    }
    return total;
}

// The generated store, made once.
const fs::path& Store() {
    // Both statics are built on the first call only, so every benchmark shares one store, and the
    // folder lasts until the program exits.
    static const TempDir folder;
    static const fs::path store = [] {
        const fs::path& dir = folder.path();
        // Version 1 is published first and version 2 second, into the same store folder.
        for (int v = 1; v <= 2; ++v) {
            fs::path source = dir / ("source-" + std::to_string(v) + ".xml");
            // The temporary stream is flushed and closed at the end of this statement, before the
            // child process reads the file.
            std::ofstream(source, std::ios::binary) << Catalogue(v == 2);
            auto start = std::chrono::steady_clock::now();
            ChildOptions quiet;
            quiet.outFile = "/dev/null";
            quiet.errFile = "/dev/null";
            pid_t pid = StartChild(
                ServiceProgram(),
                {"publish", "--init", "--store", (dir / "store").string(), source.string()}, quiet);
            if (WaitForChild(pid) != 0) {
                throw std::runtime_error("publish failed");
            }
            double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
            // The publish timings go to stderr so they stay apart from the benchmark table on
            // stdout.
            std::fprintf(stderr, "published version %d (%.1f MB) in %.0f ms\n", v,
                         static_cast<double>(fs::file_size(source)) / 1e6, ms);
            // The source file is removed once published; the store holds the published version.
            fs::remove(source);
        }
        return dir / "store";
    }();
    return store;
}

// Includes the service's start-up work: the newest and the previous version are indexed and
// the reply computed while the request waits.
void BM_FirstIncrementalRequestAfterStart(benchmark::State& state) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        // Timing pauses while the service starts and again while it stops, so only the request is
        // counted, including the indexing and computing the service does for it.
        state.PauseTiming();
        {
            // The inner scope makes the service's destructor run while timing is still paused.
            Service service(Store(), {});
            state.ResumeTiming();
            bytes = Ask(service.port(), "1");
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.counters["reply_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_FirstIncrementalRequestAfterStart)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_IncrementalRequestCached(benchmark::State& state) {
    Service service(Store(), {});
    // This request outside the loop fills the reply cache, so the loop measures only cached
    // replies.
    std::size_t bytes = Ask(service.port(), "1");
    for (auto _ : state) {
        bytes = Ask(service.port(), "1");
    }
    state.counters["reply_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_IncrementalRequestCached)->Unit(benchmark::kMillisecond);

void BM_IncrementalRequestComputedEachTime(benchmark::State& state) {
    // With --cache-mb 0 the warm-up request still indexes the versions, but each request in the
    // loop computes the changes again.
    Service service(Store(), {"--cache-mb", "0"});
    std::size_t bytes = Ask(service.port(), "1");
    for (auto _ : state) {
        bytes = Ask(service.port(), "1");
    }
    // Read after the loop, so the peak covers every request made.
    state.counters["service_peak_mb"] = PeakMegabytes(service);
    state.counters["reply_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_IncrementalRequestComputedEachTime)->Unit(benchmark::kMillisecond);

void BM_WholeCatalogueRequest(benchmark::State& state) {
    Service service(Store(), {});
    std::size_t bytes = 0;
    for (auto _ : state) {
        // Version "0" asks for the whole catalogue rather than changes.
        bytes = Ask(service.port(), "0");
    }
    state.counters["service_peak_mb"] = PeakMegabytes(service);
    state.counters["reply_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_WholeCatalogueRequest)->Unit(benchmark::kMillisecond);

// A first start on a slow line: the bytes decide. seconds_at_8_mbit is the transfer alone at
// 8 Mbit/s (1 MB/s).
void BM_WholeCatalogueRequestGzip(benchmark::State& state) {
    Service service(Store(), {});
    const std::size_t plain = Ask(service.port(), "0");
    // The plain reply is fetched once for comparison; the first gzip request, outside the loop,
    // does the one-time compression.
    std::size_t bytes = Ask(service.port(), "0", "gzip");  // compressed once, then kept
    for (auto _ : state) {
        bytes = Ask(service.port(), "0", "gzip");
    }
    state.counters["reply_bytes"] = static_cast<double>(bytes);
    state.counters["plain_bytes"] = static_cast<double>(plain);
    // At 8 Mbit/s, that is 1,000,000 bytes a second, the byte count divided by 1e6 gives the
    // seconds; for example 5,000,000 bytes take 5 s.
    state.counters["seconds_at_8_mbit"] = static_cast<double>(bytes) / 1e6;
    state.counters["plain_seconds_at_8_mbit"] = static_cast<double>(plain) / 1e6;
}
BENCHMARK(BM_WholeCatalogueRequestGzip)->Unit(benchmark::kMillisecond);

// The client's transport over loopback, its reply decoded: what compression costs the client.
void BM_ClientWholeCatalogue(benchmark::State& state) {
    Service service(Store(), {});
    pelnatro::SoapTransport transport(
        "http://127.0.0.1:" + std::to_string(service.port()) + "/tv/service.asmx",
        "http://pelnatro.example/tv/GetAllDataXml");
    // The benchmark argument 0 turns compression off and 1 turns it on; decoded_bytes counts the
    // reply after decoding, not the bytes on the wire.
    transport.SetAcceptCompressed(state.range(0) != 0);
    const std::string request =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?> <soap:Envelope "
        "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><GetAllDataXml "
        "xmlns=\"http://pelnatro.example/tv/\"><versionID>0</versionID><guid>{0}</guid>"
        "</GetAllDataXml></soap:Body> </soap:Envelope>";
    // The first post, outside the loop, makes the service build its reply before timing starts.
    std::size_t bytes = transport.Post(request).size();
    for (auto _ : state) {
        bytes = transport.Post(request).size();
    }
    state.counters["decoded_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ClientWholeCatalogue)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_CurrentVersionRequest(benchmark::State& state) {
    Service service(Store(), {});
    std::size_t bytes = 0;
    for (auto _ : state) {
        // Version "2" is the newest version in the store.
        bytes = Ask(service.port(), "2");
    }
    state.counters["reply_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_CurrentVersionRequest)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
