#pragma once
// The catalogue's loops as its format describes them, for the tests to hold the real
// scanners against: pieces cut out of a private copy, every tag searched from the start.
// Quadratic, and plain on purpose. Positions are 1-based, as the text functions count.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pelnatro::test {

// The length of s as a position count.
std::int64_t Len(std::string_view s);

// The position of needle in text at or after position from (within the text or just past
// it), 0 when absent.
std::int64_t FindFrom(std::string_view text, std::string_view needle, std::int64_t from);

// CutText, with the tail moved down in pieces no longer than the cut so that no piece
// overlaps its target: the sanitizers' memmove is a byte loop, their memcpy is not.
void CutPiecewise(std::string& text, std::int64_t index, std::int64_t count);

// Every record of text: the first record taken out of a copy until none is left; the end
// tag is looked for after the start tag, and an unclosed record takes the rest.
std::vector<std::string> NaiveRecords(std::string_view text);

}  // namespace pelnatro::test
