#pragma once
// gzip content coding of replies (RFC 9110): whether a client accepts it, and the
// compression itself (zlib).

#include <string>
#include <string_view>

namespace pelnatro::service {

// True when an Accept-Encoding header value accepts gzip: "gzip", "x-gzip" or "*" with a
// quality above 0, names compared without regard to case.
bool AcceptsGzip(std::string_view acceptEncoding);

// The gzip member holding bytes. Throws std::runtime_error when zlib fails.
std::string GzipCompress(std::string_view bytes);

}  // namespace pelnatro::service
