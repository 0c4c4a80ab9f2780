/*
 * Splits catalogue text into its <Record> pieces using the 1-based positions of FindText and
 * CopyText: each record found is copied, then cut from a working copy, and the search starts over.
 */
#include "support/NaiveScan.h"

#include <algorithm>
#include <cstring>

#include "core/catalogue/CatalogueText.h"

namespace pelnatro::test {

std::int64_t Len(std::string_view s) {
    return static_cast<std::int64_t>(s.size());
}

std::int64_t FindFrom(std::string_view text, std::string_view needle, std::int64_t from) {
    std::size_t at = FindText(text.substr(static_cast<std::size_t>(from - 1)), needle);
    // E.g. from 5 and a match at 2 in the rest gives 6; 0 stays 0.
    return at == 0 ? 0 : from + static_cast<std::int64_t>(at) - 1;
}

void CutPiecewise(std::string& text, std::int64_t index, std::int64_t count) {
    auto at = static_cast<std::size_t>(index - 1);
    auto gap = static_cast<std::size_t>(std::min(count, Len(text) - index + 1));
    if (gap == 0) {
        return;
    }
    // Moves the tail down gap bytes at a time, so no copy overlaps.
    for (std::size_t from = at + gap; from < text.size(); from += gap) {
        std::memcpy(text.data() + from - gap, text.data() + from,
                    std::min(gap, text.size() - from));
    }
    text.resize(text.size() - gap);
}

std::vector<std::string> NaiveRecords(std::string_view text) {
    std::string copy(text);
    std::vector<std::string> records;
    while (auto s = static_cast<std::int64_t>(FindText(copy, "<Record>"))) {
        std::int64_t e = FindFrom(copy, "</Record>", s + 8);
        // 9 is the length of </Record>; an unclosed record takes the rest.
        std::int64_t count = e == 0 ? Len(copy) - s + 1 : e - s + 9;
        records.push_back(CopyText(copy, s, count));
        CutPiecewise(copy, s, count);
    }
    return records;
}

}  // namespace pelnatro::test
