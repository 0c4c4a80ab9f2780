// Collated order against a plain sort by each name's collation key, for lists short enough
// for one core and long enough for two.

#include "core/channels/CollatedNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/catalogue/DisplayText.h"

namespace pelnatro {
namespace {

// Names with case and accent differences, references, repeats and bytes that are not UTF-8.
std::vector<std::string> RandomNames(std::size_t count, unsigned seed) {
    const std::vector<std::string> parts = {
        "a",  "A",        "\xC3\xA9",     "e",    "E",    "Z", "&amp;", " ", "1", "10",
        "TV", "\xD0\x96", "\xE3\x83\x86", "\xFF", "&lt;", "-", "ß",     ""};
    std::mt19937 random(seed);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < count; ++i) {
        if (!names.empty() && random() % 4 == 0) {
            names.push_back(names[random() % names.size()]);
            continue;
        }
        std::string name;
        for (std::size_t n = random() % 6; n > 0; --n) {
            name += parts[random() % parts.size()];
        }
        names.push_back(name);
    }
    return names;
}

std::vector<std::string> ReferenceOrder(const std::vector<std::string>& names,
                                        const LocaleCollator& collator) {
    std::vector<std::pair<std::string, std::string>> keyed;
    for (const std::string& name : names) {
        keyed.emplace_back(collator.SortKey(DisplayForm(name)), name);
    }
    std::sort(keyed.begin(), keyed.end());
    std::vector<std::string> sorted;
    for (auto& [key, name] : keyed) {
        sorted.push_back(std::move(name));
    }
    return sorted;
}

TEST(CollatedNamesTest, OrdersAsAPlainSortByKeyThenBytes) {
    const LocaleCollator collator("de_DE.UTF-8");
    // Lengths either side of the point where two cores take over, an empty list and one.
    for (std::size_t count : {0u, 1u, 7u, 1000u, 16383u, 16384u, 40001u}) {
        SCOPED_TRACE(count);
        const std::vector<std::string> names = RandomNames(count, static_cast<unsigned>(count));
        const std::vector<std::string_view> views(names.begin(), names.end());
        const CollatedNames order(views, collator);
        ASSERT_EQ(order.size(), names.size());
        const std::vector<std::string> expected = ReferenceOrder(names, collator);
        std::vector<bool> seen(names.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            ASSERT_EQ(order.Name(i), expected[i]) << i;
            const std::size_t at = order.Position(i);
            ASSERT_LT(at, names.size());
            ASSERT_FALSE(seen[at]) << "position " << at << " twice";
            seen[at] = true;
            ASSERT_EQ(names[at], order.Name(i));
        }
    }
}

// The sort keys order as the collator compares, also for texts too long for the key's first
// buffer (three-byte characters, keys longer than three bytes for each).
TEST(CollatedNamesTest, SortKeysOrderAsTheCollatorComparesLongTextsToo) {
    const LocaleCollator collator("ja_JP.UTF-8");
    std::mt19937 random(3);
    const std::vector<std::string> pieces = {
        "\xE3\x83\x86", "\xE3\x83\xAC", "\xE3\x83\x93", "a", "A", "\xC3\xA9", "\xE6\xBC\xA2", " "};
    std::vector<std::string> texts;
    for (std::size_t length : {1u, 90u, 100u, 300u, 1000u}) {
        for (int n = 0; n < 6; ++n) {
            std::string text;
            for (std::size_t i = 0; i < length; ++i) {
                text += pieces[random() % pieces.size()];
            }
            texts.push_back(text);
            texts.push_back(text + "a");  // differs only at its very end
        }
    }
    auto sign = [](int v) { return (v > 0) - (v < 0); };
    for (const std::string& a : texts) {
        for (const std::string& b : texts) {
            ASSERT_EQ(sign(collator.SortKey(a).compare(collator.SortKey(b))),
                      sign(collator.Compare(a, b)))
                << a.size() << " / " << b.size();
        }
    }
}

TEST(CollatedNamesTest, NamesOutliveTheTextsTheyWereMadeFrom) {
    const LocaleCollator collator("en_US.UTF-8");
    std::vector<std::string> names = RandomNames(20000, 5);
    const std::vector<std::string> expected = ReferenceOrder(names, collator);
    const CollatedNames order(std::vector<std::string_view>(names.begin(), names.end()), collator);
    names.assign(names.size(), std::string(40, '#'));
    for (std::size_t i = 0; i < order.size(); ++i) {
        ASSERT_EQ(order.Name(i), expected[i]);
    }
}

}  // namespace
}  // namespace pelnatro
