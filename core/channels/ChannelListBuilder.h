#pragma once
// The channel list and the three filter boxes, computed from the catalogue text.
// Pure functions: the window binds them to its controls.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/channels/CollatedNames.h"
#include "core/channels/Collation.h"

namespace pelnatro {

inline constexpr std::string_view kAllCountries = "All countries";
inline constexpr std::string_view kAllGenres = "All genres";
inline constexpr std::string_view kAllLanguages = "All languages";

// Which records a list shows: typeChannel "0" or "1".
enum class ChannelKind { Tv, Radio };

// The displayed texts of the three filter boxes, in stored form.
struct ChannelFilters {
    std::string country{kAllCountries};
    std::string genre{kAllGenres};
    std::string language{kAllLanguages};

    bool operator==(const ChannelFilters&) const = default;
};

// What a rebuild produces.
struct ChannelList {
    std::string listedRecords;       // whole records shown, in catalogue order
    std::vector<std::string> names;  // the rows: names in stored form, sorted
};

// A stretch of a list's records: where it stands in the catalogue text, or offset
// kNotInText for a record that only a cut made (its bytes are then the list's own).
struct TextPiece {
    static constexpr std::size_t kNotInText = static_cast<std::size_t>(-1);
    std::size_t offset = 0;
    std::size_t size = 0;
    bool operator==(const TextPiece&) const = default;
};

// The records of kind and status "True" that pass the filters, and their sorted names.
// pieces, when given, receives listedRecords as stretches, adjacent ones joined.
ChannelList BuildChannelList(std::string_view catalogueText, ChannelKind kind,
                             const ChannelFilters& filters, const LocaleCollator& collator,
                             std::vector<TextPiece>* pieces = nullptr);

// BuildChannelList's names alone, for a caller that reads each row once: no records and no
// string for each row.
CollatedNames BuildChannelNames(std::string_view catalogueText, ChannelKind kind,
                                const ChannelFilters& filters, const LocaleCollator& collator);

// "All countries" and the Countries names in document order.
std::vector<std::string> FillCountries(std::string_view catalogueText);

// "All genres" and either every Genres name in document order (no country chosen) or the
// sorted names of the genres linked to the listed channels of the chosen country.
std::vector<std::string> FillGenres(std::string_view catalogueText, std::string_view listedRecords,
                                    std::string_view countryText, const LocaleCollator& collator);

// "All languages" and the sorted names of the languages of the listed channels.
std::vector<std::string> FillLanguages(std::string_view catalogueText,
                                       std::string_view listedRecords,
                                       const LocaleCollator& collator);

// Index of the last row equal to name, or -1. An empty name with byName false looks for
// playingName instead.
int FindRowByName(const std::vector<std::string>& rows, std::string_view name, bool byName,
                  std::string_view playingName);

// Sorts names (stored form) by the collation of their display form; equal keys keep
// byte order.
void SortNames(std::vector<std::string>& names, const LocaleCollator& collator);

}  // namespace pelnatro
