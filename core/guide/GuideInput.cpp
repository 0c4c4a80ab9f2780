/*
 * Turns a guide file or a byte buffer into a stream of uncompressed pieces. On its first call,
 * Next() looks at the first bytes the source yields to decide whether the guide is gzip. Plain
 * pieces are then handed out as read, while gzip pieces come from NextInflated(), which feeds the
 * pending source bytes to zlib and returns each filled output buffer. Every piece passes through
 * Count(), which keeps the running uncompressed total under the limit. A piece read from a file or
 * inflated points into a buffer that the next call refills, so it is good only until then.
 */
#include "core/guide/GuideInput.h"

#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace pelnatro {

namespace {

// This is the size of each file read and of the inflate output buffer. A piece from a file or from
// inflation is therefore at most 256 KiB, while a plain in-memory guide comes as one piece.
constexpr std::size_t kPiece = 256 * 1024;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

struct GuideInput::Impl {
    std::string name;
    std::uint64_t limit = kGuideSizeLimit;
    // Uncompressed bytes handed out so far, which Count() checks against limit.
    std::uint64_t produced = 0;
    // The source: a file or bytes in memory.
    std::unique_ptr<std::FILE, FileCloser> file;
    std::string_view memory;
    bool sourceDone = false;
    std::vector<char> raw = std::vector<char>(kPiece);
    // Source bytes not yet consumed, as a view into raw or into memory. Fill() reads again only
    // when this is empty, because a read overwrites raw.
    std::string_view pending;
    // Decompression, when the guide is gzip.
    bool sniffed = false;
    bool gzip = false;
    // True while zs holds an initialised inflate state, which the destructor or a member's end
    // must release with inflateEnd.
    bool inflating = false;
    z_stream zs{};
    std::vector<char> out = std::vector<char>(kPiece);

    ~Impl() {
        if (inflating) {
            inflateEnd(&zs);
        }
    }

    // More source bytes in pending; false at the source's end.
    bool Fill() {
        if (!pending.empty()) {
            return true;
        }
        if (sourceDone) {
            return false;
        }
        // A memory source is handed over whole on the first call and marks the source done, so an
        // empty buffer reads as an immediate end.
        if (!file) {
            pending = memory;
            sourceDone = true;
            return !pending.empty();
        }
        const std::size_t n = std::fread(raw.data(), 1, raw.size(), file.get());
        // fread returns 0 both at end of file and on error; ferror tells the two apart.
        if (n == 0) {
            if (std::ferror(file.get())) {
                throw GuideError("cannot read the guide " + name + ": " + std::strerror(errno));
            }
            sourceDone = true;
            return false;
        }
        pending = std::string_view(raw.data(), n);
        return true;
    }

    std::string_view Count(std::string_view piece) {
        produced += piece.size();
        // The check comes after adding, so a piece that crosses the limit throws rather than being
        // cut. With the default limit of 1 << 30 the message says 1024 MB.
        if (produced > limit) {
            throw GuideError("the guide " + name + " is larger than " +
                             std::to_string(limit >> 20) + " MB uncompressed and is refused");
        }
        return piece;
    }

    std::string_view NextInflated() {
        while (true) {
            // An exhausted source inside a gzip member means the data stopped early; between
            // members it is the guide's normal end.
            if (!Fill()) {
                if (inflating) {
                    throw GuideError("the guide " + name +
                                     " is cut off (its gzip data ends early)");
                }
                return {};
            }
            if (!inflating) {
                // A gzip member starts (a file may hold several, one after another).
                zs = z_stream{};
                // 16 + MAX_WBITS asks zlib to decode a gzip wrapper with the largest window.
                if (inflateInit2(&zs, 16 + MAX_WBITS) != Z_OK) {
                    throw GuideError("cannot decompress the guide " + name);
                }
                inflating = true;
            }
            zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(pending.data()));
            zs.avail_in = static_cast<uInt>(pending.size());
            zs.next_out = reinterpret_cast<Bytef*>(out.data());
            zs.avail_out = static_cast<uInt>(out.size());
            const int rc = inflate(&zs, Z_NO_FLUSH);
            // Drops the input inflate consumed, so what remains, such as the start of a following
            // member, is fed on the next pass.
            pending.remove_prefix(pending.size() - zs.avail_in);
            // At a member's end the state is released, and any remaining bytes start a fresh
            // member. Z_BUF_ERROR only means no progress with these buffers, so the loop goes on
            // to read more input.
            if (rc == Z_STREAM_END) {
                inflateEnd(&zs);
                inflating = false;
            } else if (rc != Z_OK && rc != Z_BUF_ERROR) {
                throw GuideError("the guide " + name + " has broken gzip data" +
                                 (zs.msg != nullptr ? std::string(": ") + zs.msg : std::string()));
            }
            const std::size_t n = out.size() - zs.avail_out;
            // A pass that produced no output loops again instead of returning an empty piece,
            // which callers would take as the end.
            if (n > 0) {
                return Count(std::string_view(out.data(), n));
            }
        }
    }
};

// These are defined here, where Impl is complete, because unique_ptr must see the full type to
// destroy it.
GuideInput::GuideInput(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
GuideInput::GuideInput(GuideInput&&) noexcept = default;
GuideInput& GuideInput::operator=(GuideInput&&) noexcept = default;
GuideInput::~GuideInput() = default;

GuideInput GuideInput::FromFile(const std::filesystem::path& file, std::uint64_t limit) {
    auto impl = std::make_unique<Impl>();
    impl->name = file.string();
    impl->limit = limit;
    impl->file.reset(std::fopen(file.c_str(), "rb"));
    if (!impl->file) {
        throw GuideError("cannot open the guide " + impl->name + ": " + std::strerror(errno));
    }
    return GuideInput(std::move(impl));
}

GuideInput GuideInput::FromBytes(std::string_view bytes, std::string name, std::uint64_t limit) {
    auto impl = std::make_unique<Impl>();
    impl->name = std::move(name);
    impl->limit = limit;
    impl->memory = bytes;
    return GuideInput(std::move(impl));
}

std::string_view GuideInput::Next() {
    Impl& s = *impl_;
    if (!s.sniffed) {
        s.sniffed = true;
        if (s.Fill()) {
            // The bytes read here stay pending, so they are still handed out or inflated below.
            s.gzip = s.pending.size() >= 2 && static_cast<unsigned char>(s.pending[0]) == 0x1f &&
                     static_cast<unsigned char>(s.pending[1]) == 0x8b;
        }
    }
    if (s.gzip) {
        return s.NextInflated();
    }
    if (!s.Fill()) {
        return {};
    }
    std::string_view piece = s.pending;
    s.pending = {};
    return s.Count(piece);
}

const std::string& GuideInput::Name() const {
    return impl_->name;
}

std::string GzipBytes(std::string_view bytes) {
    z_stream zs{};
    // Level 9, memory level 9 and 16 + MAX_WBITS, which writes a gzip wrapper rather than a zlib
    // one.
    if (deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY) !=
        Z_OK) {
        throw std::runtime_error("cannot start gzip compression");
    }
    std::string out;
    // deflateBound plus a margin leaves room for the whole result, so a single deflate call with
    // Z_FINISH must reach Z_STREAM_END. Anything else is reported as a failure.
    out.resize(deflateBound(&zs, static_cast<uLong>(bytes.size())) + 64);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    zs.avail_in = static_cast<uInt>(bytes.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&zs, Z_FINISH);
    // Shrinks the string to what was written; deflateEnd runs before the check so the state is
    // freed on failure too.
    out.resize(out.size() - zs.avail_out);
    deflateEnd(&zs);
    if (rc != Z_STREAM_END) {
        throw std::runtime_error("gzip compression failed");
    }
    return out;
}

}  // namespace pelnatro
