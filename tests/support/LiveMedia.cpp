/*
 * Makes the tests' media files once per build tree and runs the service that streams them.
 * MediaTool finds ffmpeg on PATH; MakeMedia runs it through RunProgram to write every file of
 * kFiles into a fresh folder. TestMediaFolder renames that folder into place only while the shared
 * one is incomplete. LiveMediaService owns one ServiceProcess over the folder, keeps the port of
 * its first start and passes it again on each Restart, so URLs handed out keep working.
 */
#include "support/LiveMedia.h"

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "support/ChildProcess.h"
#include "support/ServiceProcess.h"

namespace pelnatro::test {

std::filesystem::path MediaTool(std::string_view name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t at = 0;
    // Walks the colon-separated entries; at <= size lets an empty last entry be tried, and after
    // the last one at becomes size + 1. An empty entry yields the bare name, checked against the
    // current folder. E.g. "/usr/bin:/bin" tries /usr/bin/ffmpeg, then /bin/ffmpeg.
    while (at <= dirs.size()) {
        std::size_t end = dirs.find(':', at);
        if (end == std::string::npos) {
            end = dirs.size();
        }
        std::filesystem::path candidate = std::filesystem::path(dirs.substr(at, end - at)) / name;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        at = end + 1;
    }
    throw std::runtime_error(std::string(name) +
                             " is not installed (scripts/install-deps.sh installs it); " +
                             "the test media are made with it");
}

namespace {

// The files whose presence marks the folder complete; an output of MakeMedia not listed here is
// not checked for.
constexpr std::array<const char*, 6> kFiles = {"tv.ts",          "tv2.ts",       "radio.mp3",
                                               "hls/index.m3u8", "hls/seg-0.ts", "page.html"};

void Ffmpeg(const std::filesystem::path& ffmpeg, std::vector<std::string> args) {
    // Only errors are printed, stdin is not read and existing outputs are overwritten.
    args.insert(args.begin(), {"-hide_banner", "-loglevel", "error", "-nostdin", "-y"});
    ProgramResult r = RunProgram(ffmpeg, args);
    if (r.exitCode != 0) {
        throw std::runtime_error("ffmpeg failed making the test media: " + r.err);
    }
}

void MakeTv(const std::filesystem::path& ffmpeg, const std::filesystem::path& out,
            const std::string& size, int tone) {
    // A key frame every 25 frames at 25 fps is one per second, and -sc_threshold 0 stops extra
    // ones at scene cuts, so the 1 s HLS step can split at each second.
    Ffmpeg(ffmpeg, {"-f",
                    "lavfi",
                    "-i",
                    "testsrc2=size=" + size + ":rate=25:duration=5",
                    "-f",
                    "lavfi",
                    "-i",
                    "sine=frequency=" + std::to_string(tone) + ":sample_rate=44100:duration=5",
                    "-c:v",
                    "libx264",
                    "-preset",
                    "ultrafast",
                    "-pix_fmt",
                    "yuv420p",
                    "-g",
                    "25",
                    "-keyint_min",
                    "25",
                    "-sc_threshold",
                    "0",
                    "-b:v",
                    "300k",
                    "-c:a",
                    "aac",
                    "-b:a",
                    "64k",
                    "-shortest",
                    "-f",
                    "mpegts",
                    out.string()});
}

void MakeMedia(const std::filesystem::path& dir) {
    const std::filesystem::path ffmpeg = MediaTool("ffmpeg");
    MakeTv(ffmpeg, dir / "tv.ts", "320x240", 440);
    MakeTv(ffmpeg, dir / "tv2.ts", "352x288", 880);
    Ffmpeg(ffmpeg, {"-f", "lavfi", "-i", "sine=frequency=660:sample_rate=44100:duration=5", "-c:a",
                    "libmp3lame", "-b:a", "128k", "-metadata", "title=Test Radio",
                    (dir / "radio.mp3").string()});
    std::filesystem::create_directories(dir / "hls");
    // Needs tv.ts from above; the stream is copied without re-encoding into seg-0.ts, seg-1.ts and
    // so on.
    Ffmpeg(ffmpeg, {"-i", (dir / "tv.ts").string(), "-c", "copy", "-f", "hls", "-hls_time", "1",
                    "-hls_playlist_type", "vod", "-hls_segment_filename",
                    (dir / "hls" / "seg-%d.ts").string(), (dir / "hls" / "index.m3u8").string()});
    WriteFile(dir / "page.html",
              "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Test page</title>"
              "</head>\n<body><h1>Test page</h1><p>A page of the test media.</p></body></html>\n");
}

bool Complete(const std::filesystem::path& dir) {
    std::error_code ec;
    for (const char* name : kFiles) {
        // The error_code overload makes a missing folder count as incomplete instead of throwing.
        if (!std::filesystem::is_regular_file(dir / name, ec)) {
            return false;
        }
    }
    return true;
}

}  // namespace

const std::filesystem::path& TestMediaFolder() {
    static const std::filesystem::path folder =
        std::filesystem::path(PELNATRO_BINARY_DIR) / "test-media";
    // Serialises threads of one test program; separate programs are kept apart by the fresh folder
    // and the rename below.
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    if (Complete(folder)) {
        return folder;
    }
    // Test programs may run side by side: each makes its own copy and the first rename wins.
    std::filesystem::create_directories(folder.parent_path());
    std::string pattern = (folder.parent_path() / "test-media.new-XXXXXX").string();
    // mkdtemp fills in the XXXXXX within pattern, which then names the new folder.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a folder for the test media beside " +
                                 folder.string());
    }
    const std::filesystem::path fresh = pattern;
    std::error_code ec;
    try {
        MakeMedia(fresh);
    } catch (...) {
        std::filesystem::remove_all(fresh, ec);
        throw;
    }
    // Checked again after the slow build, since another program may have finished first, and then
    // its folder stays. A partial folder is removed so the rename does not fail on it; errors are
    // left to the final check.
    if (!Complete(folder)) {
        std::filesystem::remove_all(folder, ec);
        std::filesystem::rename(fresh, folder, ec);
    }
    // After a successful rename fresh is gone, so this only clears a copy that lost.
    std::filesystem::remove_all(fresh, ec);
    if (!Complete(folder)) {
        throw std::runtime_error("the test media could not be put in " + folder.string());
    }
    return folder;
}

LiveMediaService::LiveMediaService(const std::filesystem::path& folder) : folder_(folder) {
    Restart();
}

LiveMediaService::~LiveMediaService() = default;

std::string LiveMediaService::Url(std::string_view name) const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/media/" + std::string(name);
}

std::string LiveMediaService::Log() const {
    return service_ ? service_->Log() : "";
}

int LiveMediaService::Stop() {
    return service_ ? service_->Stop() : -1;
}

void LiveMediaService::Restart() {
    Stop();
    std::vector<std::string> extra{"--media", folder_.string()};
    if (port_ != 0) {
        extra.insert(extra.end(), {"--port", std::to_string(port_)});
    }
    // The old object goes before the new one is built, not at the assignment after it.
    service_.reset();  // its log goes with it; a new one starts
    service_ = std::make_unique<ServiceProcess>(store_.path(), extra);
    // Kept so the next Restart asks for the same port with --port.
    port_ = service_->port();
}

}  // namespace pelnatro::test
