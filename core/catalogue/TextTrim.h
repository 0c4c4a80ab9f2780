#pragma once
// Blanks around a text, as the readers of playlists, headers and names trim them.

#include <string_view>

namespace pelnatro {

// text without the spaces and tabs at either end.
inline std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

// A header line's value: without the spaces and tabs before it and the blanks and line end
// (CR, LF) after it.
inline std::string_view TrimHeaderValue(std::string_view text) {
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) {
        text.remove_suffix(1);
    }
    return TrimBlanks(text);
}

}  // namespace pelnatro
