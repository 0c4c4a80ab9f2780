#pragma once
// The list, the three filter boxes and the help link as the window fills them at start,
// computed ahead on a worker while the window is made. Each list piece remembers what it was
// computed from; the window takes a piece only when its own inputs are the same, and
// computes it otherwise.

#include <memory>
#include <string>
#include <vector>

#include "core/channels/ChannelListBuilder.h"
#include "core/channels/ListedRecords.h"

namespace pelnatro {

struct StartLists {
    // The channel list for kind and filters.
    ChannelKind kind = ChannelKind::Tv;
    ChannelFilters filters;
    std::shared_ptr<const ListedRecords> listedRecords;
    std::shared_ptr<const std::vector<std::string>> names;
    // Where listedRecords stands in the catalogue text (see BuildChannelList), when computed
    // here; empty for lists read back from the cache.
    std::vector<TextPiece> recordPieces;
    // FillCountries of the text.
    std::vector<std::string> countries;
    // FillGenres over the listed records with genreCountry chosen.
    std::string genreCountry;
    std::vector<std::string> genres;
    // FillLanguages over the listed records.
    std::vector<std::string> languages;
    // The HelpLink group's name and link, in display form.
    std::string helpName;
    std::string helpLink;
};

// What a window starting on catalogueText computes first: the TV list with no filter
// chosen, then the three boxes over it, and the help link.
StartLists PrepareStartLists(std::string_view catalogueText, const LocaleCollator& collator);

}  // namespace pelnatro
