#pragma once
// The list and the three filter boxes as the window fills them at start, computed ahead on
// a worker while the window is made. Each piece remembers what it was computed from; the
// window takes a piece only when its own inputs are the same, and computes it otherwise.

#include <memory>
#include <string>
#include <vector>

#include "core/channels/ChannelListBuilder.h"

namespace pelnatro {

struct StartLists {
    // The channel list for kind and filters.
    ChannelKind kind = ChannelKind::Tv;
    ChannelFilters filters;
    std::shared_ptr<const std::string> listedRecords;
    std::shared_ptr<const std::vector<std::string>> names;
    // FillCountries of the text.
    std::vector<std::string> countries;
    // FillGenres over the listed records with genreCountry chosen.
    std::string genreCountry;
    std::vector<std::string> genres;
    // FillLanguages over the listed records.
    std::vector<std::string> languages;
};

// What a window starting on catalogueText computes first: the TV list with no filter
// chosen, then the three boxes over it.
StartLists PrepareStartLists(std::string_view catalogueText, const LocaleCollator& collator);

}  // namespace pelnatro
