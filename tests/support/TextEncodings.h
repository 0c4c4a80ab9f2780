#pragma once
// Texts re-encoded for files written in other encodings than UTF-8.

#include <string>
#include <string_view>

namespace pelnatro::test {

// The byte orders and marks a UTF-16 file can be written with.
enum class Utf16Form { LittleEndianBom, BigEndianBom, LittleEndian, BigEndian };

// utf8 (valid UTF-8) as UTF-16 bytes in form; characters above U+FFFF become pairs.
std::string ToUtf16(std::string_view utf8, Utf16Form form);

}  // namespace pelnatro::test
