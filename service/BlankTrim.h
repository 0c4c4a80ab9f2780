#pragma once
// Blanks around a piece of a header or a playlist line.

#include <string_view>

namespace pelnatro::service {

// s without the blanks (spaces and tabs unless told) at its start and its end.
inline std::string_view TrimBlanks(std::string_view s, std::string_view blanks = " \t") {
    while (!s.empty() && blanks.find(s.front()) != std::string_view::npos) {
        s.remove_prefix(1);
    }
    while (!s.empty() && blanks.find(s.back()) != std::string_view::npos) {
        s.remove_suffix(1);
    }
    return s;
}

}  // namespace pelnatro::service
