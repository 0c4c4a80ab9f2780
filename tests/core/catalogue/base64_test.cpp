/*
 * Checks that Base64Decode on a string and Base64DecodeFile on a stream give the same bytes. The
 * inputs are known texts, random bytes encoded with and without padding and CR LF line breaks, and
 * a text long enough for the stream form to read it in several chunks. A local encoder makes the
 * inputs, so each decode is checked against the bytes it came from.
 */
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>

#include "core/catalogue/Base64decode.h"

namespace pelnatro {
namespace {

// A plain encoder to produce test input; wrap inserts CR LF every so many letters.
std::string Encode(const std::string& bytes, bool padding, std::size_t wrap = 0) {
    static const char* kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string letters;
    // Each group of up to three bytes is packed into 24 bits and gives n + 1 letters; e.g. the
    // single byte M (0x4D) gives v = 0x4D0000, the letters T and Q, then == only when padding is
    // asked for.
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        if (n > 1) {
            v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        }
        if (n > 2) {
            v |= static_cast<unsigned char>(bytes[i + 2]);
        }
        for (std::size_t k = 0; k < 4; ++k) {
            if (k <= n) {
                letters += kAlphabet[(v >> (18 - 6 * k)) & 63];
            } else if (padding) {
                letters += '=';
            }
        }
    }
    if (wrap == 0) {
        return letters;
    }
    std::string wrapped;
    // Every line, the last one too, ends in CR LF.
    for (std::size_t i = 0; i < letters.size(); i += wrap) {
        wrapped += letters.substr(i, wrap) + "\r\n";
    }
    return wrapped;
}

std::string RandomBytes(std::size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string bytes(n, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(gen() & 0xFF);
    }
    return bytes;
}

std::string DecodeStream(const std::string& text) {
    std::istringstream in(text);
    std::ostringstream out;
    Base64DecodeFile(in, out);
    return out.str();
}

// The cases show the decoder skipping blanks, CR LF, an inner = and bytes outside the alphabet,
// and dropping a last lone letter, which holds fewer than eight bits.
TEST(Base64, KnownTexts) {
    struct Case {
        const char* text;
        std::string bytes;
    } cases[] = {
        {"TWFu", "Man"},
        {"TWE=", "Ma"},
        {"TWE", "Ma"},
        {"TQ==", "M"},
        {"TQ", "M"},
        {"T", ""},
        {"", ""},
        {"TW\r\nFu", "Man"},
        {" T W F u ", "Man"},
        {"TW=Fu", "Man"},
        {"//8=", "\xFF\xFF"},
        {"+/+/", "\xFB\xFF\xBF"},
        {"TWFu\x01\xFF", "Man"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Base64Decode(c.text), c.bytes) << c.text;
        EXPECT_EQ(DecodeStream(c.text), c.bytes) << c.text;
    }
}

// A picture sent without padding, or broken into lines, gives the same bytes; every
// length modulo 3 is covered.
TEST(Base64, PaddingAndLineBreaksDoNotChangeThePicture) {
    for (std::size_t n : {0u, 1u, 2u, 3u, 4u, 5u, 1000u, 1001u, 1002u}) {
        std::string bytes = RandomBytes(n, static_cast<unsigned>(n));
        for (std::string text : {Encode(bytes, true), Encode(bytes, false), Encode(bytes, true, 76),
                                 Encode(bytes, false, 64)}) {
            EXPECT_EQ(Base64Decode(text), bytes) << "length " << n;
            EXPECT_EQ(DecodeStream(text), bytes) << "length " << n;
        }
    }
}

// The stream form reads in chunks; groups spanning a chunk's end still decode.
TEST(Base64, StreamLongerThanOneChunk) {
    std::string bytes = RandomBytes(300001, 7);
    std::string text = Encode(bytes, false, 76);
    // Makes sure the text is longer than three times 64 KiB.
    ASSERT_GT(text.size(), 3u * 64 * 1024);
    EXPECT_EQ(DecodeStream(text), bytes);
}

}  // namespace
}  // namespace pelnatro
