/*
 * Builds a map from byte offsets to media time for a whole transport stream, MP3 or ADTS file, and
 * re-stamps the passes of a looped transport stream. ReadTimeline picks a reader by kind. The
 * transport stream reader walks the file packet by packet and times each packet that carries a
 * clock reference on the first PID seen with one. The audio readers walk the file frame by frame,
 * using each header's sample count and rate. Both trim the bytes to whole packets or frames and
 * fill offsets, seconds and duration. The transport stream reader also records passTicks and
 * counterStep, which RestampPass multiplies by the pass number and adds to each later pass; DueEnd
 * and TimeAt then look the map up by time and by offset.
 */
#include "service/MediaTimeline.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

namespace pelnatro::service {

namespace {

// Fixed transport stream packet size; the reader drops any tail shorter than one packet.
constexpr std::size_t kPacket = 188;
constexpr std::uint64_t kTicksMask = (std::uint64_t{1} << 33) - 1;  // 33-bit 90 kHz stamps

// Reads a char as its unsigned byte value, so header bits compare and shift without sign
// extension.
std::uint8_t Byte(const std::string& s, std::size_t i) {
    return static_cast<std::uint8_t>(s[i]);
}

// Suffix test that folds only name to lower case, so tail must be given in lower case; for
// example, "clip.TS" matches ".ts".
bool EndsWith(std::string_view name, std::string_view tail) {
    if (name.size() < tail.size()) {
        return false;
    }
    for (std::size_t i = 0; i < tail.size(); ++i) {
        char c = name[name.size() - tail.size() + i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != tail[i]) {
            return false;
        }
    }
    return true;
}

// --- MPEG-TS --------------------------------------------------------------------------

struct PacketView {
    // The 13-bit PID, taken from the low five bits of byte 1 and all of byte 2, so it always
    // indexes the 8192-entry per-PID arrays.
    unsigned pid = 0;
    bool unitStart = false;
    bool hasPayload = false;
    std::size_t payload = 0;  // offset of the payload within the packet, kPacket when none
    // Set only when an adaptation field is long enough to hold a clock reference and flags one;
    // ReadPcr and ShiftPcr rely on it.
    bool hasPcr = false;
};

PacketView ViewPacket(const std::uint8_t* p) {
    PacketView v;
    v.pid = ((p[1] & 0x1Fu) << 8) | p[2];
    v.unitStart = (p[1] & 0x40) != 0;
    // The adaptation field control bits: bit 0 says a payload follows, and bit 1 says an
    // adaptation field follows, whose length byte is p[4].
    const unsigned control = (p[3] >> 4) & 3;
    v.hasPayload = (control & 1) != 0;
    v.payload = 4;
    if (control & 2) {
        const unsigned length = p[4];
        v.hasPcr = length >= 7 && (p[5] & 0x10) != 0;
        // The payload starts past the 4-byte header, the length byte and the adaptation field
        // itself.
        v.payload = 5 + length;
    }
    // An adaptation field that fills the packet leaves no payload, whatever the control bits say;
    // offset kPacket marks that case.
    if (!v.hasPayload || v.payload >= kPacket) {
        v.payload = kPacket;
        v.hasPayload = false;
    }
    return v;
}

// Combines the 33-bit base (bytes 6 to 10) and the 9-bit extension into 27 MHz ticks. The base
// counts at 90 kHz, so the result is base*300 + ext; for example, base 90000 and ext 0 give
// 27,000,000, one second.
std::uint64_t ReadPcr(const std::uint8_t* p) {
    const std::uint64_t base = (std::uint64_t{p[6]} << 25) | (std::uint64_t{p[7]} << 17) |
                               (std::uint64_t{p[8]} << 9) | (std::uint64_t{p[9]} << 1) |
                               (p[10] >> 7);
    const std::uint64_t ext = ((p[10] & 1u) << 8) | p[11];
    return base * 300 + ext;
}

// Adds ticks (90 kHz) to the base only, wrapping at 33 bits. The extension and the low seven bits
// of byte 10 keep their values.
void ShiftPcr(std::uint8_t* p, std::uint64_t ticks) {
    std::uint64_t base = (std::uint64_t{p[6]} << 25) | (std::uint64_t{p[7]} << 17) |
                         (std::uint64_t{p[8]} << 9) | (std::uint64_t{p[9]} << 1) | (p[10] >> 7);
    base = (base + ticks) & kTicksMask;
    p[6] = static_cast<std::uint8_t>(base >> 25);
    p[7] = static_cast<std::uint8_t>(base >> 17);
    p[8] = static_cast<std::uint8_t>(base >> 9);
    p[9] = static_cast<std::uint8_t>(base >> 1);
    p[10] = static_cast<std::uint8_t>(((base & 1) << 7) | (p[10] & 0x7F));
}

// Gathers a 33-bit 90 kHz stamp from its five bytes, skipping the marker bit that ends bytes 0, 2
// and 4.
std::uint64_t ReadStamp(const std::uint8_t* s) {
    return (std::uint64_t{(s[0] >> 1) & 7u} << 30) | (std::uint64_t{s[1]} << 22) |
           ((std::uint64_t{s[2]} >> 1) << 15) | (std::uint64_t{s[3]} << 7) | (s[4] >> 1);
}

// Inverse of ReadStamp: writes the 33 bits back while keeping the four prefix bits of byte 0 and
// the marker bits, so ReadStamp after WriteStamp returns v for any v below 2^33.
void WriteStamp(std::uint8_t* s, std::uint64_t v) {
    s[0] = static_cast<std::uint8_t>((s[0] & 0xF1) | ((v >> 29) & 0x0E));
    s[1] = static_cast<std::uint8_t>(v >> 22);
    s[2] = static_cast<std::uint8_t>((s[2] & 0x01) | ((v >> 14) & 0xFE));
    s[3] = static_cast<std::uint8_t>(v >> 7);
    s[4] = static_cast<std::uint8_t>((s[4] & 0x01) | ((v << 1) & 0xFE));
}

// The offsets within the packet of its PES header's PTS and DTS (0 when absent).
std::pair<std::size_t, std::size_t> StampPlaces(const std::uint8_t* p, const PacketView& v) {
    // Payload offsets start at 4, so 0 can mean absent. The 14 bytes reach the end of a PTS, which
    // keeps the reads below inside the packet.
    if (!v.unitStart || !v.hasPayload || v.payload + 14 > kPacket) {
        return {0, 0};
    }
    const std::uint8_t* pes = p + v.payload;
    if (pes[0] != 0 || pes[1] != 0 || pes[2] != 1) {
        return {0, 0};
    }
    const unsigned id = pes[3];
    const bool hasHeader = id != 0xBC && id != 0xBE && id != 0xBF && id != 0xF0 && id != 0xF1 &&
                           id != 0xFF && id != 0xF2 && id != 0xF8;
    // Stream IDs in the list carry no optional header; the others need the marker bits 10 before
    // the flags byte is read.
    if (!hasHeader || (pes[6] & 0xC0) != 0x80) {
        return {0, 0};
    }
    // Flags 2 mean a PTS only and 3 mean a PTS followed by a DTS, which must fit in the packet
    // too; any other value yields no stamps.
    const unsigned flags = (pes[7] >> 6) & 3;
    const std::size_t pts = v.payload + 9;
    if (flags == 2) {
        return {pts, 0};
    }
    if (flags == 3 && pts + 10 <= kPacket) {
        return {pts, pts + 5};
    }
    return {0, 0};
}

// The presentation stamps of one PID: their span and the shortest distance between two in a
// row (a frame's duration for video).
struct StampRange {
    // The smallest and largest stamps seen, not the first and last in file order, so frames stored
    // out of order still give the true span.
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    // The stamp before this one in file order, used to measure steps.
    std::uint64_t previous = 0;
    std::uint64_t step = 0;
    bool video = false;
    bool seen = false;

    void Add(std::uint64_t s) {
        if (seen) {
            // The distance is taken either way, since presentation order can run backwards, and
            // equal stamps add no step. For example, stamps 0, 7200, 3600 give steps 7200 then
            // 3600, so step ends as 3600.
            const std::uint64_t d = s > previous ? s - previous : previous - s;
            if (d != 0 && (step == 0 || d < step)) {
                step = d;
            }
        }
        first = seen ? std::min(first, s) : s;
        last = seen ? std::max(last, s) : s;
        previous = s;
        seen = true;
    }
};

void ReadTransportStream(MediaTimeline& t) {
    // Cuts to whole packets; for example, 1000 bytes keep 940 (five packets). At least two packets
    // are needed to measure a clock.
    const std::size_t size = t.bytes.size() / kPacket * kPacket;
    if (size < 2 * kPacket) {
        throw std::runtime_error("too short for an MPEG transport stream");
    }
    t.bytes.resize(size);
    const auto* data = reinterpret_cast<const std::uint8_t*>(t.bytes.data());
    // Per-PID continuity counters of the first and last packet with a payload, -1 for PIDs never
    // seen with one.
    std::array<int, 8192> firstCounter;
    std::array<int, 8192> lastCounter;
    firstCounter.fill(-1);
    lastCounter.fill(-1);
    std::map<unsigned, StampRange> stamps;
    int pcrPid = -1;
    std::uint64_t firstPcr = 0;
    std::uint64_t lastPcr = 0;
    for (std::size_t at = 0; at < size; at += kPacket) {
        const std::uint8_t* p = data + at;
        if (p[0] != 0x47) {
            throw std::runtime_error(
                "not an MPEG transport stream of 188-byte packets (no sync at " +
                std::to_string(at) + ")");
        }
        const PacketView v = ViewPacket(p);
        if (v.hasPayload) {
            lastCounter[v.pid] = p[3] & 0x0F;
            if (firstCounter[v.pid] < 0) {
                firstCounter[v.pid] = p[3] & 0x0F;
            }
        }
        // Only the first PID seen with a clock reference paces the file, and references on other
        // PIDs are ignored. The chosen PID's references must never decrease.
        if (v.hasPcr && (pcrPid < 0 || static_cast<unsigned>(pcrPid) == v.pid)) {
            const std::uint64_t pcr = ReadPcr(p);
            if (pcrPid < 0) {
                pcrPid = static_cast<int>(v.pid);
                firstPcr = pcr;
            } else if (pcr < lastPcr) {
                throw std::runtime_error("the stream's clock runs backwards at " +
                                         std::to_string(at));
            }
            lastPcr = pcr;
            t.offsets.push_back(at);
            // Seconds since the first reference, from 27 MHz ticks; each packet with a reference
            // starts a new step of the timeline.
            t.seconds.push_back(static_cast<double>(pcr - firstPcr) / 27e6);
        }
        const auto [pts, dts] = StampPlaces(p, v);
        if (pts != 0) {
            StampRange& r = stamps[v.pid];
            // Stream IDs whose high nibble is E mark video, which decides which ranges set the
            // pass length.
            r.video = (p[v.payload + 3] & 0xF0) == 0xE0;
            r.Add(ReadStamp(p + pts));
        }
    }
    if (t.offsets.size() < 2) {
        throw std::runtime_error("the transport stream carries too few clock references to pace");
    }
    // Bytes before the first clock reference are sent at time 0; this also keeps offsets[0] at 0,
    // as DueEnd and TimeAt expect.
    t.offsets.front() = 0;
    // One pass lasts as long as its video (its frames are evenly spaced), else its longest
    // stream.
    std::uint64_t ticks = 0;
    bool video = false;
    for (const auto& [pid, r] : stamps) {
        // The first video range discards any maximum taken from audio-only ranges; from then on
        // only video ranges count.
        if (r.video && !video) {
            ticks = 0;
            video = true;
        }
        if (r.video == video) {
            // Span plus one step, so the pass covers the last frame's duration; for example,
            // stamps 0 to 896400 at step 3600 give 900000 ticks, ten seconds.
            ticks = std::max(ticks, r.last - r.first + r.step);
        }
    }
    // The last reference time plus the mean distance between references, used when no stamps were
    // found. For example, 100 references with the last at 9.9 s give 9.9 + 0.1 = 10 s.
    const double clockSpan = t.seconds.back() + t.seconds.back() / (t.seconds.size() - 1);
    if (ticks == 0) {
        ticks = static_cast<std::uint64_t>(std::llround(clockSpan * 90000));
    }
    t.passTicks = ticks;
    // A pass lasts at least until its last clock reference.
    t.duration = std::max(static_cast<double>(ticks) / 90000, t.seconds.back());
    for (unsigned pid = 0; pid < 8192; ++pid) {
        if (firstCounter[pid] >= 0) {
            // How far each counter moves in one pass, mod 16. For example, first 3 and last 9 give
            // 7, so the next pass's first packet reads 10, one past the last.
            t.counterStep[pid] =
                static_cast<std::uint8_t>((lastCounter[pid] + 1 - firstCounter[pid]) & 0x0F);
        }
    }
}

// --- MP3 and ADTS -----------------------------------------------------------------------

struct Frame {
    std::size_t length = 0;
    unsigned samples = 0;
    unsigned rate = 0;
};

// Checks an MPEG audio Layer III header at at and derives the frame length from bitrate and sample
// rate; a reserved or free-format field rejects it. Only four bytes need be present here, and the
// caller checks that the whole frame fits.
std::optional<Frame> Mp3Frame(const std::string& s, std::size_t at) {
    if (at + 4 > s.size() || Byte(s, at) != 0xFF || (Byte(s, at + 1) & 0xE0) != 0xE0) {
        return std::nullopt;
    }
    const unsigned version = (Byte(s, at + 1) >> 3) & 3;  // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
    const unsigned layer = (Byte(s, at + 1) >> 1) & 3;    // 1: Layer III
    const unsigned bitrateIndex = Byte(s, at + 2) >> 4;
    const unsigned rateIndex = (Byte(s, at + 2) >> 2) & 3;
    if (version == 1 || layer != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) {
        return std::nullopt;
    }
    static constexpr unsigned kMpeg1[] = {0,   32,  40,  48,  56,  64,  80, 96,
                                          112, 128, 160, 192, 224, 256, 320};
    static constexpr unsigned kMpeg2[] = {0,  8,  16, 24,  32,  40,  48, 56,
                                          64, 80, 96, 112, 128, 144, 160};
    static constexpr unsigned kRates[] = {44100, 48000, 32000};
    const bool mpeg1 = version == 3;
    const unsigned bitrate = (mpeg1 ? kMpeg1 : kMpeg2)[bitrateIndex] * 1000;
    // MPEG-2 halves the MPEG-1 rates and MPEG-2.5 quarters them.
    const unsigned rate = kRates[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    const unsigned padding = (Byte(s, at + 2) >> 1) & 1;
    Frame f;
    // For example, MPEG-1 at 128 kbps and 44100 Hz gives 144*128000/44100 = 417 bytes after
    // truncation, or 418 with padding.
    f.length = (mpeg1 ? 144 : 72) * bitrate / rate + padding;
    f.samples = mpeg1 ? 1152 : 576;
    f.rate = rate;
    return f;
}

std::optional<Frame> AdtsFrame(const std::string& s, std::size_t at) {
    // The mask checks twelve sync bits and a zero layer field.
    if (at + 7 > s.size() || Byte(s, at) != 0xFF || (Byte(s, at + 1) & 0xF6) != 0xF0) {
        return std::nullopt;
    }
    static constexpr unsigned kRates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                          22050, 16000, 12000, 11025, 8000,  7350};
    const unsigned rateIndex = (Byte(s, at + 2) >> 2) & 0x0F;
    // The 13-bit frame length includes the header, so a value below 7 cannot be a frame.
    const std::size_t length =
        ((Byte(s, at + 3) & 3u) << 11) | (Byte(s, at + 4) << 3) | (Byte(s, at + 5) >> 5);
    if (rateIndex >= 13 || length < 7) {
        return std::nullopt;
    }
    // Samples are 1024 per raw data block, and the low two bits of byte 6 hold the block count
    // minus one.
    return Frame{length, 1024 * ((Byte(s, at + 6) & 3u) + 1), kRates[rateIndex]};
}

// The size of an ID3v2 tag at the start of s, 0 when there is none.
std::size_t Id3Size(const std::string& s) {
    if (s.size() < 10 || s.compare(0, 3, "ID3") != 0) {
        return 0;
    }
    std::size_t size = 10;
    for (int i = 6; i < 10; ++i) {
        // Four bytes of seven bits each form a 28-bit size, which excludes the 10-byte header
        // added above.
        size += static_cast<std::size_t>(Byte(s, i) & 0x7F) << (7 * (9 - i));
    }
    if (Byte(s, 5) & 0x10) {
        size += 10;  // footer
    }
    // Clamped so that a size larger than the file cannot skip past its end.
    return std::min(size, s.size());
}

// Walks frames with frameAt, starting past any leading tag. A candidate counts only when another
// frame follows at its end, or it ends the file, or exactly 128 bytes follow it; otherwise the
// scan moves on by one byte.
void ReadFrames(MediaTimeline& t,
                std::optional<Frame> (*frameAt)(const std::string&, std::size_t)) {
    const std::string& s = t.bytes;
    std::size_t at = Id3Size(s);
    double time = 0;
    std::size_t end = 0;
    bool first = true;
    // The first frame is not recorded on its own: this entry at offset 0 and time 0 covers both it
    // and the leading tag, and loopStart marks where the frame begins.
    t.offsets.push_back(0);
    t.seconds.push_back(0);
    while (at < s.size()) {
        std::optional<Frame> f = frameAt(s, at);
        // A frame counts when the next one follows it, or the file ends with it.
        if (!f || (at + f->length < s.size() && !frameAt(s, at + f->length) &&
                   at + f->length + 128 != s.size())) {
            ++at;  // lost step: look for the next frame
            continue;
        }
        // A last frame that runs past the end is dropped, together with everything after it.
        if (at + f->length > s.size()) {
            break;
        }
        if (first) {
            t.loopStart = at;
            first = false;
        } else {
            t.offsets.push_back(at);
            t.seconds.push_back(time);
        }
        // For example, an MPEG-1 frame of 1152 samples at 44100 Hz adds about 0.026 s.
        time += static_cast<double>(f->samples) / f->rate;
        at += f->length;
        end = at;
    }
    if (first || time <= 0) {
        throw std::runtime_error("no audio frames found");
    }
    // Trims anything after the last whole frame, so bytes ends on a frame boundary.
    t.bytes.resize(end);
    t.duration = time;
}

}  // namespace

// Checks extensions only, not content; ReadTimeline then rejects bytes that hold no timeable media
// of that kind.
std::optional<MediaKind> MediaKindOf(std::string_view fileName) {
    if (EndsWith(fileName, ".ts")) {
        return MediaKind::TransportStream;
    }
    if (EndsWith(fileName, ".mp3")) {
        return MediaKind::Mp3;
    }
    if (EndsWith(fileName, ".aac") || EndsWith(fileName, ".adts")) {
        return MediaKind::Adts;
    }
    return std::nullopt;
}

// upper_bound finds the first step whose time is past t, so every byte with a time up to t is due.
// For example, seconds {0, 0.5, 1.0} at offsets {0, 1000, 2000} with t = 0.7 give 2000; past the
// last time, the result is the whole file.
std::size_t MediaTimeline::DueEnd(double t) const {
    const auto next = std::upper_bound(seconds.begin(), seconds.end(), t);
    const auto i = static_cast<std::size_t>(next - seconds.begin());
    return i < offsets.size() ? offsets[i] : bytes.size();
}

// An offset past the last step maps to duration, the end of the pass.
double MediaTimeline::TimeAt(std::size_t offset) const {
    const auto it = std::lower_bound(offsets.begin(), offsets.end(), offset);
    return it == offsets.end() ? duration : seconds[static_cast<std::size_t>(it - offsets.begin())];
}

// bytes is taken by value and moved in, and the readers trim it in place.
MediaTimeline ReadTimeline(MediaKind kind, std::string bytes) {
    MediaTimeline t;
    t.kind = kind;
    t.bytes = std::move(bytes);
    switch (kind) {
        case MediaKind::TransportStream:
            ReadTransportStream(t);
            break;
        case MediaKind::Mp3:
            ReadFrames(t, Mp3Frame);
            break;
        case MediaKind::Adts:
            ReadFrames(t, AdtsFrame);
            break;
    }
    return t;
}

void RestampPass(const MediaTimeline& timeline, std::uint64_t pass, char* packets,
                 std::size_t size) {
    // The audio kinds carry no stamps to shift, and pass 0 is sent as read.
    if (timeline.kind != MediaKind::TransportStream || pass == 0) {
        return;
    }
    // The shift of pass n is n pass lengths, wrapped at 33 bits like the stamps themselves.
    const std::uint64_t ticks = (timeline.passTicks * pass) & kTicksMask;
    // Packets are counted from the start of packets, so the buffer must begin on a packet
    // boundary; a tail shorter than a packet is left alone.
    for (std::size_t at = 0; at + kPacket <= size; at += kPacket) {
        auto* p = reinterpret_cast<std::uint8_t*>(packets + at);
        const PacketView v = ViewPacket(p);
        if (v.hasPayload) {
            // Advances by counterStep once per pass, mod 16, so pass n continues where pass n-1
            // ended.
            const unsigned counter = (p[3] & 0x0Fu) + timeline.counterStep[v.pid] * pass;
            p[3] = static_cast<std::uint8_t>((p[3] & 0xF0) | (counter & 0x0F));
        }
        if (v.hasPcr) {
            ShiftPcr(p, ticks);
        }
        const auto [pts, dts] = StampPlaces(p, v);
        if (pts != 0) {
            WriteStamp(p + pts, (ReadStamp(p + pts) + ticks) & kTicksMask);
        }
        if (dts != 0) {
            WriteStamp(p + dts, (ReadStamp(p + dts) + ticks) & kTicksMask);
        }
    }
}

}  // namespace pelnatro::service
