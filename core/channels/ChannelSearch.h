#pragma once
// Finding channels by a part of their name: the names of a list are folded once (letter
// case, compatibility forms and accents set aside), and each typed text is then a plain
// substring scan over the folded names.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pelnatro {

// A display text folded for matching: compatibility forms decomposed ("ﬁ" -> "fi", "Ｔ" ->
// "t"), letter case folded ("ß" -> "ss"), invisible format characters dropped, and the
// nonspacing marks on Latin, Greek, Cyrillic, Arabic and Hebrew letters removed ("é" ->
// "e"). Marks that change a letter of other scripts (Indic vowel signs, kana voicing)
// stay. Ill-formed UTF-8 folds as U+FFFD.
std::string FoldForSearch(std::string_view displayText);

// The folded names of one list, in row order; which rows contain a typed text.
class ChannelSearch {
public:
    // Folds the display form of every stored name ("AT&amp;T" is matched as "AT&T").
    explicit ChannelSearch(const std::vector<std::string>& storedNames);

    // The rows whose folded name contains the folded text, ascending. A text that folds to
    // nothing (empty, or only accents) matches every row.
    std::vector<int> Matches(std::string_view text) const;
    // The number of names folded.
    int RowCount() const { return static_cast<int>(starts_.size()) - 1; }

private:
    // Every folded name followed by a zero byte, which no folded text holds.
    std::string keys_;
    // Where each row's key starts in keys_, and keys_.size() last.
    std::vector<std::uint32_t> starts_;
};

}  // namespace pelnatro
