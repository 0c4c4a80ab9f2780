#pragma once
// Fetching a playlist source's current edition: a link over http(s) (HttpRequest: gzip, a
// conditional request with the stored ETag and Last-Modified) or a local file (its
// modification time and size as the validator), with limits on time and size.

#include <chrono>
#include <cstddef>
#include <string>

#include "core/sources/SourceList.h"

namespace pelnatro {

// Limits of one fetch.
struct FetchLimits {
    std::chrono::milliseconds connectTimeout{5000};  // to connect
    std::chrono::seconds stallTimeout{10};           // with nothing arriving
    std::chrono::seconds totalTimeout{0};            // for the whole transfer (0: none)
    std::size_t maxBytes = std::size_t{256} << 20;   // of the (decoded) playlist
};

// What a fetch brought.
struct PlaylistEdition {
    bool unchanged = false;  // the stored edition is current (HTTP 304, same file)
    std::string body;        // the playlist's bytes when not unchanged
    std::string etag;        // validators of this edition
    std::string lastModified;
    std::string link;  // where it came from after redirects ("" for a file)
};

// Fetches the source's edition; conditional: ask only for an edition newer than the
// source's validators. Throws SourceError naming the source and the cause: not found (404),
// refused (401, 403), another status, no connection, a timeout, a size past the limit, a
// download cut off (short of its length, its last chunk or its compressed end, or inside
// its last entry), an empty answer, a missing or unreadable file.
PlaylistEdition FetchPlaylist(const PlaylistSource& source, bool conditional,
                              const FetchLimits& limits = {});

// Why body, a whole download, still looks cut off: "" when it does not; else a plain reason
// ("it ends inside an #EXTINF entry": the last entry's link never came).
std::string PlaylistCutOffReason(std::string_view body);

// Why body is not a playlist: "" when it may be one; else a plain reason ("an HTML page",
// "binary data": a NUL byte anywhere, or mostly control characters in its first 4 KB).
std::string NotAPlaylistReason(std::string_view body);

}  // namespace pelnatro
