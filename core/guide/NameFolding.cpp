/*
 * Case-folds a UTF-8 channel name, decomposes it with ICU's NFKD and then copies it in one pass
 * that drops combining marks and rebuilds the blanks, giving folded UTF-8 text that can be
 * compared directly.
 */
#include "core/guide/NameFolding.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace pelnatro {

std::string FoldChannelName(std::string_view name) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfkd = icu::Normalizer2::getNFKDInstance(status);
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(
        icu::StringPiece(name.data(), static_cast<std::int32_t>(name.size())));
    text.foldCase();
    // When the NFKD instance or the normalization fails, the case-folded text is used without
    // decomposition, so accents are not removed in that case.
    icu::UnicodeString decomposed = U_SUCCESS(status) ? nfkd->normalize(text, status) : text;
    if (U_FAILURE(status)) {
        decomposed = text;
    }
    icu::UnicodeString folded;
    bool blank = false;
    for (std::int32_t i = 0; i < decomposed.length();) {
        const UChar32 c = decomposed.char32At(i);
        i += U16_LENGTH(c);
        if (u_getCombiningClass(c) != 0 || u_charType(c) == U_NON_SPACING_MARK) {
            continue;
        }
        if (u_isUWhiteSpace(c)) {
            // A blank is only remembered once some character has been kept, and it is written only
            // before the next kept character. Leading and trailing blanks therefore vanish and
            // each run becomes one space: "  a \t b " folds to "a b".
            blank = !folded.isEmpty();
            continue;
        }
        if (blank) {
            folded.append(UChar32{' '});
            blank = false;
        }
        folded.append(c);
    }
    std::string out;
    folded.toUTF8String(out);
    return out;
}

}  // namespace pelnatro
