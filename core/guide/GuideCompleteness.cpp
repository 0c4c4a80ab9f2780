/*
 * Decides whether a guide fed piece by piece arrived whole. Feed waits for two bytes, then decides
 * from the gzip signature whether to route the pieces through a decoder. Either way, the
 * uncompressed text reaches Keep, which counts every byte but holds only a bounded tail.
 * CutOffReason checks the decoder first, then whether that tail ends as XMLTV.
 */
#include "core/guide/GuideCompleteness.h"

namespace pelnatro {

namespace {

// Enough of the end to hold the closing tag behind a few comments.
constexpr std::size_t kTail = 8192;

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

bool EndsAsXmltv(std::string_view text) {
    // rfind takes the last "</tv". White space may come before ">", so "</tv >" passes, but
    // "</tvx>" fails.
    const std::size_t close = text.rfind("</tv");
    if (close == std::string_view::npos) {
        return false;
    }
    std::size_t at = close + 4;
    while (at < text.size() && IsSpace(text[at])) {
        ++at;
    }
    if (at >= text.size() || text[at] != '>') {
        return false;
    }
    ++at;
    // Only what XML allows after the root element.
    while (at < text.size()) {
        if (IsSpace(text[at])) {
            ++at;
        } else if (text.substr(at, 4) == "<!--") {
            // An unclosed comment or processing instruction counts as not whole.
            const std::size_t end = text.find("-->", at + 4);
            if (end == std::string_view::npos) {
                return false;
            }
            at = end + 3;
        } else if (text.substr(at, 2) == "<?") {
            const std::size_t end = text.find("?>", at + 2);
            if (end == std::string_view::npos) {
                return false;
            }
            at = end + 2;
        } else {
            return false;
        }
    }
    return true;
}

GuideCompleteness::GuideCompleteness() = default;
GuideCompleteness::~GuideCompleteness() = default;

void GuideCompleteness::Keep(std::string_view text) {
    // Every byte is counted before the tail is trimmed.
    uncompressed_ += text.size();
    if (text.size() >= kTail) {
        tail_.assign(text.substr(text.size() - kTail));
        return;
    }
    tail_.append(text);
    // Trimming only past 2*kTail means the buffer is erased about once per kTail bytes instead of
    // on every piece. For example, 16000 + 500 bytes exceed 16384, so the tail shrinks to 8192.
    if (tail_.size() > 2 * kTail) {
        tail_.erase(0, tail_.size() - kTail);
    }
}

void GuideCompleteness::Feed(std::string_view piece) {
    if (!sniffed_) {
        head_.append(piece);
        // A first piece of a single byte waits here until a second byte arrives.
        if (head_.size() < 2) {
            return;
        }
        sniffed_ = true;
        if (static_cast<unsigned char>(head_[0]) == 0x1f &&
            static_cast<unsigned char>(head_[1]) == 0x8b) {
            gunzip_ = std::make_unique<ContentDecoder>(
                ContentCoding::Gzip, [this](std::string_view text) { Keep(text); });
        }
        std::string first = std::move(head_);
        head_.clear();
        // piece now views first, which lives until this function returns.
        piece = first;
        if (gunzip_) {
            gunzip_->Feed(piece);
        } else {
            Keep(piece);
        }
        return;
    }
    if (gunzip_) {
        gunzip_->Feed(piece);
    } else {
        Keep(piece);
    }
}

std::string GuideCompleteness::CutOffReason() const {
    if (gunzip_ && !gunzip_->Whole()) {
        return "its gzip data ends early";
    }
    // When fewer than two bytes ever came, head_ is checked; it cannot end as XMLTV.
    std::string_view text = sniffed_ ? std::string_view(tail_) : std::string_view(head_);
    if (!EndsAsXmltv(text)) {
        return "it ends before its closing </tv>";
    }
    return "";
}

}  // namespace pelnatro
