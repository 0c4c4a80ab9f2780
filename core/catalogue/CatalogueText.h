#pragma once
// Tag scanning over the catalogue text, the favourites text and the listed records text.
// Positions are 1-based; 0 means "not found". Texts are byte strings compared exactly.
//
// The classic operations below cut pieces out of copies. The scanners at the end give the
// same pieces in the same order while walking the text once with a cursor; the channel
// browser uses those.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pelnatro {

// Position of the first occurrence of needle in text; 0 when absent or needle is empty.
std::size_t FindText(std::string_view text, std::string_view needle);
// count bytes from index; index < 1 counts as 1; count < 1 or index past the end gives "".
std::string CopyText(std::string_view text, std::int64_t index, std::int64_t count);
// Removes count bytes at index; index < 1 or past the end changes nothing.
void CutText(std::string& text, std::int64_t index, std::int64_t count);
// Inserts piece before position index (1 = at the front; past the end = at the end).
void InsertText(std::string& text, std::string_view piece, std::int64_t index);

// A section: "<name>" up to (not including) the first "</name>" after it.
struct SectionResult {
    std::string_view text;  // empty when absent
    std::size_t position;   // 1-based position of "<name>", 0 when absent
};
// The section called name in source (views into source).
SectionResult SectionText(std::string_view source, std::string_view name);

// A record taken out of a text.
struct TakenRecord {
    std::string record;    // "<Record>" ... "</Record>", or "" when none is left
    std::size_t position;  // 1-based position where it stood, 0 when none is left
};
// Takes the first whole record out of text. The end tag is searched after the start tag;
// an unclosed "<Record>" takes the rest of the text.
TakenRecord TakeRecord(std::string& text);

// The text between the first "<name>" in record and the first "</name>" after it;
// "" when the field is absent or empty.
std::string_view FieldValue(std::string_view record, std::string_view name);

// True when record holds the closed form "<name>" + value + "</name>".
bool HasValue(std::string_view record, std::string_view name, std::string_view value);

namespace detail {

// The text that earlier cuts left before a scanner's cursor, kept as pieces of the scanned
// text rather than copies. The scanner reads at most the last keep bytes, and cuts back only
// to a start byte among them; so once the last keep bytes hold no start byte, nothing before
// them is ever read or uncovered again, and those pieces are let go.
class CutGaps {
public:
    CutGaps(std::size_t keep, char start) : keep_(keep), start_(start) {}
    void Append(std::string_view piece);
    std::size_t size() const { return size_; }
    // The bytes from position from to the end (from within the last keep bytes).
    std::string From(std::size_t from) const;
    // True when byte c is among the last n bytes (n at most keep).
    bool TailHas(char c, std::size_t n) const;
    void Truncate(std::size_t size);

private:
    std::size_t keep_;
    char start_;
    std::vector<std::string_view> pieces_;
    std::size_t size_ = 0;
};

}  // namespace detail

// Walks the records of a text exactly as repeated TakeRecord on a private copy would,
// in one pass. Record views stay valid while the text lives, except for the rare record
// that only exists because an earlier cut joined two pieces: that one is held inside the
// scanner until the next call.
class RecordScanner {
public:
    explicit RecordScanner(std::string_view text);
    // The next record, or false when no "<Record>" is left.
    bool Next(std::string_view& record);

private:
    std::string_view rest_;
    detail::CutGaps gaps_;  // what earlier cuts left before the cursor
    std::string joined_;    // storage for a record that spans a join
};

// Walks the values of field name in a text exactly as the ID list loop (find the start tag,
// take the value, cut the element, repeat) would, in one pass. Repeats are included. Values
// are views into the text.
class FieldValueScanner {
public:
    FieldValueScanner(std::string_view text, std::string_view name);
    // The next value, or false when no start tag is left.
    bool Next(std::string_view& value);

private:
    std::string open_;
    std::string close_;
    std::string_view rest_;
    detail::CutGaps gaps_;
};

}  // namespace pelnatro
