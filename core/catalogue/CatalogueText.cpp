#include "core/catalogue/CatalogueText.h"

#include <algorithm>

#include "core/catalogue/TextSearch.h"

namespace pelnatro {

namespace {

constexpr std::string_view kRecordOpen = "<Record>";
constexpr std::string_view kRecordClose = "</Record>";

std::string OpenTag(std::string_view name) {
    std::string tag;
    tag.reserve(name.size() + 2);
    tag.append("<").append(name).append(">");
    return tag;
}

std::string CloseTag(std::string_view name) {
    std::string tag;
    tag.reserve(name.size() + 3);
    tag.append("</").append(name).append(">");
    return tag;
}

// Where the first tag of a cut text gaps + rest stands, given that gaps holds no whole tag.
struct TagHit {
    bool found = false;
    bool inGaps = false;    // the tag starts in gaps and ends in rest
    std::size_t at = 0;     // in gaps when inGaps, else in rest
    std::size_t after = 0;  // offset in rest just past the tag
};

// Only a tag that starts in the last tag.size() - 1 bytes of gaps can reach across the join;
// everything else is a plain search of rest.
TagHit FindAcrossJoin(const detail::CutGaps& gaps, std::string_view rest, std::string_view tag) {
    TagHit hit;
    std::size_t tail = std::min(gaps.size(), tag.size() - 1);
    // A tag reaching across the join starts with its first byte in the tail of gaps.
    if (tail > 0 && !rest.empty() && gaps.TailHas(tag.front(), tail)) {
        std::string window = gaps.From(gaps.size() - tail);
        window.append(rest.substr(0, tag.size() - 1));
        std::size_t i = FindBytes(window, tag);
        if (i != std::string::npos) {
            hit.found = true;
            hit.inGaps = true;
            hit.at = gaps.size() - tail + i;
            hit.after = tag.size() - (tail - i);
            return hit;
        }
    }
    std::size_t s = FindBytes(rest, tag);
    if (s != std::string_view::npos) {
        hit.found = true;
        hit.at = s;
        hit.after = s + tag.size();
    }
    return hit;
}

}  // namespace

std::size_t FindText(std::string_view text, std::string_view needle) {
    if (needle.empty()) {
        return 0;
    }
    std::size_t at = FindBytes(text, needle);
    return at == std::string_view::npos ? 0 : at + 1;
}

std::string CopyText(std::string_view text, std::int64_t index, std::int64_t count) {
    if (index < 1) {
        index = 1;
    }
    auto size = static_cast<std::int64_t>(text.size());
    if (count < 1 || index > size) {
        return {};
    }
    count = std::min(count, size - index + 1);
    return std::string(
        text.substr(static_cast<std::size_t>(index - 1), static_cast<std::size_t>(count)));
}

void CutText(std::string& text, std::int64_t index, std::int64_t count) {
    auto size = static_cast<std::int64_t>(text.size());
    if (index < 1 || index > size || count < 1) {
        return;
    }
    count = std::min(count, size - index + 1);
    text.erase(static_cast<std::size_t>(index - 1), static_cast<std::size_t>(count));
}

void InsertText(std::string& text, std::string_view piece, std::int64_t index) {
    auto size = static_cast<std::int64_t>(text.size());
    index = std::clamp<std::int64_t>(index, 1, size + 1);
    text.insert(static_cast<std::size_t>(index - 1), piece);
}

SectionResult SectionText(std::string_view source, std::string_view name) {
    std::string open = OpenTag(name);
    std::size_t s = FindBytes(source, open);
    if (s == std::string_view::npos) {
        return {{}, 0};
    }
    std::size_t e = FindBytes(source, CloseTag(name), s + open.size());
    if (e == std::string_view::npos) {
        // An unclosed section reads as empty.
        return {{}, s + 1};
    }
    return {source.substr(s, e - s), s + 1};
}

TakenRecord TakeRecord(std::string& text) {
    std::size_t s = FindBytes(text, kRecordOpen);
    if (s == std::string::npos) {
        return {{}, 0};
    }
    std::size_t e = FindBytes(text, kRecordClose, s + kRecordOpen.size());
    std::size_t end = e == std::string::npos ? text.size() : e + kRecordClose.size();
    TakenRecord taken{text.substr(s, end - s), s + 1};
    text.erase(s, end - s);
    return taken;
}

std::string_view FieldValue(std::string_view record, std::string_view name) {
    std::string open = OpenTag(name);
    std::size_t s = FindBytes(record, open);
    if (s == std::string_view::npos) {
        return {};
    }
    std::size_t from = s + open.size();
    std::size_t e = FindBytes(record, CloseTag(name), from);
    if (e == std::string_view::npos) {
        return {};
    }
    return record.substr(from, e - from);
}

bool HasValue(std::string_view record, std::string_view name, std::string_view value) {
    std::string closed = OpenTag(name);
    closed.append(value).append(CloseTag(name));
    return FindBytes(record, closed) != std::string_view::npos;
}

namespace detail {

void CutGaps::Append(std::string_view piece) {
    if (piece.empty()) {
        return;
    }
    pieces_.push_back(piece);
    size_ += piece.size();
    // Now and then, when no start byte stands in the last keep bytes, the pieces wholly
    // before them go.
    constexpr std::size_t kLetGoAfter = 64;
    if (pieces_.size() >= kLetGoAfter && !TailHas(start_, keep_)) {
        std::size_t kept = 0;
        std::size_t first = pieces_.size();
        while (first > 0 && kept < keep_) {
            kept += pieces_[--first].size();
        }
        pieces_.erase(pieces_.begin(), pieces_.begin() + static_cast<std::ptrdiff_t>(first));
    }
}

std::string CutGaps::From(std::size_t from) const {
    std::size_t i = pieces_.size();
    std::size_t start = size_;
    while (start > from) {
        start -= pieces_[--i].size();
    }
    std::string out;
    out.reserve(size_ - from);
    for (std::size_t skip = from - start; i < pieces_.size(); ++i, skip = 0) {
        out.append(pieces_[i].substr(skip));
    }
    return out;
}

bool CutGaps::TailHas(char c, std::size_t n) const {
    for (std::size_t i = pieces_.size(); i > 0 && n > 0; --i) {
        std::string_view piece = pieces_[i - 1];
        std::string_view tail = piece.substr(piece.size() - std::min(n, piece.size()));
        for (char byte : tail) {
            if (byte == c) {
                return true;
            }
        }
        n -= tail.size();
    }
    return false;
}

void CutGaps::Truncate(std::size_t size) {
    while (size_ > size) {
        std::string_view& last = pieces_.back();
        std::size_t drop = std::min(last.size(), size_ - size);
        last.remove_suffix(drop);
        size_ -= drop;
        if (last.empty()) {
            pieces_.pop_back();
        }
    }
}

}  // namespace detail

// Cutting a record out joins the text before it (kept in gaps_) with the text after it
// (rest_). gaps_ never holds a whole "<Record>", so a start tag either lies in rest_ or
// reaches across the join; the end tag is searched after the start tag and so always lies
// in rest_.
RecordScanner::RecordScanner(std::string_view text)
    : rest_(text), gaps_(kRecordOpen.size() - 1, kRecordOpen.front()) {}

bool RecordScanner::Next(std::string_view& record) {
    TagHit hit = FindAcrossJoin(gaps_, rest_, kRecordOpen);
    if (!hit.found) {
        rest_ = {};
        return false;
    }
    std::size_t e = FindBytes(rest_, kRecordClose, hit.after);
    std::size_t end = e == std::string_view::npos ? rest_.size() : e + kRecordClose.size();
    if (hit.inGaps) {
        joined_ = gaps_.From(hit.at);
        joined_.append(rest_.substr(0, end));
        gaps_.Truncate(hit.at);
        record = joined_;
    } else {
        gaps_.Append(rest_.substr(0, hit.at));
        record = rest_.substr(hit.at, end - hit.at);
    }
    rest_.remove_prefix(end);
    return true;
}

FieldValueScanner::FieldValueScanner(std::string_view text, std::string_view name)
    : open_(OpenTag(name)),
      close_(CloseTag(name)),
      rest_(text),
      gaps_(open_.size() - 1, open_.front()) {}

bool FieldValueScanner::Next(std::string_view& value) {
    TagHit hit = FindAcrossJoin(gaps_, rest_, open_);
    if (!hit.found) {
        rest_ = {};
        return false;
    }
    if (hit.inGaps) {
        gaps_.Truncate(hit.at);
    } else {
        gaps_.Append(rest_.substr(0, hit.at));
    }
    // The value starts after the start tag, so it always lies in rest_. An unclosed
    // element reads as empty and the cut takes the rest of the text.
    std::size_t e = FindBytes(rest_, close_, hit.after);
    if (e == std::string_view::npos) {
        value = {};
        rest_ = {};
        return true;
    }
    value = rest_.substr(hit.after, e - hit.after);
    rest_.remove_prefix(e + close_.size());
    return true;
}

}  // namespace pelnatro
