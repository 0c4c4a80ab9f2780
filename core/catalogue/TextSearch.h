#pragma once
// Byte-exact substring search, quicker than a first-byte scan on texts made of tags, where
// the first byte of a tag ("<") is everywhere.

#include <cstddef>
#include <string_view>

namespace pelnatro {

// Position (0-based) of the first needle in text at or after from; npos when there is none.
// Same results as text.find(needle, from).
std::size_t FindBytes(std::string_view text, std::string_view needle, std::size_t from = 0);

// Whether needle stands anywhere in text (an empty needle does). It looks from the end
// backwards: a record's tested fields (type, status, country, language) stand at its end.
bool ContainsBytes(std::string_view text, std::string_view needle);

}  // namespace pelnatro
