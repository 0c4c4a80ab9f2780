#include "core/channels/ChannelHint.h"

#include <algorithm>
#include <cstring>

#include "core/catalogue/CatalogueText.h"
#include "core/catalogue/DisplayText.h"

namespace pelnatro {

namespace {

constexpr std::size_t kHintLineLength = 50;

std::size_t CodePoints(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// Position of the last needle in text, or npos. Forward memmem over the whole text is far
// quicker than a backward search that compares at every position.
std::size_t LastOccurrence(std::string_view text, std::string_view needle) {
    std::size_t last = std::string_view::npos;
    std::size_t from = 0;
    while (from + needle.size() <= text.size()) {
        const void* hit =
            memmem(text.data() + from, text.size() - from, needle.data(), needle.size());
        if (hit == nullptr) {
            break;
        }
        last = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
        from = last + 1;
    }
    return last;
}

}  // namespace

std::string FormatHint(std::string_view description) {
    std::string result;
    std::size_t count = 0;
    for (std::size_t blank = description.find(' '); blank != std::string_view::npos;
         blank = description.find(' ')) {
        const std::string_view word = description.substr(0, blank + 1);
        count += CodePoints(word);
        if (count > kHintLineLength) {
            result += " \n";
            count = 0;
        }
        result += word;
        description.remove_prefix(word.size());
    }
    result += description;
    return result;
}

std::string DescriptionOf(std::string_view text, std::string_view name) {
    const std::string element = "<name>" + std::string(name) + "</name>";
    // The last record holding the element wins: find the last hit and take the record
    // around the hit.
    const std::size_t hit = LastOccurrence(text, element);
    if (hit == std::string_view::npos) {
        return {};
    }
    const std::size_t start = text.rfind("<Record>", hit);
    const std::size_t end =
        start == std::string_view::npos ? std::string_view::npos : text.find("</Record>", start);
    if (end != std::string_view::npos && hit < end) {
        return std::string(FieldValue(text.substr(start, end + 9 - start), "description"));
    }
    // Not a plain sequence of records: walk them as the scanner does.
    std::string description;
    std::string_view record;
    RecordScanner scanner(text);
    while (scanner.Next(record)) {
        if (record.find(element) != std::string_view::npos) {
            description.assign(FieldValue(record, "description"));
        }
    }
    return description;
}

std::vector<std::string> GroupFields(std::string_view catalogueText, std::string_view group,
                                     std::initializer_list<std::string_view> fields) {
    const SectionResult section = SectionText(catalogueText, group);
    RecordScanner scanner(section.text);
    std::string_view record;
    const bool found = scanner.Next(record);
    std::vector<std::string> values;
    for (std::string_view field : fields) {
        values.push_back(found ? DisplayForm(FieldValue(record, field)) : std::string());
    }
    return values;
}

}  // namespace pelnatro
