/*
 * Suggests names near a typed one. Each text is case-folded into code points, and a name is kept
 * when its edit distance is small or it contains the typed text. The kept names are ranked by
 * distance. DidYouMean only formats what ClosestNames returns.
 */
#include "cli/NameSuggestions.h"

#include <unicode/unistr.h>

#include <algorithm>
#include <numeric>
#include <utility>

namespace pelnatro::cli {

namespace {

// Full case folding makes texts that differ only in case compare equal. moveIndex32 steps over
// surrogate pairs, so each element is one code point and distances count characters rather than
// UTF-16 units or bytes.
std::vector<UChar32> FoldedCharacters(std::string_view text) {
    icu::UnicodeString folded = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    folded.foldCase();
    std::vector<UChar32> characters;
    for (int32_t i = 0; i < folded.length(); i = folded.moveIndex32(i, 1)) {
        characters.push_back(folded.char32At(i));
    }
    return characters;
}

std::size_t EditDistance(const std::vector<UChar32>& a, const std::vector<UChar32>& b) {
    // One row of the classic table at a time.
    std::vector<std::size_t> row(b.size() + 1);
    // The first row holds the distances from the empty prefix of a: 0, 1, ..., b.size().
    std::iota(row.begin(), row.end(), std::size_t{0});
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // diagonal keeps the previous row's value at j - 1, the cost of a match or replacement.
        // above is saved before row[j] is overwritten, so it becomes the next diagonal.
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            std::size_t above = row[j];
            row[j] =
                std::min({above + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

}  // namespace

std::vector<std::string> ClosestNames(std::string_view typed, const std::vector<std::string>& names,
                                      std::size_t max) {
    const std::vector<UChar32> wanted = FoldedCharacters(typed);
    std::vector<std::pair<std::size_t, std::string>> close;
    for (const std::string& name : names) {
        const std::vector<UChar32> candidate = FoldedCharacters(name);
        const std::size_t distance = EditDistance(wanted, candidate);
        const bool holdsTyped =
            !wanted.empty() && std::search(candidate.begin(), candidate.end(), wanted.begin(),
                                           wanted.end()) != candidate.end();
        const bool seen = std::any_of(close.begin(), close.end(),
                                      [&name](const auto& entry) { return entry.second == name; });
        // Example: "sprot" against "sport" needs 2 replacements, and 3 * 2 = 6 exceeds 5, so it is
        // kept only if it contains the typed text. An empty typed text matches only empty names.
        // Duplicates are found by raw name.
        if (!seen && (holdsTyped || 3 * distance <= std::max(wanted.size(), candidate.size()))) {
            close.emplace_back(distance, name);
        }
    }
    // The sort is stable, so names at equal distance keep their given order.
    std::stable_sort(close.begin(), close.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<std::string> result;
    for (std::size_t i = 0; i < close.size() && i < max; ++i) {
        result.push_back(close[i].second);
    }
    return result;
}

std::string DidYouMean(std::string_view typed, const std::vector<std::string>& names) {
    std::vector<std::string> close = ClosestNames(typed, names);
    if (close.empty()) {
        return "";
    }
    std::string hint = "; did you mean ";
    for (std::size_t i = 0; i < close.size(); ++i) {
        if (i > 0) {
            // "or" goes before the last name only: three names give "A", "B" or "C".
            hint += i + 1 == close.size() ? " or " : ", ";
        }
        hint += "\"" + close[i] + "\"";
    }
    return hint + "?";
}

}  // namespace pelnatro::cli
