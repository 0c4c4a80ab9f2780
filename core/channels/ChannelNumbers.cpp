/*
 * Normalizes channel numbers and orders rows by them. RowNumbers scans the records once, maps each
 * name to the normalized number of its last record, then looks up each row. NumberOrder sorts row
 * positions by those numbers. Because numbers carry no leading zeros, comparing length first and
 * then digits gives numeric order.
 */
#include "core/channels/ChannelNumbers.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>

#include "core/catalogue/CatalogueText.h"
#include "core/catalogue/TextSearch.h"

namespace pelnatro {

std::string ChannelNumberText(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    if (text.empty() ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return "";
    }
    // An all-zero text gives npos, which is clamped to the last digit so "000" keeps one "0";
    // "007" gives first 2 and then "7".
    const std::size_t first = std::min(text.find_first_not_of('0'), text.size() - 1);
    text.remove_prefix(first);
    return text.size() <= kMaxNumberDigits ? std::string(text) : std::string();
}

std::vector<std::string> RowNumbers(std::string_view records,
                                    const std::vector<std::string>& names) {
    const std::string open = "<" + std::string(kChannelNumberField) + ">";
    if (FindBytes(records, open) == std::string_view::npos) {
        return {};
    }
    // The last record of a name speaks for its rows. Copies: the view of a record that a
    // cut made lasts only until the scanner's next step.
    std::unordered_map<std::string, std::string> numberOf;
    RecordScanner scanner(records);
    std::string_view record;
    while (scanner.Next(record)) {
        // Later records overwrite earlier ones, so the last record of a name wins, even when its
        // number is invalid and so "".
        numberOf[std::string(FieldValue(record, "name"))] =
            ChannelNumberText(FieldValue(record, kChannelNumberField));
    }
    std::vector<std::string> numbers(names.size());
    bool any = false;
    for (std::size_t i = 0; i < names.size(); ++i) {
        auto found = numberOf.find(names[i]);
        if (found != numberOf.end()) {
            numbers[i] = found->second;
            // One non-empty number is enough to keep the vector; otherwise the caller gets an
            // empty one.
            any = any || !numbers[i].empty();
        }
    }
    return any ? numbers : std::vector<std::string>();
}

std::vector<std::size_t> NumberOrder(const std::vector<std::string>& numbers) {
    std::vector<std::size_t> order(numbers.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Numbers without leading zeros: a shorter one is smaller, equal lengths compare by
    // their digits.
    std::stable_sort(order.begin(), order.end(), [&numbers](std::size_t a, std::size_t b) {
        const std::string& x = numbers[a];
        const std::string& y = numbers[b];
        if (x.empty() || y.empty()) {
            // Numbered rows come before unnumbered ones; two unnumbered rows compare equal, so the
            // stable sort keeps their order.
            return !x.empty() && y.empty();
        }
        // "9" comes before "10" by length; at equal length "12" comes before "21" by bytes.
        return x.size() != y.size() ? x.size() < y.size() : x < y;
    });
    return order;
}

}  // namespace pelnatro
