#include "core/sources/LocaleNameIndex.h"

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ures.h>

#include <algorithm>
#include <array>
#include <memory>

#include "core/catalogue/TextTrim.h"

namespace pelnatro {

namespace {

struct BundleCloser {
    void operator()(UResourceBundle* bundle) const { ures_close(bundle); }
};
using Bundle = std::unique_ptr<UResourceBundle, BundleCloser>;

bool AllIn(std::string_view s, char first, char last) {
    return std::all_of(s.begin(), s.end(), [&](char c) { return c >= first && c <= last; });
}

// Whether key is a code of kind as the index holds them: "DE" (not "ZZ", the unknown
// region, nor "001", a continent), "de" or "gsw" (not "de_AT" nor "zh_Hans").
bool IsIndexedCode(RegionKind kind, std::string_view key) {
    if (kind == RegionKind::Country) {
        return key.size() == 2 && AllIn(key, 'A', 'Z') && key != "ZZ";
    }
    return key.size() >= 2 && key.size() <= 3 && AllIn(key, 'a', 'z');
}

// Latin letters compare without their accents: "Turkiye" and "Türkiye", "Curacao" and
// "Curaçao". Marks on other scripts' letters stay: there they tell words apart.
icu::UnicodeString WithoutLatinAccents(const icu::UnicodeString& text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) {
        return text;
    }
    const icu::UnicodeString decomposed = nfd->normalize(text, status);
    icu::UnicodeString kept;
    UChar32 base = 0;
    for (int32_t i = 0; i < decomposed.length(); i = decomposed.moveIndex32(i, 1)) {
        const UChar32 c = decomposed.char32At(i);
        if (u_charType(c) == U_NON_SPACING_MARK) {
            if (base < 0x250) {
                continue;  // a mark on a Latin letter (or on a digit, a space, ...)
            }
        } else {
            base = c;
        }
        kept.append(c);
    }
    icu::UnicodeString composed = nfc->normalize(kept, status);
    return U_SUCCESS(status) ? composed : text;
}

std::string Folded(const icu::UnicodeString& text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* fold = icu::Normalizer2::getNFKCCasefoldInstance(status);
    if (U_FAILURE(status)) {
        return "";
    }
    icu::UnicodeString folded = fold->normalize(text, status);
    std::string out;
    if (U_SUCCESS(status)) {
        WithoutLatinAccents(folded).toUTF8String(out);
    }
    return out;
}

}  // namespace

std::string FoldedName(std::string_view text) {
    return Folded(icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size()))));
}

bool LooksLikeCode(RegionKind kind, std::string_view item) {
    item = TrimBlanks(item);
    if (kind == RegionKind::Country) {
        return (item.size() == 2 && (AllIn(item, 'A', 'Z') || AllIn(item, 'a', 'z'))) ||
               (item.size() == 3 && AllIn(item, 'A', 'Z'));
    }
    return item.size() >= 2 && item.size() <= 3 && AllIn(item, 'a', 'z');
}

LocaleNameIndex::LocaleNameIndex(RegionKind kind) : kind_(kind) {
    AddLocale("en", true);  // first: English names win over any other language's
    int32_t count = 0;
    const icu::Locale* locales = icu::Locale::getAvailableLocales(count);
    for (int32_t i = 0; i < count; ++i) {
        AddLocale(locales[i].getName(), false);
    }
}

void LocaleNameIndex::AddLocale(const char* locale, bool english) {
    const bool country = kind_ == RegionKind::Country;
    UErrorCode status = U_ZERO_ERROR;
    // Region names live in ICU's "region" tree, language names in its "lang" tree; a locale
    // that names nothing of its own has no bundle there.
    Bundle bundle(ures_openDirect(country ? U_ICUDATA_NAME "-region" : U_ICUDATA_NAME "-lang",
                                  locale, &status));
    if (U_FAILURE(status)) {
        return;
    }
    // The usual names first, then the short ("UK") and variant ("Czech Republic") ones.
    const std::array<const char*, 3> tables =
        country ? std::array<const char*, 3>{"Countries", "Countries%short", "Countries%variant"}
                : std::array<const char*, 3>{"Languages", "Languages%short", "Languages%variant"};
    for (const char* table : tables) {
        status = U_ZERO_ERROR;
        Bundle names(ures_getByKey(bundle.get(), table, nullptr, &status));
        if (U_FAILURE(status)) {
            continue;
        }
        while (ures_hasNext(names.get())) {
            status = U_ZERO_ERROR;
            const char* key = nullptr;
            int32_t length = 0;
            const UChar* name = ures_getNextString(names.get(), &length, &key, &status);
            if (U_FAILURE(status) || key == nullptr || !IsIndexedCode(kind_, key)) {
                continue;
            }
            const icu::UnicodeString text(false, name, length);
            if (english && table == tables.front()) {
                std::string utf8;
                englishName_.emplace(key, text.toUTF8String(utf8));
            }
            auto [it, fresh] = byName_.try_emplace(Folded(text));
            if (fresh) {
                it->second = Entry{key, english, false};
            } else if (!it->second.english && it->second.code != key) {
                it->second.ambiguous = true;
            }
        }
    }
}

std::string LocaleNameIndex::KnownCode(const std::string& code) const {
    if (englishName_.contains(code)) {
        return code;
    }
    // Three-letter and old codes as today's: "DEU" and "UK", "deu" and "ger", "iw".
    const bool country = kind_ == RegionKind::Country;
    icu::Locale locale((country ? "und_" + code : code).c_str());
    UErrorCode status = U_ZERO_ERROR;
    locale.canonicalize(status);
    if (U_FAILURE(status) || locale.isBogus()) {
        return "";
    }
    std::string canonical = country ? locale.getCountry() : locale.getLanguage();
    return englishName_.contains(canonical) ? canonical : "";
}

std::string LocaleNameIndex::AsCode(std::string_view item) const {
    item = TrimBlanks(item);
    if (!LooksLikeCode(kind_, item)) {
        return "";
    }
    std::string code(item);
    if (kind_ == RegionKind::Country) {
        for (char& c : code) {
            c = static_cast<char>(c >= 'a' ? c - 'a' + 'A' : c);
        }
    }
    return KnownCode(code);
}

std::string LocaleNameIndex::CodeOf(std::string_view item) const {
    item = TrimBlanks(item);
    if (item.empty()) {
        return "";
    }
    std::string code = AsCode(item);
    if (!code.empty()) {
        return code;
    }
    auto found = byName_.find(FoldedName(item));
    if (found == byName_.end() || found->second.ambiguous) {
        return "";
    }
    return found->second.code;
}

std::string LocaleNameIndex::EnglishName(const std::string& code) const {
    auto found = englishName_.find(code);
    return found == englishName_.end() ? "" : found->second;
}

}  // namespace pelnatro
