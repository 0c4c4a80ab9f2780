#pragma once
// Channel numbers: what a playlist's tvg-chno gives a channel, kept in its record's "chno"
// field. The list shows them before the names, can be ordered by them, and typed digits
// go to the channel of that number.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pelnatro {

// The record field that holds a channel's number.
inline constexpr std::string_view kChannelNumberField = "chno";
// The most digits a channel number has.
inline constexpr std::size_t kMaxNumberDigits = 9;

// text as a channel number: its digits without leading zeros ("007" gives "7", "0" stays
// "0") when it is 1 to kMaxNumberDigits digits between blanks, else "" ("5.1", "12a", "-3").
std::string ChannelNumberText(std::string_view text);

// The number of each row (names in stored form): that of the last record of records (in
// stored form) bearing the row's name, "" when it has none. Empty when no row has a number.
std::vector<std::string> RowNumbers(std::string_view records,
                                    const std::vector<std::string>& names);

// The rows ordered by their numbers (as RowNumbers gives them): the positions of the rows
// with a number from the lowest number up, then those without one; rows of equal number,
// and the rows without one, keep their order.
std::vector<std::size_t> NumberOrder(const std::vector<std::string>& numbers);

}  // namespace pelnatro
