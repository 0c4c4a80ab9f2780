// The banner picture's Base64 decoder: the stream and in-memory forms agree, and the
// decoded size follows from the count of alphabet letters.

#include <cstdint>
#include <sstream>
#include <string>

#include "core/catalogue/Base64decode.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = pelnatro::fuzz::AsText(data, size);
    const std::string decoded = pelnatro::Base64Decode(text);

    std::istringstream in{std::string(text)};
    std::ostringstream out;
    pelnatro::Base64DecodeFile(in, out);
    pelnatro::fuzz::Require(out.str() == decoded, "stream and memory decoding agree");

    std::size_t letters = 0;
    for (unsigned char c : text) {
        letters += (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                   c == '+' || c == '/';
    }
    const std::size_t expected = letters / 4 * 3 + (letters % 4 == 0 ? 0 : letters % 4 - 1);
    pelnatro::fuzz::Require(decoded.size() == expected,
                            "n letters of a last group give n - 1 bytes");
    return 0;
}
