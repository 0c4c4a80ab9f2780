#include "core/channels/ChannelSearch.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/uscript.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <stdexcept>

#include "core/catalogue/DisplayText.h"

namespace pelnatro {

namespace {

// NFKC_Casefold data in decomposing mode: compatibility decomposition, full case folding
// and removal of default ignorables in one pass, leaving marks apart from their letters.
const UNormalizer2* FoldingNormalizer() {
    static const UNormalizer2* normalizer = [] {
        UErrorCode status = U_ZERO_ERROR;
        const UNormalizer2* n = unorm2_getInstance(nullptr, "nfkc_cf", UNORM2_DECOMPOSE, &status);
        if (U_FAILURE(status) || n == nullptr) {
            throw std::runtime_error(std::string("cannot open the case folding data: ") +
                                     u_errorName(status));
        }
        return n;
    }();
    return normalizer;
}

// Scripts whose letters keep their identity without their marks: there the marks are
// accents a reader may leave out.
bool AccentsAreOptional(UScriptCode script) {
    switch (script) {
        case USCRIPT_LATIN:
        case USCRIPT_GREEK:
        case USCRIPT_CYRILLIC:
        case USCRIPT_ARABIC:
        case USCRIPT_HEBREW:
            return true;
        default:
            return false;
    }
}

// Latin letters whose accent is drawn into the letter and so never decomposes: the plain
// letter a reader types for them (after case folding), or 0.
char16_t PlainLetter(UChar32 c) {
    switch (c) {
        case 0x00F8:  // o with stroke
            return u'o';
        case 0x0111:  // d with stroke
            return u'd';
        case 0x0127:  // h with stroke
            return u'h';
        case 0x0131:  // dotless i
            return u'i';
        case 0x0142:  // l with stroke
            return u'l';
        case 0x0167:  // t with stroke
            return u't';
        default:
            return 0;
    }
}

bool IsPlainAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80 && c != '\0'; });
}

void AppendAsciiFolded(std::string_view text, std::string& out) {
    for (char c : text) {
        out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
}

// Reusable buffers: folding a whole list allocates only while a longer name comes along.
struct FoldBuffers {
    std::u16string wide;
    std::u16string folded;
};

void AppendFolded(std::string_view text, std::string& out, FoldBuffers& buffers) {
    if (IsPlainAscii(text)) {
        // What the full folding gives ASCII letters, without the round trip.
        AppendAsciiFolded(text, out);
        return;
    }
    UErrorCode status = U_ZERO_ERROR;
    buffers.wide.resize(text.size() + 1);
    int32_t wideLength = 0;
    u_strFromUTF8WithSub(buffers.wide.data(), static_cast<int32_t>(buffers.wide.size()),
                         &wideLength, text.data(), static_cast<int32_t>(text.size()), 0xFFFD,
                         nullptr, &status);
    if (U_FAILURE(status)) {
        return;
    }
    const UNormalizer2* normalizer = FoldingNormalizer();
    // Decomposition and folding rarely grow a text by more than a few times.
    buffers.folded.resize(static_cast<std::size_t>(wideLength) * 4 + 16);
    int32_t foldedLength =
        unorm2_normalize(normalizer, buffers.wide.data(), wideLength, buffers.folded.data(),
                         static_cast<int32_t>(buffers.folded.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        status = U_ZERO_ERROR;
        buffers.folded.resize(static_cast<std::size_t>(foldedLength));
        foldedLength = unorm2_normalize(normalizer, buffers.wide.data(), wideLength,
                                        buffers.folded.data(), foldedLength, &status);
    }
    if (U_FAILURE(status)) {
        return;
    }
    // Drops the optional accents in place and puts what is left together again (a kept
    // kana voicing mark with its kana, Hangul letters into syllables).
    char16_t* units = buffers.folded.data();
    int32_t keptLength = 0;
    // A mark with no letter before it has nothing to change: it goes as an accent does.
    bool baseTakesAccents = true;
    for (int32_t i = 0; i < foldedLength;) {
        const int32_t start = i;
        UChar32 c = 0;
        U16_NEXT(units, i, foldedLength, c);
        if (u_charType(c) == U_NON_SPACING_MARK) {
            if (baseTakesAccents) {
                continue;
            }
        } else {
            UErrorCode scriptStatus = U_ZERO_ERROR;
            baseTakesAccents = AccentsAreOptional(uscript_getScript(c, &scriptStatus));
            if (const char16_t plain = PlainLetter(c); plain != 0) {
                units[keptLength++] = plain;
                continue;
            }
        }
        for (int32_t k = start; k < i; ++k) {
            units[keptLength++] = units[k];
        }
    }
    const UNormalizer2* composer = unorm2_getNFCInstance(&status);
    buffers.wide.resize(static_cast<std::size_t>(keptLength) + 1);
    int32_t composedLength = unorm2_normalize(composer, units, keptLength, buffers.wide.data(),
                                              static_cast<int32_t>(buffers.wide.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        status = U_ZERO_ERROR;
        buffers.wide.resize(static_cast<std::size_t>(composedLength));
        composedLength = unorm2_normalize(composer, units, keptLength, buffers.wide.data(),
                                          composedLength, &status);
    }
    if (U_FAILURE(status)) {
        return;
    }
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(composedLength) * 3);
    int32_t bytes = 0;
    u_strToUTF8WithSub(out.data() + at, composedLength * 3, &bytes, buffers.wide.data(),
                       composedLength, 0xFFFD, nullptr, &status);
    out.resize(U_FAILURE(status) ? at : at + static_cast<std::size_t>(bytes));
}

}  // namespace

std::string FoldForSearch(std::string_view displayText) {
    std::string out;
    FoldBuffers buffers;
    AppendFolded(displayText, out, buffers);
    return out;
}

ChannelSearch::ChannelSearch(const std::vector<std::string>& storedNames) {
    starts_.reserve(storedNames.size() + 1);
    FoldBuffers buffers;
    for (const std::string& name : storedNames) {
        starts_.push_back(static_cast<std::uint32_t>(keys_.size()));
        if (name.find('&') == std::string::npos) {
            AppendFolded(name, keys_, buffers);
        } else {
            AppendFolded(DisplayForm(name), keys_, buffers);
        }
        keys_.push_back('\0');
    }
    starts_.push_back(static_cast<std::uint32_t>(keys_.size()));
}

std::vector<int> ChannelSearch::Matches(std::string_view text) const {
    std::string wanted = FoldForSearch(text);
    wanted.erase(std::remove(wanted.begin(), wanted.end(), '\0'), wanted.end());
    std::vector<int> rows;
    if (wanted.empty()) {
        rows.resize(static_cast<std::size_t>(RowCount()));
        for (int row = 0; row < RowCount(); ++row) {
            rows[static_cast<std::size_t>(row)] = row;
        }
        return rows;
    }
    // One scan over all keys: a hit names its row, and the scan goes on at the next row.
    const std::string_view keys(keys_);
    std::size_t from = 0;
    while ((from = keys.find(wanted, from)) != std::string_view::npos) {
        const auto next =
            std::upper_bound(starts_.begin(), starts_.end(), static_cast<std::uint32_t>(from));
        rows.push_back(static_cast<int>(next - starts_.begin()) - 1);
        from = *next;
    }
    return rows;
}

}  // namespace pelnatro
