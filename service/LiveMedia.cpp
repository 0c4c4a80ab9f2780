#include "service/LiveMedia.h"

#include <httplib.h>

#include <algorithm>

#include "catalogue/TextFile.h"
#include "service/LivePlaylist.h"
#include "service/MediaTimeline.h"

namespace pelnatro::service {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kHlsIndex = "index.m3u8";
constexpr const char* kHlsLive = "live.m3u8";
// The most a stream sends in one step: whole transport stream packets.
constexpr std::size_t kStepBytes = 188 * 256;
// The longest a stream sleeps before looking at the clock (and at Stop()) again.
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

// path as a relative path inside the folder, empty when it would leave it.
std::filesystem::path Inside(const std::string& path) {
    std::filesystem::path rel = std::filesystem::path(path).relative_path();
    for (const auto& part : rel) {
        if (part == "..") {
            return {};
        }
    }
    return rel;
}

void SendText(httplib::Response& res, int status, const std::string& text) {
    res.status = status;
    res.set_content(text + "\n", "text/plain; charset=utf-8");
}

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Where one client's stream stands.
struct StreamPosition {
    Clock::time_point start = Clock::now();
    std::uint64_t pass = 0;
    std::size_t offset = 0;
    std::string step;
};

}  // namespace

struct LiveMedia::Cached {
    std::filesystem::file_time_type written;
    std::uintmax_t size = 0;
    std::shared_ptr<const MediaTimeline> timeline;
};

LiveMedia::LiveMedia(std::filesystem::path dir) : dir_(std::move(dir)), started_(Clock::now()) {}

LiveMedia::~LiveMedia() = default;

bool LiveMedia::Answer(const std::string& path, httplib::Response& res) {
    const std::filesystem::path rel = Inside(path);
    if (rel.empty()) {
        return false;
    }
    const std::filesystem::path file = dir_ / rel;
    const std::filesystem::path folder = file.parent_path();
    std::error_code ec;
    const bool hlsFolder = std::filesystem::is_regular_file(folder / kHlsIndex, ec);
    if (hlsFolder && rel.filename() == kHlsLive && !std::filesystem::exists(file, ec)) {
        AnswerPlaylist(folder, res);
        return true;
    }
    if (hlsFolder || !MediaKindOf(rel.filename().string()) ||
        !std::filesystem::is_regular_file(file, ec)) {
        return false;
    }
    AnswerStream(file, res);
    return true;
}

void LiveMedia::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
}

bool LiveMedia::Pause(Clock::duration d) {
    std::unique_lock lock(mutex_);
    return !wake_.wait_for(lock, d, [this] { return stopping_; });
}

std::shared_ptr<const MediaTimeline> LiveMedia::Timeline(const std::filesystem::path& file) {
    const auto written = std::filesystem::last_write_time(file);
    const auto size = std::filesystem::file_size(file);
    {
        std::lock_guard lock(mutex_);
        auto it = cache_.find(file);
        if (it != cache_.end() && it->second->written == written && it->second->size == size) {
            return it->second->timeline;
        }
    }
    auto cached = std::make_shared<Cached>();
    cached->written = written;
    cached->size = size;
    cached->timeline = std::make_shared<const MediaTimeline>(
        ReadTimeline(*MediaKindOf(file.filename().string()), ReadFileBytes(file)));
    std::lock_guard lock(mutex_);
    cache_[file] = cached;
    return cached->timeline;
}

void LiveMedia::AnswerStream(const std::filesystem::path& file, httplib::Response& res) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) {
            SendText(res, 503, "503 Service Unavailable: the service is stopping");
            return;
        }
    }
    std::shared_ptr<const MediaTimeline> timeline;
    try {
        timeline = Timeline(file);
    } catch (const std::exception& e) {
        SendText(res, 500, "500 cannot stream " + file.filename().string() + " live: " + e.what());
        return;
    }
    res.status = 200;
    res.set_header("Cache-Control", "no-cache");
    auto position = std::make_shared<StreamPosition>();
    res.set_content_provider(ContentType(timeline->kind), [this, timeline, position](
                                                              std::size_t,
                                                              httplib::DataSink& sink) {
        const MediaTimeline& t = *timeline;
        StreamPosition& p = *position;
        if (p.offset >= t.bytes.size()) {
            ++p.pass;
            p.offset = t.loopStart;
        }
        const double due =
            SecondsSince(p.start) + kLiveBurstSeconds - static_cast<double>(p.pass) * t.duration;
        const std::size_t end = due >= t.duration ? t.bytes.size() : t.DueEnd(due);
        if (end <= p.offset) {
            const double wait = t.TimeAt(p.offset) - due;
            const auto pause = std::clamp<Clock::duration>(
                std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(wait)),
                std::chrono::milliseconds(1), kLongestPause);
            return Pause(pause);
        }
        {
            std::lock_guard lock(mutex_);
            if (stopping_) {
                return false;
            }
        }
        const std::size_t n = std::min(end - p.offset, kStepBytes);
        p.step.assign(t.bytes, p.offset, n);
        RestampPass(t, p.pass, p.step.data(), n);
        p.offset += n;
        return sink.write(p.step.data(), n);
    });
}

void LiveMedia::AnswerPlaylist(const std::filesystem::path& folder, httplib::Response& res) {
    try {
        const std::vector<PlaylistSegment> segments =
            ParseMediaPlaylist(ReadFileBytes(folder / kHlsIndex));
        res.status = 200;
        res.set_header("Cache-Control", "no-cache");
        res.set_content(LivePlaylistText(segments, SecondsSince(started_)),
                        "application/vnd.apple.mpegurl");
    } catch (const std::exception& e) {
        SendText(res, 500, std::string("500 cannot offer the live playlist: ") + e.what());
    }
}

}  // namespace pelnatro::service
