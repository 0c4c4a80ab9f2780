#pragma once
// Media for the tests that play, record or serve streams: a folder of small files made once
// per build tree with ffmpeg, and the catalogue service serving it live on a loopback port.
//
// The folder (PELNATRO_BINARY_DIR/test-media) holds:
//   tv.ts       H.264 + AAC in MPEG-TS, 320x240, 25 fps, 5 s, a key frame every second, 440 Hz
//   tv2.ts      the same at 352x288 with an 880 Hz tone
//   radio.mp3   MP3 at a constant 128 kbit/s, 5 s of 660 Hz, ID3 title "Test Radio"
//   hls/        tv.ts cut into 1 s HLS segments (index.m3u8, seg-N.ts); live at hls/live.m3u8
//   page.html   a small web page
// Served by the service, the .ts and .mp3 files are endless live streams.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "support/TestSupport.h"

namespace pelnatro::test {

class ServiceProcess;

// The path of an ffmpeg program ("ffmpeg", "ffprobe") found on PATH. Throws
// std::runtime_error when it is not installed.
std::filesystem::path MediaTool(std::string_view name);

// The test media folder, made on first use when any file is missing. Throws
// std::runtime_error when it cannot be made (no ffmpeg, for one), so a test fails.
const std::filesystem::path& TestMediaFolder();

// The catalogue service serving a media folder at /media/ on 127.0.0.1 and a port of the
// system's choice (with an empty catalogue store). Stopped at the latest on destruction.
class LiveMediaService {
public:
    explicit LiveMediaService(const std::filesystem::path& folder = TestMediaFolder());
    ~LiveMediaService();
    LiveMediaService(const LiveMediaService&) = delete;
    LiveMediaService& operator=(const LiveMediaService&) = delete;

    int port() const { return port_; }
    // http://127.0.0.1:PORT/media/NAME
    std::string Url(std::string_view name) const;
    // The request log of the service now running (or that ran last).
    std::string Log() const;
    // Stops the service (SIGTERM): open streams end, new connections are refused. Its exit
    // code, 0 for a clean stop.
    int Stop();
    // Starts it again on the same port (stopping it first when it runs). Throws when it
    // cannot start.
    void Restart();

private:
    std::filesystem::path folder_;
    TempDir store_;
    std::unique_ptr<ServiceProcess> service_;
    int port_ = 0;
};

}  // namespace pelnatro::test
