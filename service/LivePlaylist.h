#pragma once
// A live HLS channel made of a finished (VOD) playlist: its segments played in a loop, offered
// as a sliding window of the last few segments that advances with the clock.

#include <string>
#include <string_view>
#include <vector>

namespace pelnatro::service {

// One segment of a playlist: its duration and its address as the playlist gives it.
struct PlaylistSegment {
    double seconds = 0;
    std::string uri;
};

// The segments of an M3U8 media playlist, in order. Throws std::runtime_error when the text
// is not a playlist or holds no segment with a duration above zero.
std::vector<PlaylistSegment> ParseMediaPlaylist(std::string_view text);

// Segments a live window lists.
inline constexpr std::size_t kLiveWindow = 4;

// The live playlist after elapsed seconds of looping segments: the last kLiveWindow
// segments finished by then, where the loop began one whole pass before the clock started,
// so that the window is full from the start. #EXT-X-MEDIA-SEQUENCE counts segments since
// the beginning; each return to the first segment is marked #EXT-X-DISCONTINUITY.
std::string LivePlaylistText(const std::vector<PlaylistSegment>& segments, double elapsed);

}  // namespace pelnatro::service
