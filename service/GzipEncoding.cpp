/*
 * Decides from an Accept-Encoding value whether a reply may go gzip-coded, and codes a whole body
 * into one gzip member with a single zlib call. AcceptsGzip splits the value at commas and passes
 * each coding's parameters to QualityAboveZero, while GzipCompress stands on its own.
 */
#include "service/GzipEncoding.h"

#include <zlib.h>

#include <stdexcept>

#include "service/BlankTrim.h"
#include "service/CatalogueFormat.h"

namespace pelnatro::service {

namespace {

// The quality of one coding's parameters ("q=0.5"); 1 when it states none.
bool QualityAboveZero(std::string_view params) {
    // Parameters are scanned at each ';' only until the first q= one, which alone decides; any
    // after it are never looked at.
    while (!params.empty()) {
        std::size_t semi = params.find(';');
        std::string_view p = TrimBlanks(params.substr(0, semi));
        if (p.size() >= 2 && (p[0] == 'q' || p[0] == 'Q') && p[1] == '=') {
            // Any byte other than '0' or '.' makes the quality positive: "0.001" holds a '1' and
            // is accepted, while "0.000" is not.
            std::string_view v = TrimBlanks(p.substr(2));
            // "0", "0.", "0.0" to "0.000" mean "not acceptable"; anything else is above 0.
            return v.empty() || v.find_first_not_of("0.") != std::string_view::npos;
        }
        params = semi == std::string_view::npos ? std::string_view() : params.substr(semi + 1);
    }
    return true;
}

}  // namespace

bool AcceptsGzip(std::string_view acceptEncoding) {
    bool gzip = false;
    bool named = false;
    bool star = false;
    // An explicit gzip or x-gzip entry decides alone, whatever "*" says, and "*" counts only when
    // neither is named: for "gzip;q=0, *" named is set and gzip stays false, so the result is
    // false.
    while (!acceptEncoding.empty()) {
        std::size_t comma = acceptEncoding.find(',');
        std::string_view item = acceptEncoding.substr(0, comma);
        acceptEncoding =
            comma == std::string_view::npos ? std::string_view() : acceptEncoding.substr(comma + 1);
        std::size_t semi = item.find(';');
        const std::string coding = AsciiLower(TrimBlanks(item.substr(0, semi)));
        const bool accepted =
            semi == std::string_view::npos || QualityAboveZero(item.substr(semi + 1));
        if (coding == "gzip" || coding == "x-gzip") {
            named = true;
            gzip = gzip || accepted;
        } else if (coding == "*") {
            // A later "*" replaces an earlier one, while any one accepting gzip entry keeps gzip
            // true.
            star = accepted;
        }
    }
    return named ? gzip : star;
}

std::string GzipCompress(std::string_view bytes) {
    z_stream z{};
    // 15 window bits plus 16: a gzip header and trailer instead of zlib's.
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK) {
        throw std::runtime_error("zlib: deflateInit2 failed");
    }
    std::string out;
    // deflateBound is the most one Z_FINISH call can produce for this input; with the margin
    // added, a single deflate call finishes the stream without growing the buffer.
    out.resize(deflateBound(&z, static_cast<uLong>(bytes.size())) + 32);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    int rc = deflate(&z, Z_FINISH);
    // The length is taken before deflateEnd, and deflateEnd runs before a failure is thrown, so
    // zlib's state is released on both paths.
    const std::size_t written = out.size() - z.avail_out;
    deflateEnd(&z);
    if (rc != Z_STREAM_END) {
        throw std::runtime_error("zlib: deflate failed");
    }
    out.resize(written);
    return out;
}

}  // namespace pelnatro::service
