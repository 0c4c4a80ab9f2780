// Undoing a body's content coding as it arrives, and telling a whole body from one that
// stopped short: every cut of a compressed body is caught, whatever the pieces' sizes.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "core/net/ContentDecoder.h"
#include "support/PlaylistServer.h"

namespace pelnatro {
namespace {

// Text builds `lines` playlist entries of two lines each; with 3000 entries the body is large
// enough to need more than one output buffer when decoded.
std::string Text(std::size_t lines) {
    std::string text;
    for (std::size_t i = 0; i < lines; ++i) {
        text += "#EXTINF:-1,Channel " + std::to_string(i) + "\nhttp://example.test/" +
                std::to_string(i) + ".m3u8\n";
    }
    return text;
}

// compress produces zlib-wrapped data, which is what the Deflate coding is fed here: a small
// header, the deflate stream and a four-byte Adler-32 check.
std::string Deflate(const std::string& bytes) {
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::string out(size, '\0');
    EXPECT_EQ(
        compress(reinterpret_cast<Bytef*>(out.data()), &size,
                 reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uLong>(bytes.size())),
        Z_OK);
    out.resize(size);
    return out;
}

struct Decoded {
    std::string text;
    bool whole = false;
    std::string error;
};

// Decode feeds the body in pieces of `piece` bytes, and substr shortens the last one. For example,
// 10 bytes in pieces of 4 go in as 0-4, 4-8 and 8-10. A piece of 0 would never advance the loop.
Decoded Decode(ContentCoding coding, const std::string& coded, std::size_t piece) {
    Decoded d;
    ContentDecoder decoder(coding, [&](std::string_view part) { d.text.append(part); });
    try {
        for (std::size_t at = 0; at < coded.size(); at += piece) {
            decoder.Feed(std::string_view(coded).substr(at, piece));
        }
        // Whole is read only after every piece has gone in. When Feed throws, whole stays false
        // and error holds the message.
        d.whole = decoder.Whole();
        // The decoder's own count of emitted bytes must equal what reached the callback.
        EXPECT_EQ(decoder.Decoded(), d.text.size());
    } catch (const ContentCodingError& e) {
        d.error = e.what();
    }
    return d;
}

TEST(ContentDecoder, WholeBodiesDecodeInAnyPieces) {
    const std::string text = Text(3000);  // larger than one output buffer
    const std::string gzip = test::Gzip(text);
    struct Case {
        const char* name;
        ContentCoding coding;
        std::string coded;
        std::string expected;
    } cases[] = {
        {"identity", ContentCoding::Identity, text, text},
        {"gzip", ContentCoding::Gzip, gzip, text},
        {"two gzip members", ContentCoding::Gzip, gzip + test::Gzip("tail\n"), text + "tail\n"},
        {"gzip with padding after it", ContentCoding::Gzip, gzip + std::string(8, '\0'), text},
        {"deflate", ContentCoding::Deflate, Deflate(text), text},
        {"empty gzip member", ContentCoding::Gzip, test::Gzip(""), ""},
    };
    // Each body is tried in pieces of 1, 3, 4096 and its full size, so the small sizes split
    // headers, trailers and member boundaries at every position.
    for (const Case& c : cases) {
        for (std::size_t piece :
             {std::size_t{1}, std::size_t{3}, std::size_t{4096}, c.coded.size()}) {
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
            // max keeps the piece at least 1, since a zero piece would make Decode loop forever.
            const Decoded d = Decode(c.coding, c.coded, std::max<std::size_t>(piece, 1));
            EXPECT_EQ(d.error, "");
            EXPECT_TRUE(d.whole);
            EXPECT_EQ(d.text, c.expected);
        }
    }
}

// A compressed body cut anywhere is never whole: before its trailer, inside it (the
// check and the length are its last eight bytes), even one byte short.
TEST(ContentDecoder, EveryCutOfACompressedBodyIsCaught) {
    const std::string text = Text(40);
    for (ContentCoding coding : {ContentCoding::Gzip, ContentCoding::Deflate}) {
        const std::string coded = coding == ContentCoding::Gzip ? test::Gzip(text) : Deflate(text);
        // Cuts run from 0 to one byte short of the full size, so no body here is ever complete.
        // Cut 0 feeds nothing and must still not count as whole.
        for (std::size_t cut = 0; cut < coded.size(); ++cut) {
            SCOPED_TRACE("cut at " + std::to_string(cut) + " of " + std::to_string(coded.size()));
            const Decoded d = Decode(coding, coded.substr(0, cut), 7);
            EXPECT_FALSE(d.whole);
            // Output produced before the cut may be partial, but it must be a prefix of the real
            // text and never wrong bytes.
            EXPECT_TRUE(text.starts_with(d.text));
        }
    }
}

TEST(ContentDecoder, BrokenDataAndUnaskedCodingsAreRefused) {
    std::string gzip = test::Gzip(Text(40));
    // The gzip trailer is a CRC-32 followed by the length, so index size-6 falls inside the
    // CRC-32.
    gzip[gzip.size() - 6] ^= 0x55;  // the trailer's check no longer matches
    EXPECT_NE(Decode(ContentCoding::Gzip, gzip, 64).error.find("broken"), std::string::npos);
    EXPECT_NE(Decode(ContentCoding::Gzip, "not gzip at all", 64).error.find("broken"),
              std::string::npos);
    // Deflate refuses any bytes after its stream ends, while gzip above accepted zero padding
    // after its last member.
    EXPECT_NE(Decode(ContentCoding::Deflate, Deflate("a") + "more", 64).error.find("after its end"),
              std::string::npos);

    // Names are matched case-insensitively and with surrounding spaces trimmed. Empty means
    // identity, and x-gzip is taken as gzip.
    EXPECT_EQ(ContentCodingNamed(""), ContentCoding::Identity);
    EXPECT_EQ(ContentCodingNamed(" Identity "), ContentCoding::Identity);
    EXPECT_EQ(ContentCodingNamed("GZIP"), ContentCoding::Gzip);
    EXPECT_EQ(ContentCodingNamed("x-gzip"), ContentCoding::Gzip);
    EXPECT_EQ(ContentCodingNamed("deflate"), ContentCoding::Deflate);
    // An unknown coding throws an error with its name in parentheses; ADD_FAILURE runs only if
    // nothing is thrown.
    try {
        ContentCodingNamed("br");
        ADD_FAILURE() << "br accepted";
    } catch (const ContentCodingError& e) {
        EXPECT_NE(std::string(e.what()).find("(br)"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace pelnatro
