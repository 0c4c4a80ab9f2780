#pragma once
// Links as a playlist fetched from the web may give them: relative to the playlist's own
// link ("live/one.m3u8", "../radio/two.mp3", "//cdn.example/three"), resolved as RFC 3986
// section 5.2 says, as players resolve them.

#include <string>
#include <string_view>

namespace pelnatro {

// True when reference starts with a scheme and its colon ("http:", "rtmp:", "c:"): an
// absolute link, not resolved against another.
bool HasScheme(std::string_view reference);

// The target of reference against the absolute link base (RFC 3986 section 5.2.2, strict:
// a reference with a scheme stands alone; dot segments are removed). The base's fragment
// is never inherited.
std::string ResolveReference(std::string_view base, std::string_view reference);

}  // namespace pelnatro
