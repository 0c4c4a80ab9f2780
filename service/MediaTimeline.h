#pragma once
// Where the media time of a file stands at which byte: read from the media itself (MPEG-TS
// clock references and time stamps, MP3 and ADTS frame headers), so that a file can be sent
// at the pace it plays, again and again. A looped transport stream is re-stamped on each pass
// so that its clocks and continuity counters run on as one endless stream.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelnatro::service {

// The kinds of media file the service sends live.
enum class MediaKind { TransportStream, Mp3, Adts };

// The kind named by a file name's extension (.ts, .mp3, .aac or .adts), none for others.
std::optional<MediaKind> MediaKindOf(std::string_view fileName);

// One file's bytes with their media times.
struct MediaTimeline {
    MediaKind kind = MediaKind::TransportStream;
    std::string bytes;  // the whole file up to the end of its last whole packet or frame
    // Ascending byte offsets and their media times in seconds: the bytes from offsets[i] up
    // to the next offset (or the end) belong to the time seconds[i]. offsets[0] is 0.
    std::vector<std::size_t> offsets;
    std::vector<double> seconds;
    double duration = 0;        // the media time of one pass, > 0
    std::size_t loopStart = 0;  // where passes after the first start (past a leading tag)

    // Transport streams: the time stamp shift of one pass (90 kHz) and, per PID, the
    // continuity counter shift of one pass.
    std::uint64_t passTicks = 0;
    std::array<std::uint8_t, 8192> counterStep{};

    // The end of the bytes due when the pass has played for t seconds.
    std::size_t DueEnd(double t) const;
    // The media time of the first byte at or after offset, duration past the last one.
    double TimeAt(std::size_t offset) const;
};

// Reads the timeline of a file of the kind. Throws std::runtime_error naming the cause
// when the bytes hold no media of that kind that can be timed.
MediaTimeline ReadTimeline(MediaKind kind, std::string bytes);

// Shifts the clock references, time stamps and continuity counters of whole transport
// stream packets of timeline's bytes for its pass number pass (0 leaves them as they are).
void RestampPass(const MediaTimeline& timeline, std::uint64_t pass, char* packets,
                 std::size_t size);

}  // namespace pelnatro::service
