/*
 * Converts UTF-8 test texts into UTF-16 bytes. CodePoints decodes the input into code points, and
 * ToUtf16 writes each one as one or two 16-bit units in the chosen byte order, with or without a
 * leading byte-order mark.
 */
#include "support/TextEncodings.h"

#include <cstdint>
#include <stdexcept>

namespace pelnatro::test {

namespace {

// The code points of valid UTF-8.
std::u32string CodePoints(std::string_view utf8) {
    std::u32string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // The lead byte alone decides how many continuation bytes follow; the input is taken to be
        // valid, so continuation bytes are not checked.
        const int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
        char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
        // Rejects a sequence whose last continuation byte would lie past the end.
        if (i + static_cast<std::size_t>(extra) >= utf8.size()) {
            throw std::invalid_argument("truncated UTF-8");
        }
        for (int k = 1; k <= extra; ++k) {
            c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        }
        out += c;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

}  // namespace

std::string ToUtf16(std::string_view utf8, Utf16Form form) {
    const bool big = form == Utf16Form::BigEndianBom || form == Utf16Form::BigEndian;
    std::string out;
    auto put = [&](std::uint16_t unit) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        out += big ? high : low;
        out += big ? low : high;
    };
    if (form == Utf16Form::LittleEndianBom || form == Utf16Form::BigEndianBom) {
        put(0xFEFF);
    }
    for (char32_t c : CodePoints(utf8)) {
        if (c > 0xFFFF) {
            // A surrogate pair: U+1F600 minus 0x10000 is 0xF600, which gives the units 0xD83D and
            // 0xDE00.
            c -= 0x10000;
            put(static_cast<std::uint16_t>(0xD800 + (c >> 10)));
            put(static_cast<std::uint16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            put(static_cast<std::uint16_t>(c));
        }
    }
    return out;
}

}  // namespace pelnatro::test
