/*
 * Turns a finished M3U8 playlist into its list of timed segments and, from that list and the
 * seconds elapsed, writes the current window of the live playlist.
 */
#include "service/LivePlaylist.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "service/BlankTrim.h"

namespace pelnatro::service {

namespace {

// A line without its blanks and the CR of a CR LF line end.
std::string_view Trimmed(std::string_view s) {
    return TrimBlanks(s, " \t\r");
}

}  // namespace

std::vector<PlaylistSegment> ParseMediaPlaylist(std::string_view text) {
    if (!Trimmed(text.substr(0, text.find('\n'))).starts_with("#EXTM3U")) {
        throw std::runtime_error("not an M3U8 playlist (no #EXTM3U)");
    }
    std::vector<PlaylistSegment> segments;
    // -1 means no #EXTINF awaits its URI; strtod stops at the comma before the title, and a value
    // it cannot read gives 0.
    double pending = -1;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view line = Trimmed(text.substr(at, end - at));
        at = end + 1;
        if (line.starts_with("#EXTINF:")) {
            const std::string value(line.substr(8));
            pending = std::strtod(value.c_str(), nullptr);
        } else if (!line.empty() && line[0] != '#' && pending >= 0) {
            if (pending > 0) {
                segments.push_back({pending, std::string(line)});
            }
            pending = -1;
        }
    }
    if (segments.empty()) {
        throw std::runtime_error("the playlist holds no segments");
    }
    return segments;
}

// The divisions below need at least one segment and a positive total, which ParseMediaPlaylist
// ensures.
std::string LivePlaylistText(const std::vector<PlaylistSegment>& segments, double elapsed) {
    const std::size_t count = segments.size();
    double pass = 0;
    double longest = 0;
    for (const PlaylistSegment& s : segments) {
        pass += s.seconds;
        longest = std::max(longest, s.seconds);
    }
    // The loop began one pass before the clock: whole passes first, then segment by segment.
    const double clock = pass + std::max(0.0, elapsed);
    // With segments of 4, 4 and 4 s and 13 s elapsed, clock is 25, passes is 2 and rest is 1, so
    // done is 6 and the window lists segments 2 to 5.
    const auto passes = static_cast<std::size_t>(std::floor(clock / pass));
    double rest = clock - static_cast<double>(passes) * pass;
    std::size_t done = passes * count;  // segments finished
    for (std::size_t i = 0; i < count && rest >= segments[i].seconds; ++i) {
        rest -= segments[i].seconds;
        ++done;
    }
    // In that example first is 2, so the media sequence is 2 and the discontinuity sequence is 2 /
    // 3 = 0, the count of returns to segment 0 before the window.
    const std::size_t first = done > kLiveWindow ? done - kLiveWindow : 0;

    std::string text = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:" +
                       std::to_string(static_cast<long>(std::ceil(longest))) +
                       "\n#EXT-X-MEDIA-SEQUENCE:" + std::to_string(first) +
                       "\n#EXT-X-DISCONTINUITY-SEQUENCE:" + std::to_string(first / count) + "\n";
    for (std::size_t n = first; n < done; ++n) {
        const PlaylistSegment& s = segments[n % count];
        // A tag precedes each return to segment 0 inside the window, but not the window's first
        // entry, whose return is already counted in the discontinuity sequence.
        if (n % count == 0 && n != first) {
            text += "#EXT-X-DISCONTINUITY\n";
        }
        char duration[32];
        std::snprintf(duration, sizeof duration, "%.3f", s.seconds);
        text += "#EXTINF:" + std::string(duration) + ",\n" + s.uri + "\n";
    }
    return text;
}

}  // namespace pelnatro::service
