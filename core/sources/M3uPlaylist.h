#pragma once
// Extended M3U playlists as IPTV sources publish them: "#EXTINF:<duration> key="value" ...,
// title" followed by the stream's link, with "#EXTVLCOPT", "#EXTGRP" and other "#" lines in
// between. Reads UTF-8 with or without a byte-order mark; a playlist that is not UTF-8 is
// read as Windows-1252 (which covers Latin-1). LF or CR LF line ends. Every text taken from it
// is plain (PlainText): control characters never reach the catalogue, a request or a screen.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pelnatro {

// One playable entry, its texts as the playlist holds them (no escaping), in UTF-8.
struct M3uEntry {
    std::size_t line = 0;  // line number (from 1) of its #EXTINF, or of its link without one
    std::string title;     // the text after the attributes' comma
    std::string tvgId;
    std::string tvgName;
    std::string tvgCountry;
    std::string tvgLanguage;
    std::string tvgLogo;
    std::string tvgChno;     // the channel's number, as written
    std::string groupTitle;  // group-title, else the #EXTGRP before the link
    bool radio = false;      // radio="true"
    std::string link;        // without a "|Key=value" suffix
    // What the stream asks of the request: from the #EXTINF attributes user-agent,
    // http-user-agent, referrer and http-referrer (and http-origin), from
    // #EXTVLCOPT:http-user-agent=, http-referrer= and http-origin= (which win over those), or
    // from the link's "|User-Agent=...&Referer=...&Origin=..." suffix (which wins over both).
    std::string userAgent;
    std::string referrer;
    std::string origin;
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
    bool hasHeader = false;  // the text starts with #EXTM3U
    bool decoded = false;    // the text was not UTF-8 and was read as Windows-1252
    // The programme guide links of the #EXTM3U line (url-tvg, x-tvg-url): http and https
    // only, each once.
    std::vector<std::string> guideLinks;
};

// text read as Windows-1252 and written as UTF-8 (the five unassigned bytes stand for the
// C1 controls of the same number, as in Latin-1).
std::string Windows1252ToUtf8(std::string_view text);

// True when text is well-formed UTF-8.
bool IsUtf8Text(std::string_view text);

// Reads a playlist. Never fails: entries without a link, with a broken #EXTINF or with a
// link that is not a network stream are left out and listed in skipped. base is the
// playlist's own link when it came over http or https: a relative link (one without a
// scheme) in a text that starts with #EXTM3U is then resolved against it (RFC 3986), as
// players do; without a base ("", a playlist file) or that line, such a link is left out.
M3uPlaylist ParseM3uPlaylist(std::string_view text, std::string_view base = {});

}  // namespace pelnatro
