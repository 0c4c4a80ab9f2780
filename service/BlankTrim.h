#pragma once
// Blanks around a piece of a header or a playlist line.

#include <string_view>

namespace pelnatro::service {

// s without the spaces and tabs at its start and its end.
inline std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) {
        s.remove_suffix(1);
    }
    return s;
}

}  // namespace pelnatro::service
