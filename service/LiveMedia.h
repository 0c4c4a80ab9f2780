#pragma once
// The live side of the media folder: its media files (.ts, .mp3, .aac, .adts) sent as endless
// live streams, looped and paced to the time they play, and its HLS folders (a folder holding
// a finished playlist index.m3u8) offered as live channels at FOLDER/live.m3u8. Each stream
// client starts at the beginning of the file, with a burst of kLiveBurstSeconds of media so
// that players start at once, then gets the media as fast as it plays.

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace httplib {
struct Response;
}  // namespace httplib

namespace pelnatro::service {

struct MediaTimeline;

// The media a new stream client gets at once, in seconds.
inline constexpr double kLiveBurstSeconds = 1.5;

// Live streams over one media folder, shared by the server's threads.
class LiveMedia {
public:
    explicit LiveMedia(std::filesystem::path dir);
    ~LiveMedia();
    LiveMedia(const LiveMedia&) = delete;
    LiveMedia& operator=(const LiveMedia&) = delete;

    // Answers a GET of path (below /media/, decoded) when it names a live stream or a live
    // playlist, and returns true; false leaves the path to the static files.
    bool Answer(const std::string& path, httplib::Response& res);
    // Ends every stream at its next step and refuses new ones; safe from any thread.
    void Stop();

private:
    struct Cached;
    void AnswerStream(const std::filesystem::path& file, httplib::Response& res);
    void AnswerPlaylist(const std::filesystem::path& folder, httplib::Response& res);
    // The file's timeline, read once per version of the file. Throws std::runtime_error.
    std::shared_ptr<const MediaTimeline> Timeline(const std::filesystem::path& file);
    // Sleeps for up to d; false when the streams are to end.
    bool Pause(std::chrono::steady_clock::duration d);

    const std::filesystem::path dir_;
    const std::chrono::steady_clock::time_point started_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::map<std::filesystem::path, std::shared_ptr<const Cached>> cache_;
};

}  // namespace pelnatro::service
