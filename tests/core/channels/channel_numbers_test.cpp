// Channel numbers: what the list takes for a number, which row gets which, and the order by
// number checked against a plain sort of the numbers' values.

#include "core/channels/ChannelNumbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace pelnatro {
namespace {

using Strings = std::vector<std::string>;

std::string Record(const std::string& name, const std::string& number) {
    std::string record = "<Record><ID>x</ID><name>" + name + "</name>";
    if (!number.empty()) {
        record += "<chno>" + number + "</chno>";
    }
    return record + "<link>http://h/</link></Record>";
}

TEST(ChannelNumbersTest, ANumberIsDigitsAlone) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"12", "12"},
        {" 7\t", "7"},
        {"007", "7"},
        {"0", "0"},
        {"000", "0"},
        {"123456789", "123456789"},
        {"0000000001", "1"},
        {"1234567890", ""},
        {"5.1", ""},
        {"12a", ""},
        {"-3", ""},
        {"+3", ""},
        {"", ""},
        {"1 2", ""},
        {"\xD9\xA3", ""},
    };
    for (const auto& [text, number] : cases) {
        EXPECT_EQ(ChannelNumberText(text), number) << '"' << text << '"';
    }
}

TEST(ChannelNumbersTest, EachRowTakesTheNumberOfTheLastRecordOfItsName) {
    const std::string records = Record("A", "3") + Record("B", "") + Record("A", "010") +
                                Record("C", "x1") + Record("D &amp; E", "4");
    EXPECT_EQ(RowNumbers(records, {"A", "B", "C", "D &amp; E", "Missing", "A"}),
              (Strings{"10", "", "", "4", "", "10"}));
    // A list where no row has a number has no numbers to show.
    EXPECT_TRUE(RowNumbers(records, {"B", "C"}).empty());
    EXPECT_TRUE(RowNumbers(Record("A", "") + Record("B", ""), {"A", "B"}).empty());
}

// The order by number as a plain sort states it: rows with a number by its value, then
// those without, each by their place in the list.
std::vector<std::size_t> ReferenceOrder(const Strings& numbers) {
    std::vector<std::tuple<bool, std::uint64_t, std::size_t>> keys;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const bool none = numbers[i].empty();
        keys.emplace_back(none, none ? 0 : std::stoull(numbers[i]), i);
    }
    std::sort(keys.begin(), keys.end());
    std::vector<std::size_t> order;
    for (const auto& key : keys) {
        order.push_back(std::get<2>(key));
    }
    return order;
}

TEST(ChannelNumbersTest, TheOrderByNumberMatchesAPlainSortOfTheValues) {
    EXPECT_EQ(NumberOrder({"10", "", "9", "2", "", "9", "100"}),
              (std::vector<std::size_t>{3, 2, 5, 0, 6, 1, 4}));
    EXPECT_TRUE(NumberOrder({}).empty());

    std::mt19937 random(23);
    for (int round = 0; round < 200; ++round) {
        // Few distinct values, so that equal numbers meet; some rows without one.
        std::uniform_int_distribution<int> size(0, 60);
        std::uniform_int_distribution<std::uint64_t> value(0, round % 2 == 0 ? 30 : 999999999);
        Strings numbers(static_cast<std::size_t>(size(random)));
        for (std::string& number : numbers) {
            if (random() % 4 != 0) {
                number = ChannelNumberText(std::string(random() % 3, '0') +
                                           std::to_string(value(random)));
            }
        }
        ASSERT_EQ(NumberOrder(numbers), ReferenceOrder(numbers)) << "round " << round;
    }
}

}  // namespace
}  // namespace pelnatro
