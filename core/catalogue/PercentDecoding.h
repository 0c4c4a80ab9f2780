#pragma once
// The %XX escapes of links and request paths.

#include <string>
#include <string_view>

namespace pelnatro {

// text with each "%" and two hex digits (either case) decoded to its byte; a "%" without
// two hex digits after it stays as it is.
std::string PercentDecoded(std::string_view text);

}  // namespace pelnatro
