#pragma once
// Channel names compared the way a person reads them: letter case and accents do not count.

#include <string>
#include <string_view>

namespace pelnatro {

// name (UTF-8) case-folded, its accents and other combining marks removed and its blanks
// trimmed and collapsed (ICU): "Télé  Éclair " and "tele eclair" fold alike. Invalid UTF-8
// bytes fold to U+FFFD.
std::string FoldChannelName(std::string_view name);

}  // namespace pelnatro
