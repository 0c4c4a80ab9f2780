// The tag scanning operations over arbitrary text: each classic operation keeps its
// promises, and the one-pass scanners give exactly what the loops over a copy give.
// Dictionary: fuzz/catalogue.dict

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/catalogue/CatalogueText.h"
#include "fuzz/FuzzSupport.h"
#include "support/NaiveScan.h"

namespace {

using pelnatro::fuzz::Require;

// The ID list loop: find the start tag, take the value, cut the element, repeat.
std::vector<std::string> FieldValueLoop(std::string copy, const std::string& name) {
    using pelnatro::test::FindFrom;
    using pelnatro::test::Len;
    const std::string open = "<" + name + ">";
    const std::string close = "</" + name + ">";
    std::vector<std::string> out;
    // FindText's result is a one-based position where 0 means not found, so a zero ends the loop.
    while (auto s = static_cast<std::int64_t>(pelnatro::FindText(copy, open))) {
        std::int64_t e = FindFrom(copy, close, s + Len(open));
        // With no end tag, the value counts as empty and everything from the start tag on is cut.
        // No earlier start tag is left, so the next search ends the loop.
        if (e == 0) {
            out.emplace_back();
            pelnatro::CutText(copy, s, Len(copy));
        } else {
            // Example: in "<ID>7</ID>" s is 1 and e is 6, so one byte is copied from position 5
            // and the cut removes 6 - 1 + 5 = 10 bytes, the whole element.
            out.push_back(pelnatro::CopyText(copy, s + Len(open), e - s - Len(open)));
            pelnatro::CutText(copy, s, e - s + Len(close));
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    // The ranges include negative values so that invalid positions and counts reach CopyText,
    // CutText and InsertText.
    const auto index = input.ConsumeIntegralInRange<std::int64_t>(-4, 4100);
    const auto count = input.ConsumeIntegralInRange<std::int64_t>(-4, 4100);
    const std::string name = input.ConsumeRandomLengthString(16);
    const std::string value = input.ConsumeRandomLengthString(32);
    const std::string text = input.ConsumeRemainingBytesAsString();

    const std::size_t found = pelnatro::FindText(text, value);
    // A nonzero result is one-based, so the needle must start at index found - 1.
    Require(found == 0 || text.compare(found - 1, value.size(), value) == 0,
            "FindText points at its needle");
    const std::string copied = pelnatro::CopyText(text, index, count);
    Require(copied.size() <= text.size(), "CopyText stays inside the text");
    std::string cut = text;
    pelnatro::CutText(cut, index, count);
    Require(cut.size() <= text.size(), "CutText only removes");
    std::string grown = text;
    // The check below requires InsertText to add the whole piece for any index, negative or past
    // the end.
    pelnatro::InsertText(grown, value, index);
    Require(grown.size() == text.size() + value.size(), "InsertText adds the piece");

    const pelnatro::SectionResult section = pelnatro::SectionText(text, name);
    Require(section.position <= text.size(), "SectionText points into the text");
    Require(pelnatro::FieldValue(text, name).size() <= text.size(), "FieldValue is a piece");
    (void)pelnatro::HasValue(text, name, value);

    // The scanners against the loops they replace.
    std::vector<std::string> scanned;
    pelnatro::RecordScanner records(text);
    for (std::string_view record; records.Next(record);) {
        scanned.emplace_back(record);
    }
    std::string_view none;
    // A further Next after the end must still report false and leave the scanner finished.
    Require(!records.Next(none), "a finished record scanner stays finished");
    Require(scanned == pelnatro::test::NaiveRecords(text), "RecordScanner matches TakeRecord");

    std::vector<std::string> taken;
    // Each TakeRecord removes its record from the copy; position 0 means no record is left.
    for (std::string copy = text;;) {
        pelnatro::TakenRecord record = pelnatro::TakeRecord(copy);
        if (record.position == 0) {
            break;
        }
        taken.push_back(std::move(record.record));
    }
    Require(taken == scanned, "repeated TakeRecord matches the scanner");

    // ID is always checked, as well as the input's own field name, which may be empty or any
    // bytes.
    for (const std::string& field : {std::string("ID"), name}) {
        std::vector<std::string> values;
        pelnatro::FieldValueScanner scanner(text, field);
        for (std::string_view v; scanner.Next(v);) {
            values.emplace_back(v);
        }
        Require(!scanner.Next(none), "a finished value scanner stays finished");
        // FieldValueLoop takes the text by value, so each field is searched in the whole text.
        Require(values == FieldValueLoop(text, field), "FieldValueScanner matches the loop");
    }
    return 0;
}
