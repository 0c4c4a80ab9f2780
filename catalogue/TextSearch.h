#pragma once
// Byte-exact substring search, quicker than a first-byte scan on texts made of tags, where
// the first byte of a tag ("<") is everywhere.

#include <cstddef>
#include <string_view>

namespace pelnatro {

// Position (0-based) of the first needle in text at or after from; npos when there is none.
// Same results as text.find(needle, from).
std::size_t FindBytes(std::string_view text, std::string_view needle, std::size_t from = 0);

}  // namespace pelnatro
