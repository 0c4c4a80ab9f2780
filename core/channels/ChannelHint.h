#pragma once
// The description hint of a channel row, and the catalogue links the window shows.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace pelnatro {

// Breaks a description into hint lines: " \n" goes before the word that takes the running
// count of characters (words with their trailing blank) past 50, and the count restarts at
// 0 without that word. Characters are UTF-8 code points; the last word is kept whole.
std::string FormatHint(std::string_view description);

// The description of the last record in text whose name element equals name (stored
// form), or "" when there is none. text is a sequence of whole records.
std::string DescriptionOf(std::string_view text, std::string_view name);

// The fields of the first record of a group ("Banner", "HelpLink") of the catalogue text,
// in display form and in the order asked for; "" for each one missing. The group is found
// once, however many fields are asked for.
std::vector<std::string> GroupFields(std::string_view catalogueText, std::string_view group,
                                     std::initializer_list<std::string_view> fields);

}  // namespace pelnatro
