#pragma once
// Extended M3U playlists as IPTV sources publish them: "#EXTINF:<duration> key="value" ...,
// title" followed by the stream's link, with "#EXTVLCOPT" and other "#" lines in between.
// Reads UTF-8 with or without a byte-order mark, LF or CR LF line ends.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pelnatro::service {

// One playable entry, its texts as the playlist holds them (no escaping).
struct M3uEntry {
    std::size_t line = 0;  // line number (from 1) of its #EXTINF, or of its link without one
    std::string title;     // the text after the attributes' comma
    std::string tvgId;
    std::string tvgName;
    std::string tvgCountry;
    std::string tvgLanguage;
    std::string groupTitle;
    bool radio = false;  // radio="true"
    std::string link;
};

// A line or entry the reader left out, and why.
struct M3uSkipped {
    std::size_t line = 0;
    std::string reason;
};

// Everything read from one playlist.
struct M3uPlaylist {
    std::vector<M3uEntry> entries;
    std::vector<M3uSkipped> skipped;
};

// Reads a playlist. Never fails: entries without a link, with a broken #EXTINF or a link that
// is not a network stream, and entries whose lines are not UTF-8, are left out and listed in
// skipped.
M3uPlaylist ParseM3uPlaylist(std::string_view text);

}  // namespace pelnatro::service
