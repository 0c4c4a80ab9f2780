/*
 * Builds everything a first window needs from the catalogue text: the channel list and its names,
 * shared read-only, then the languages, countries, genres for all countries and the help link.
 */
#include "core/channels/StartLists.h"

#include "core/channels/ChannelHint.h"

namespace pelnatro {

StartLists PrepareStartLists(std::string_view catalogueText, const LocaleCollator& collator) {
    StartLists lists;
    ChannelList built =
        BuildChannelList(catalogueText, lists.kind, lists.filters, collator, &lists.recordPieces);
    lists.listedRecords = std::make_shared<const ListedRecords>(std::move(built.listedRecords));
    lists.names = std::make_shared<const std::vector<std::string>>(std::move(built.names));
    // Calling Text here joins the listed records now, and the genre list reads the same joined
    // text.
    lists.languages = FillLanguages(catalogueText, lists.listedRecords->Text(), collator);
    lists.countries = FillCountries(catalogueText);
    lists.genreCountry = std::string(kAllCountries);
    lists.genres =
        FillGenres(catalogueText, lists.listedRecords->Text(), lists.genreCountry, collator);
    // The values come back in the order the fields were asked, name then link.
    std::vector<std::string> help = GroupFields(catalogueText, "HelpLink", {"name", "link"});
    lists.helpName = std::move(help[0]);
    lists.helpLink = std::move(help[1]);
    return lists;
}

}  // namespace pelnatro
