/*
 * Undoes gzip or deflate with zlib's inflate as coded pieces arrive, handing each decoded chunk of
 * up to 64 KiB to the output callback; identity bodies pass straight through. Feed starts a zlib
 * stream lazily and loops until the input is used and the output buffer was not left full. It ends
 * the stream on Z_STREAM_END, so a following gzip member begins a fresh stream. Whole reports
 * whether the last stream begun reached its end.
 */
#include "core/net/ContentDecoder.h"

#include <algorithm>

#include "core/catalogue/TextTrim.h"

namespace pelnatro {

namespace {

constexpr std::size_t kPiece = 64 * 1024;

// ASCII-only case comparison, which is enough for coding names.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) {
                   return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
               };
               return lower(x) == lower(y);
           });
}

}  // namespace

ContentCoding ContentCodingNamed(std::string_view headerValue) {
    const std::string_view value = TrimHeaderValue(headerValue);
    // A missing or empty Content-Encoding counts as identity.
    if (value.empty() || EqualsNoCase(value, "identity")) {
        return ContentCoding::Identity;
    }
    if (EqualsNoCase(value, "gzip") || EqualsNoCase(value, "x-gzip")) {
        return ContentCoding::Gzip;
    }
    if (EqualsNoCase(value, "deflate")) {
        return ContentCoding::Deflate;
    }
    throw ContentCodingError("the server sent the body in a coding it was not asked for (" +
                             std::string(value) + ")");
}

ContentDecoder::ContentDecoder(ContentCoding coding, Output output)
    : coding_(coding), output_(std::move(output)) {
    // Identity bodies are handed on as they arrive, so only compressed ones need the output
    // buffer.
    if (coding_ != ContentCoding::Identity) {
        out_.resize(kPiece);
    }
}

// Releases zlib's state when the object is destroyed mid-stream, for example after a thrown error
// or a cut-off body.
ContentDecoder::~ContentDecoder() {
    if (inflating_) {
        inflateEnd(&zs_);
    }
}

void ContentDecoder::Begin() {
    zs_ = z_stream{};
    // gzip: its header and trailer (CRC-32 and length) are checked; deflate: the zlib
    // wrapper, which servers are meant to send.
    const int bits = coding_ == ContentCoding::Gzip ? 16 + MAX_WBITS : MAX_WBITS;
    if (inflateInit2(&zs_, bits) != Z_OK) {
        throw ContentCodingError("the compressed body cannot be decoded (out of memory)");
    }
    inflating_ = true;
    ended_ = false;
}

void ContentDecoder::Feed(std::string_view coded) {
    if (coding_ == ContentCoding::Identity) {
        decoded_ += coded.size();
        if (!coded.empty()) {
            output_(coded);
        }
        return;
    }
    bool outputFull = false;  // zlib may hold more output than the last round took
    // Inflate can stop with output still pending once the buffer fills. The loop therefore keeps
    // going with no input left until a round leaves room in the buffer.
    while (!coded.empty() || outputFull) {
        if (!inflating_) {
            if (coded.empty()) {
                return;
            }
            // Zero bytes after a completed gzip member are accepted only when a whole piece
            // consists of them; a piece mixing zeros and data starts a new member.
            if (!firstStream_ && coding_ == ContentCoding::Gzip &&
                std::all_of(coded.begin(), coded.end(), [](char c) { return c == '\0'; })) {
                // Padding after the last member, as some servers write it.
                return;
            }
            // A deflate body is a single zlib stream, so any bytes after its end are an error.
            if (!firstStream_ && coding_ == ContentCoding::Deflate) {
                throw ContentCodingError("the compressed body has data after its end");
            }
            Begin();
            firstStream_ = false;
        }
        zs_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(coded.data()));
        // zlib counts input in uInt, so at most 2^30 bytes go in per round; the rest stays in
        // coded and is used by later rounds.
        zs_.avail_in = static_cast<uInt>(std::min<std::size_t>(coded.size(), 1u << 30));
        zs_.next_out = reinterpret_cast<Bytef*>(out_.data());
        zs_.avail_out = static_cast<uInt>(out_.size());
        const uInt given = zs_.avail_in;
        const int rc = inflate(&zs_, Z_NO_FLUSH);
        coded.remove_prefix(given - zs_.avail_in);
        // Z_BUF_ERROR only means no progress was possible this round, for example with all input
        // used, so it is not treated as broken data.
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
            throw ContentCodingError(
                std::string("the compressed body is broken") +
                (zs_.msg != nullptr ? std::string(" (") + zs_.msg + ")" : std::string()));
        }
        const std::size_t n = out_.size() - zs_.avail_out;
        outputFull = zs_.avail_out == 0;
        if (rc == Z_STREAM_END) {
            inflateEnd(&zs_);
            inflating_ = false;
            ended_ = true;
            // The ended stream has no further output, so the loop continues only if input remains,
            // which would start another gzip member.
            outputFull = false;
        }
        if (n > 0) {
            decoded_ += n;
            output_(std::string_view(out_.data(), n));
        }
    }
}

bool ContentDecoder::Whole() const {
    return coding_ == ContentCoding::Identity || (!inflating_ && ended_);
}

}  // namespace pelnatro
