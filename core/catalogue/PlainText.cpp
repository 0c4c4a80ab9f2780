/*
 * Finds control characters in UTF-8 text byte by byte through ControlAt. IsPlainText and PlainText
 * both use it, so the check and the stripping agree on what is removed.
 */
#include "core/catalogue/PlainText.h"

#include "core/catalogue/DisplayText.h"

namespace pelnatro {

namespace {

// The length of the character at text[i] that PlainText leaves out or changes, or 0.
std::size_t ControlAt(std::string_view text, std::size_t i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x20 || b == 0x7F) {
        return 1;
    }
    // C1 controls are encoded as C2 80 to C2 9F. A C2 as the last byte is kept.
    if (b == 0xC2 && i + 1 < text.size()) {
        const auto next = static_cast<unsigned char>(text[i + 1]);
        return next >= 0x80 && next <= 0x9F ? 2 : 0;  // U+0080 to U+009F
    }
    // U+FFFE and U+FFFF are encoded as EF BF BE and EF BF BF.
    if (b == 0xEF && i + 2 < text.size() && text[i + 1] == '\xBF' &&
        (text[i + 2] == '\xBE' || text[i + 2] == '\xBF')) {
        return 3;  // U+FFFE, U+FFFF
    }
    return 0;
}

}  // namespace

bool IsPlainText(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (ControlAt(text, i) != 0) {
            return false;
        }
    }
    return true;
}

std::string PlainText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t control = ControlAt(text, i);
        if (control == 0) {
            out += text[i++];
            continue;
        }
        if (text[i] == '\t') {
            out += ' ';
        }
        // Skips the whole encoded sequence, so a C1 control drops two bytes at once.
        i += control;
    }
    return out;
}

std::string PlainDisplayForm(std::string_view stored) {
    std::string shown = DisplayForm(stored);
    // The second copy is skipped when the display form is already plain.
    return IsPlainText(shown) ? shown : PlainText(shown);
}

}  // namespace pelnatro
