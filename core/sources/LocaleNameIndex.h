#pragma once
// Every name ICU's locale data gives the countries or the languages, in every language it
// holds ("Allemagne", "Deutschland", "Германия" for DE), compared case-insensitively, with
// the ISO code each stands for: how a playlist's country or language reads as a code.

#include <string>
#include <string_view>
#include <unordered_map>

namespace pelnatro {

// What a LocaleNameIndex names.
enum class RegionKind {
    Country,   // ISO 3166 two-letter regions ("DE")
    Language,  // ISO 639 languages ("de", "gsw")
};

// The text folded for comparing names: Unicode NFKC case folding ("ÖSTERREICH" and
// "österreich" fold alike; invisible format characters go), and Latin letters without their
// accents ("Turkiye" and "Türkiye"). Invalid UTF-8 folds to U+FFFD.
std::string FoldedName(std::string_view text);

// True when item (blanks around it ignored) is shaped as a code of kind: two letters of one
// case or three capitals for a country ("DE", "de", "DEU"), two or three small letters for a
// language ("de", "deu").
bool LooksLikeCode(RegionKind kind, std::string_view item);

// ICU's names of every country or language, read once at construction (about a tenth of
// a second). Immutable afterwards, so one index may serve several threads.
class LocaleNameIndex {
public:
    // Reads the names of kind from every locale ICU has.
    explicit LocaleNameIndex(RegionKind kind);

    // The code item is written as, "" when it is none ICU knows: "DE", "de", "DEU" and old
    // ones like "UK" and "YU" give today's code; a language's is in small letters only
    // ("de", "deu", "ger"). Blanks around item are ignored.
    std::string AsCode(std::string_view item) const;

    // The code item stands for, "" when none: AsCode's, else that of a name in any language
    // ICU knows. A name ICU's English gives wins; a name that other languages give to two
    // different codes stands for none.
    std::string CodeOf(std::string_view item) const;

    // ICU's English name of a code CodeOf gave ("Germany" for "DE").
    std::string EnglishName(const std::string& code) const;

private:
    struct Entry {
        std::string code;
        bool english = false;    // a name ICU's English gives
        bool ambiguous = false;  // other languages give it to different codes
    };
    void AddLocale(const char* locale, bool english);
    std::string KnownCode(const std::string& code) const;

    RegionKind kind_;
    std::unordered_map<std::string, Entry> byName_;             // folded name
    std::unordered_map<std::string, std::string> englishName_;  // code
};

}  // namespace pelnatro
