#pragma once
// The live side of the media folder: its media files (.ts, .mp3, .aac, .adts) sent as endless live
// streams, looped and paced to the time they play, and its HLS folders (a folder holding a finished
// playlist index.m3u8) offered as live channels at FOLDER/live.m3u8. Each stream client starts at
// the beginning of the file, with a burst of kLiveBurstSeconds of media so that players start at
// once, then gets the media as fast as it plays.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "service/HttpMessage.h"

namespace pelnatro::service {

struct MediaTimeline;

// The media a new stream client gets at once, in seconds.
inline constexpr double kLiveBurstSeconds = 1.5;

// Live streams over one media folder, shared by the server's threads. Its streams are paced by the
// server: each asks for a pause until its next bytes are due.
class LiveMedia {
public:
    explicit LiveMedia(std::filesystem::path dir);
    ~LiveMedia();
    LiveMedia(const LiveMedia&) = delete;
    LiveMedia& operator=(const LiveMedia&) = delete;

    // The reply to a GET of path (below /media/, decoded) when it names a live stream or a live
    // playlist; none leaves the path to the static files. A stream's reply ends with its
    // connection.
    std::optional<HttpReply> Answer(const std::string& path);
    // Ends every stream at its next step and refuses new ones; safe from any thread.
    void Stop();
    // True once Stop() was called.
    bool stopping() const { return stopping_; }

private:
    struct Cached;
    HttpReply AnswerStream(const std::filesystem::path& file);
    HttpReply AnswerPlaylist(const std::filesystem::path& folder);
    // The file's timeline, read once per version of the file. Throws std::runtime_error.
    std::shared_ptr<const MediaTimeline> Timeline(const std::filesystem::path& file);

    const std::filesystem::path dir_;
    const std::chrono::steady_clock::time_point started_;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::map<std::filesystem::path, std::shared_ptr<const Cached>> cache_;
};

}  // namespace pelnatro::service
