/*
 * Answers GETs below the media folder with live replies: a media file becomes a looped stream
 * paced by the clock, and an HLS folder gets a generated live.m3u8. AnswerStream takes the file's
 * timeline from a cache checked against the file's write time and size, then wraps it in a
 * LiveStream whose Next the server calls step by step. Streams and playlists share LiveMedia's
 * atomic stop flag and the clock started at its construction.
 */
#include "service/LiveMedia.h"

#include <algorithm>

#include "core/catalogue/TextFile.h"
#include "service/LivePlaylist.h"
#include "service/MediaTimeline.h"
#include "service/StaticFiles.h"

namespace pelnatro::service {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kHlsIndex = "index.m3u8";
constexpr const char* kHlsLive = "live.m3u8";
// The most a stream sends in one step: whole transport stream packets.
constexpr std::size_t kStepBytes = 188 * 256;
// The longest a stream pauses before looking at the clock (and at Stop()) again.
constexpr auto kLongestPause = std::chrono::milliseconds(100);

const char* ContentType(MediaKind kind) {
    switch (kind) {
        case MediaKind::TransportStream:
            return "video/mp2t";
        case MediaKind::Mp3:
            return "audio/mpeg";
        case MediaKind::Adts:
            return "audio/aac";
    }
    return "application/octet-stream";
}

HttpReply Text(int status, const std::string& text) {
    return TextReply(status, text + "\n", "text/plain; charset=utf-8");
}

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// One client's stream: from the start of the file, looped, each pass re-stamped, as much as is due
// by the clock.
class LiveStream : public ReplyStream {
public:
    LiveStream(std::shared_ptr<const MediaTimeline> timeline, const LiveMedia& media)
        : timeline_(std::move(timeline)), media_(media) {}

    Piece Next() override {
        const MediaTimeline& t = *timeline_;
        // Checked before anything else, so a stream returns an empty piece at its first call after
        // Stop().
        if (media_.stopping()) {
            return {};
        }
        // pass_ counts the passes begun after the first, and each of those resumes at loopStart
        // rather than at byte 0.
        if (offset_ >= t.bytes.size()) {
            ++pass_;
            offset_ = t.loopStart;
        }
        // How far into the current pass the clock has reached, the burst included: with a 60 s
        // file, on pass 1 and 62 s after the stream began, due is 62 + 1.5 - 60 = 3.5 s.
        const double due =
            SecondsSince(start_) + kLiveBurstSeconds - static_cast<double>(pass_) * t.duration;
        const std::size_t end = due >= t.duration ? t.bytes.size() : t.DueEnd(due);
        // Nothing is due yet, so the stream asks for a pause until its next byte's time, at least
        // 1 ms and at most kLongestPause so that Stop() is noticed soon.
        if (end <= offset_) {
            const double wait = t.TimeAt(offset_) - due;
            return {{},
                    std::clamp<Clock::duration>(std::chrono::duration_cast<Clock::duration>(
                                                    std::chrono::duration<double>(wait)),
                                                std::chrono::milliseconds(1), kLongestPause)};
        }
        // At most kStepBytes go out per call even when more is due, as with the burst at the
        // start; the copy in step_ is re-stamped for this pass, leaving the shared timeline
        // unchanged.
        const std::size_t n = std::min(end - offset_, kStepBytes);
        step_.assign(t.bytes, offset_, n);
        RestampPass(t, pass_, step_.data(), n);
        offset_ += n;
        return {step_, {}};
    }

private:
    const std::shared_ptr<const MediaTimeline> timeline_;
    // Held by reference, so the LiveMedia must outlive every stream it made.
    const LiveMedia& media_;
    const Clock::time_point start_ = Clock::now();
    std::uint64_t pass_ = 0;
    std::size_t offset_ = 0;
    std::string step_;
};

}  // namespace

struct LiveMedia::Cached {
    std::filesystem::file_time_type written;
    std::uintmax_t size = 0;
    std::shared_ptr<const MediaTimeline> timeline;
};

LiveMedia::LiveMedia(std::filesystem::path dir) : dir_(std::move(dir)), started_(Clock::now()) {}

LiveMedia::~LiveMedia() = default;

std::optional<HttpReply> LiveMedia::Answer(const std::string& path) {
    const std::optional<std::filesystem::path> rel = PathInsideFolder(path);
    // No relative path, or an empty one, leaves the request to the static files.
    if (!rel || rel->empty()) {
        return std::nullopt;
    }
    const std::filesystem::path file = dir_ / *rel;
    const std::filesystem::path folder = file.parent_path();
    std::error_code ec;
    const bool hlsFolder = std::filesystem::is_regular_file(folder / kHlsIndex, ec);
    // In a folder holding index.m3u8, live.m3u8 is generated only when no real file of that name
    // exists; every other path there, its media files included, goes to the static files.
    if (hlsFolder && rel->filename() == kHlsLive && !std::filesystem::exists(file, ec)) {
        return AnswerPlaylist(folder);
    }
    if (hlsFolder || !MediaKindOf(rel->filename().string()) ||
        !std::filesystem::is_regular_file(file, ec)) {
        return std::nullopt;
    }
    return AnswerStream(file);
}

void LiveMedia::Stop() {
    stopping_ = true;
}

std::shared_ptr<const MediaTimeline> LiveMedia::Timeline(const std::filesystem::path& file) {
    // These calls throw when the file cannot be inspected, and AnswerStream turns that into a 500.
    const auto written = std::filesystem::last_write_time(file);
    const auto size = std::filesystem::file_size(file);
    {
        std::lock_guard lock(mutex_);
        auto it = cache_.find(file);
        if (it != cache_.end() && it->second->written == written && it->second->size == size) {
            return it->second->timeline;
        }
    }
    // The file is read and parsed outside the lock so other lookups are not held up; two threads
    // may read the same version, and the last to store it wins.
    auto cached = std::make_shared<Cached>();
    cached->written = written;
    cached->size = size;
    cached->timeline = std::make_shared<const MediaTimeline>(
        ReadTimeline(*MediaKindOf(file.filename().string()), ReadFileBytes(file)));
    std::lock_guard lock(mutex_);
    cache_[file] = cached;
    return cached->timeline;
}

HttpReply LiveMedia::AnswerStream(const std::filesystem::path& file) {
    if (stopping_) {
        return Text(503, "503 Service Unavailable: the service is stopping");
    }
    std::shared_ptr<const MediaTimeline> timeline;
    try {
        timeline = Timeline(file);
    } catch (const std::exception& e) {
        return Text(500, "500 cannot stream " + file.filename().string() + " live: " + e.what());
    }
    HttpReply reply;
    reply.contentType = ContentType(timeline->kind);
    reply.headers.emplace_back("Cache-Control", "no-cache");
    // No streamLength is set, so the body ends with the connection.
    reply.stream = std::make_shared<LiveStream>(std::move(timeline), *this);
    return reply;
}

HttpReply LiveMedia::AnswerPlaylist(const std::filesystem::path& folder) {
    try {
        const std::vector<PlaylistSegment> segments =
            ParseMediaPlaylist(ReadFileBytes(folder / kHlsIndex));
        // index.m3u8 is read again on every request, and the elapsed time counts from LiveMedia's
        // construction, so every client sees the same window.
        HttpReply reply = TextReply(200, LivePlaylistText(segments, SecondsSince(started_)),
                                    "application/vnd.apple.mpegurl");
        reply.headers.emplace_back("Cache-Control", "no-cache");
        return reply;
    } catch (const std::exception& e) {
        return Text(500, std::string("500 cannot offer the live playlist: ") + e.what());
    }
}

}  // namespace pelnatro::service
