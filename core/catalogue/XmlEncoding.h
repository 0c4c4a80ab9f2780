#pragma once
// The encoding of an XML file's bytes, as its byte-order mark, its first characters or its
// declaration state it, and the conversion of those bytes to UTF-8.

#include <string>
#include <string_view>

namespace pelnatro {

// bytes as UTF-8, without a byte-order mark. UTF-16 and UTF-32 in either byte order and
// any 8-bit encoding the declaration names are converted; a declaration that names a wide
// encoding over 8-bit bytes is taken as UTF-8. Characters that cannot be converted become
// U+FFFD. Throws XmlError naming source when the declared encoding is unknown.
std::string XmlTextToUtf8(std::string_view bytes, std::string_view source);

// True when name (any case) stands for UTF-8 or its ASCII subset.
bool IsUtf8EncodingName(std::string_view name);

}  // namespace pelnatro
