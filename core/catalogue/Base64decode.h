#pragma once
// Base64 decoding of the banner picture (standard alphabet, lenient input).

#include <iosfwd>
#include <string>
#include <string_view>

namespace pelnatro {

// Decodes standard Base64 text read from in until it ends and writes the bytes to out.
// Characters outside the alphabet (padding, line breaks, blanks, anything else) are
// skipped; a last group of n < 4 letters gives n - 1 bytes. Nothing is checked.
void Base64DecodeFile(std::istream& in, std::ostream& out);

// The same decoding of a text held in memory.
std::string Base64Decode(std::string_view text);

}  // namespace pelnatro
