// pelnatro-catalogue-service: the reference catalogue service.
//
//   pelnatro-catalogue-service serve --store DIR [--host ADDR] [--port N] [--media DIR]
//                                    [--cache-mb N] [--request-timeout S] [--idle-timeout S]
//                                    [--max-per-address N] [--max-connections N]
//   pelnatro-catalogue-service publish --store DIR [--init] [--force] FILE
//   pelnatro-catalogue-service import FILE.m3u [--store DIR [--publish] [--init] [--force]]
//   pelnatro-catalogue-service guide publish --store DIR FILE.xml[.gz]

#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/sources/M3uPlaylist.h"
#include "service/CatalogueDocument.h"
#include "service/CatalogueFormat.h"
#include "service/CatalogueService.h"
#include "service/CatalogueStore.h"
#include "service/PlaylistImport.h"
#include "service/PublishedGuide.h"
#include "service/RequestLog.h"
#include "service/ServiceServer.h"

namespace {

using namespace pelnatro::service;
using pelnatro::M3uPlaylist;
using pelnatro::M3uSkipped;
using pelnatro::ParseM3uPlaylist;

// Prefix of every message the program writes to stderr.
constexpr const char* kProgram = "pelnatro-catalogue-service";
// How many of the newest versions Serve prepares replies for in the background at start.
constexpr std::size_t kVersionsPrepared = 3;

constexpr const char* kUsage =
    "usage:\n"
    "  pelnatro-catalogue-service serve --store DIR [--host ADDR] [--port N] [--media DIR]\n"
    "                                   [--cache-mb N] [--request-timeout S] [--idle-timeout S]\n"
    "                                   [--max-per-address N] [--max-connections N]\n"
    "      Answers GetAllDataXml (SOAP 1.1) on POST /tv/service.asmx and serves its WSDL on\n"
    "      GET /tv/service.asmx?WSDL. Defaults: --host 127.0.0.1 --port 8080 (0 picks a free\n"
    "      port) --cache-mb 256 (memory for computed replies). --media serves the files of DIR\n"
    "      under /media/. Prints \"listening on ADDR:PORT\" first, then logs one line per\n"
    "      request on stderr. Stops on SIGINT or SIGTERM.\n"
    "      Limits: a request must arrive whole within --request-timeout seconds (default 5);\n"
    "      a kept-alive connection idle, or a client taking no reply bytes, for\n"
    "      --idle-timeout seconds (default 15) is closed; --max-per-address connections from\n"
    "      one address (default 16, 0 for no limit) and --max-connections in all (default\n"
    "      4096) are served at once, further ones get status 503.\n"
    "  pelnatro-catalogue-service publish --store DIR [--init] [--force] FILE\n"
    "      Checks the catalogue document FILE, says what it changes against the current\n"
    "      version and stores it as the store's next version. --init creates the store when\n"
    "      DIR holds none; --force stores a version that removes more than half of the\n"
    "      channels.\n"
    "  pelnatro-catalogue-service import FILE.m3u [--store DIR [--publish] [--init] [--force]]\n"
    "      Turns an extended M3U playlist into a catalogue document, written on stdout or,\n"
    "      with --publish, stored as the next version of DIR. With --store, channels,\n"
    "      countries, languages and genres keep the IDs of DIR's current version. Entries\n"
    "      that cannot be used are reported on stderr and left out.\n"
    "  pelnatro-catalogue-service guide publish --store DIR FILE.xml[.gz]\n"
    "      Checks the XMLTV programme guide FILE (plain or gzip) and keeps it in DIR, which\n"
    "      serve answers at GET /tv/guide.xml.gz (gzip, with an ETag).\n";

// Exit code 2 marks bad usage, set apart from 1 for a command that failed; the full usage text
// follows the message.
int UsageError(const std::string& message) {
    std::cerr << kProgram << ": " << message << "\n" << kUsage;
    return 2;
}

// Everything the command line can set, holding the defaults the usage text documents; operands
// keeps the non-option words in order.
struct Options {
    std::string command;
    std::optional<std::filesystem::path> store;
    std::string host = "127.0.0.1";
    int port = 8080;
    std::optional<std::filesystem::path> media;
    std::size_t cacheMb = 256;
    ServerLimits limits;
    bool init = false;
    bool force = false;
    bool publish = false;
    std::vector<std::string> operands;
};

// Only 1 to 9 decimal digits pass, so stol never sees a sign or a space and cannot overflow a
// long; the value must still be at most max, e.g. "65536" fails for a port and "0" passes. value
// is written even when the check against max fails.
bool ParseNumber(const std::string& text, long max, long& value) {
    if (text.empty() || text.size() > 9 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    value = std::stol(text);
    return value <= max;
}

// Returns an error message, "" when the arguments are fine.
std::string ParseOptions(int argc, char** argv, Options& o) {
    // argv[1] is always the command, even when it looks like an option; options and operands may
    // then come in any order.
    if (argc < 2) {
        return "no command given";
    }
    o.command = argv[1];
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next argument as this option's value and steps past it; false when the option
        // is the last argument.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string v;
        long n = 0;
        // The three flags take no value; giving one twice changes nothing.
        if (a == "--init" || a == "--force" || a == "--publish") {
            (a == "--init" ? o.init : a == "--force" ? o.force : o.publish) = true;
            continue;
        }
        if (a == "--request-timeout" || a == "--idle-timeout") {
            // Zero is refused, so neither timeout can be zero seconds.
            if (!value(v) || !ParseNumber(v, 3600, n) || n == 0) {
                return a + " takes a number of seconds from 1 to 3600";
            }
            (a == "--request-timeout" ? o.limits.requestTimeout : o.limits.idleTimeout) =
                std::chrono::seconds(n);
            continue;
        }
        if (a == "--max-per-address" || a == "--max-connections") {
            // --max-per-address accepts 0 (no limit per address); --max-connections does not.
            if (!value(v) || !ParseNumber(v, 1000000, n) || (a == "--max-connections" && n == 0)) {
                return a + " takes a number of connections";
            }
            (a == "--max-per-address" ? o.limits.perAddress : o.limits.maxConnections) =
                static_cast<std::size_t>(n);
            continue;
        }
        if (a == "--store" || a == "--host" || a == "--port" || a == "--media" ||
            a == "--cache-mb") {
            if (!value(v)) {
                return a + " needs a value";
            }
            if (a == "--store") {
                o.store = v;
            } else if (a == "--host") {
                o.host = v;
            } else if (a == "--media") {
                o.media = v;
            } else if (a == "--port") {
                if (!ParseNumber(v, 65535, n)) {
                    return "--port takes a number from 0 to 65535";
                }
                o.port = static_cast<int>(n);
            } else {
                // A cap of 1<<20 megabytes keeps the product cacheMb * 1024 * 1024 in Serve at or
                // below 2^40 bytes.
                if (!ParseNumber(v, 1 << 20, n)) {
                    return "--cache-mb takes a number of megabytes";
                }
                o.cacheMb = static_cast<std::size_t>(n);
            }
        } else if (a.size() > 1 && a[0] == '-') {
            return "unknown option " + a;
        } else {
            o.operands.push_back(a);
        }
    }
    // Checked after the loop so --store may come anywhere. Only import without --publish may run
    // without a store, as it writes the document to stdout.
    if (!o.store && (o.command != "import" || o.publish)) {
        return "--store DIR is required";
    }
    return "";
}

// Stores a catalogue document and reports what it changed; the exit code.
int PublishDocument(const Options& o, std::string_view bytes, const std::string& source) {
    // Any exception from opening the store or publishing, including a refused document, is
    // reported with exit code 1.
    try {
        CatalogueStore store(*o.store);
        PublishResult r = store.Publish(bytes, source, PublishOptions{o.init, o.force});
        for (const std::string& w : r.warnings) {
            std::cerr << kProgram << ": warning: " << w << "\n";
        }
        const ChannelChanges& c = r.channels;
        // against 0 means there was no current version to compare with.
        if (c.against == 0) {
            std::cout << "first version of the store\n";
        } else {
            std::cout << "changes against version " << c.against << ": " << c.added
                      << " channels added, " << c.changed << " changed, " << c.removed
                      << " removed (of " << c.before << ")\n";
        }
        std::cout << "published version " << r.version << " to " << o.store->string() << ":";
        // r.records is indexed in the same order as kSectionNames.
        for (std::size_t i = 0; i < kSectionNames.size(); ++i) {
            std::cout << (i == 0 ? " " : ", ") << r.records[i] << " " << kSectionNames[i];
        }
        // endl flushes, so the summary is out before the exit code is returned.
        std::cout << std::endl;
        return 0;
    } catch (const std::exception& e) {
        std::cerr << kProgram << ": publish failed: " << e.what() << "\n";
        return 1;
    }
}

// The file is read whole before the store is opened; a read failure is reported in the same way as
// a failed publish.
int Publish(const Options& o) {
    if (o.operands.size() != 1) {
        return UsageError("publish takes one catalogue file");
    }
    const std::filesystem::path file = o.operands[0];
    std::string bytes;
    try {
        bytes = ReadWholeFile(file);
    } catch (const std::exception& e) {
        std::cerr << kProgram << ": publish failed: " << e.what() << "\n";
        return 1;
    }
    return PublishDocument(o, bytes, file.string());
}

int Import(const Options& o) {
    if (o.operands.size() != 1) {
        return UsageError("import takes one playlist file");
    }
    const std::filesystem::path file = o.operands[0];
    try {
        // Skipped entries are reported right after parsing, before any store access that could
        // throw.
        M3uPlaylist playlist = ParseM3uPlaylist(ReadWholeFile(file));
        for (const M3uSkipped& s : playlist.skipped) {
            std::cerr << kProgram << ": " << file.string() << ":" << s.line
                      << ": skipped: " << s.reason << "\n";
        }
        // previous stays null without --store, or when a zero current version shows that the store
        // has none yet; the builder then gets an empty text and has no IDs to keep.
        std::shared_ptr<const std::string> previous;
        if (o.store) {
            CatalogueStore store(*o.store);
            if (std::uint64_t current = store.CurrentVersion()) {
                previous = store.ReadVersion(current);
            }
        }
        PlaylistCatalogue catalogue =
            BuildPlaylistCatalogue(playlist, previous ? *previous : std::string());
        std::cerr << kProgram << ": " << file.string() << ": " << playlist.entries.size()
                  << " entries imported, " << playlist.skipped.size() << " skipped\n";
        if (o.publish) {
            return PublishDocument(o, catalogue.document, file.string());
        }
        // Checked as publish would, so that its warnings show now.
        const CatalogueDocument checked =
            CatalogueDocument::Parse(catalogue.document, file.string());
        for (const std::string& w : checked.warnings()) {
            std::cerr << kProgram << ": warning: " << w << "\n";
        }
        // Reached only when the check did not throw. stdout is tested after the flush, so a failed
        // write gives exit code 1.
        std::cout << catalogue.document;
        std::cout.flush();
        return std::cout ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << kProgram << ": import failed: " << e.what() << "\n";
        return 1;
    }
}

int Guide(const Options& o) {
    // "guide publish FILE" leaves both words as operands, so the first one must be the word
    // publish.
    if (o.operands.size() != 2 || o.operands[0] != "publish") {
        return UsageError("guide takes publish and one guide file");
    }
    try {
        // *o.store is set here, since ParseOptions requires --store for every command but import.
        pelnatro::GuideCounts counts = PublishGuide(*o.store, o.operands[1]);
        std::cout << "published the guide to " << StoreGuideFile(*o.store).string() << ": "
                  << counts.Summary() << std::endl;
        return 0;
    } catch (const std::exception& e) {
        std::cerr << kProgram << ": guide publish failed: " << e.what() << "\n";
        return 1;
    }
}

int Serve(const Options& o) {
    if (!o.operands.empty()) {
        return UsageError("serve takes no operands");
    }
    std::error_code ec;
    // The store is only checked to exist; ec keeps a stat error from throwing, and it counts as
    // missing.
    if (!std::filesystem::is_directory(*o.store, ec)) {
        std::cerr << kProgram << ": the store folder \"" << o.store->string()
                  << "\" does not exist\n";
        return 1;
    }

    // Signals are taken by one thread that stops the server; every other thread blocks them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Blocked before any thread is made, so every thread started later inherits the mask and only
    // the stopper's sigwait receives them. Ignoring SIGPIPE makes a write to a closed connection
    // return an error instead of ending the process.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    // The cache size is given in bytes: the default of 256 becomes 268435456.
    CatalogueService service(CatalogueStore(*o.store), o.cacheMb * 1024 * 1024);

    // Every connection takes a descriptor: as many as the system allows this process.
    rlimit files{};
    // Raises the soft limit to the hard one. A failed call is ignored, and the check below uses
    // whatever files holds then.
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    // The check allows 64 descriptors on top of one per connection, so the default 4096
    // connections want at least 4160.
    if (files.rlim_cur != RLIM_INFINITY && files.rlim_cur < o.limits.maxConnections + 64) {
        std::cerr << kProgram << ": warning: the process may open " << files.rlim_cur
                  << " files, fewer than --max-connections " << o.limits.maxConnections
                  << " needs\n";
    }

    RequestLog log(stderr);
    ServiceServer server(service, log, o.limits);
    // ServeMedia returning false is reported as a missing media folder, and serve does not start.
    if (o.media && !server.ServeMedia(*o.media)) {
        std::cerr << kProgram << ": the media folder \"" << o.media->string()
                  << "\" does not exist\n";
        return 1;
    }
    // The guide path is passed whether or not a guide has been published.
    server.ServeGuide(StoreGuideFile(*o.store));
    // Bind returns the port actually bound, which differs from o.port when 0 asks for a free one.
    // On failure it is negative and errno tells why, so errno is read before any other call can
    // change it.
    int port = server.Bind(o.host, o.port);
    if (port < 0) {
        const int err = errno;
        std::cerr << kProgram << ": cannot listen on " << o.host << ":" << o.port;
        if (err == EADDRINUSE) {
            std::cerr << ": the port is in use (is another service already listening there?)";
        } else if (err != 0) {
            std::cerr << ": " << std::strerror(err);
        }
        std::cerr << "\n";
        return 1;
    }
    // endl flushes, so a program reading stdout learns the port before the log lines start.
    std::cout << "listening on " << o.host << ":" << port << std::endl;

    // Clients mostly hold one of the last versions: their replies are made ready at once.
    std::thread prepare([&] {
        // Runs beside Listen, so requests are answered while replies are still being prepared; a
        // missing catalogue only brings a warning.
        try {
            service.Prepare(kVersionsPrepared);
        } catch (const ServiceUnavailable& e) {
            std::cerr << kProgram << ": warning: " << e.what()
                      << "; requests get a fault until a catalogue is published" << std::endl;
        } catch (const std::exception& e) {
            std::cerr << kProgram << ": warning: preparing replies failed: " << e.what()
                      << std::endl;
        }
    });
    std::thread stopper([&] {
        int sig = 0;
        // Returns on SIGINT or SIGTERM, which reach only this thread because every thread blocks
        // them.
        sigwait(&stopSignals, &sig);
        server.Stop();
    });
    // Returns after Stop was called, or at once when listening failed.
    bool served = server.Listen();
    pthread_kill(stopper.native_handle(), SIGTERM);  // wakes the stopper when Listen failed
    // Both threads are joined before server and service go out of scope, since their lambdas hold
    // references to them.
    stopper.join();
    prepare.join();
    return served ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // --help or -h alone prints the usage on stdout with exit code 0, while usage errors go to
    // stderr with code 2.
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::cout << kUsage;
        return 0;
    }
    Options o;
    std::string error = ParseOptions(argc, argv, o);
    if (!error.empty()) {
        return UsageError(error);
    }
    if (o.command == "serve") {
        return Serve(o);
    }
    if (o.command == "publish") {
        return Publish(o);
    }
    if (o.command == "import") {
        return Import(o);
    }
    if (o.command == "guide") {
        return Guide(o);
    }
    // Options are parsed before the command is checked, so a bad option is reported first even
    // when the command is unknown.
    return UsageError("unknown command " + o.command);
}
