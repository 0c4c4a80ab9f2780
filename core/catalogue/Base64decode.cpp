/*
 * Decodes Base64 in one pass. A 256-entry table maps each byte to its 6-bit value or to a skip
 * mark. Decoder packs the values four at a time into three bytes. It carries an incomplete group
 * over between chunks, so streamed and in-memory decoding give the same bytes.
 */
#include "core/catalogue/Base64decode.h"

#include <array>
#include <cstdint>
#include <istream>
#include <ostream>

namespace pelnatro {

namespace {

constexpr std::int8_t kSkip = -1;

// Every byte outside the alphabet, '=' included, maps to kSkip, so padding and whitespace vanish
// unchecked.
constexpr std::array<std::int8_t, 256> MakeTable() {
    std::array<std::int8_t, 256> table{};
    for (auto& v : table) {
        v = kSkip;
    }
    constexpr std::string_view alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::size_t i = 0; i < alphabet.size(); ++i) {
        table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
    }
    return table;
}

constexpr std::array<std::int8_t, 256> kValues = MakeTable();

// Letters of a group not yet complete carry over from one chunk to the next.
class Decoder {
public:
    void Feed(std::string_view chunk, std::string& out) {
        for (char c : chunk) {
            std::int8_t v = kValues[static_cast<unsigned char>(c)];
            if (v == kSkip) {
                continue;
            }
            // Four 6-bit values fill 24 bits. bits_ is reset after each group, so it never holds
            // more than that.
            bits_ = (bits_ << 6) | static_cast<std::uint32_t>(v);
            if (++count_ == 4) {
                out.push_back(static_cast<char>(bits_ >> 16));
                out.push_back(static_cast<char>(bits_ >> 8));
                out.push_back(static_cast<char>(bits_));
                bits_ = 0;
                count_ = 0;
            }
        }
    }

    // Writes what the last, incomplete group gives: n - 1 bytes for n letters.
    void Finish(std::string& out) {
        // A single leftover letter gives only 6 bits, less than one byte, so it is dropped.
        if (count_ < 2) {
            return;
        }
        // Moves the partial group to the top of 24 bits. With 2 letters, 12 bits move up 12 and
        // give one byte; with 3 letters, 18 bits move up 6 and give two.
        std::uint32_t bits = bits_ << (6 * (4 - count_));
        out.push_back(static_cast<char>(bits >> 16));
        if (count_ == 3) {
            out.push_back(static_cast<char>(bits >> 8));
        }
        bits_ = 0;
        count_ = 0;
    }

private:
    std::uint32_t bits_ = 0;
    int count_ = 0;
};

}  // namespace

void Base64DecodeFile(std::istream& in, std::ostream& out) {
    Decoder decoder;
    std::string chunk(64 * 1024, '\0');
    std::string bytes;
    while (in) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        std::streamsize n = in.gcount();
        if (n <= 0) {
            break;
        }
        bytes.clear();
        decoder.Feed(std::string_view(chunk.data(), static_cast<std::size_t>(n)), bytes);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    bytes.clear();
    // Flushes the group left over after the last chunk.
    decoder.Finish(bytes);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Base64Decode(std::string_view text) {
    std::string out;
    // Reserves three bytes per four letters, plus room for a final partial group.
    out.reserve(text.size() / 4 * 3 + 3);
    Decoder decoder;
    decoder.Feed(text, out);
    decoder.Finish(out);
    return out;
}

}  // namespace pelnatro
