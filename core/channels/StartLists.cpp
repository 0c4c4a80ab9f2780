#include "core/channels/StartLists.h"

namespace pelnatro {

StartLists PrepareStartLists(std::string_view catalogueText, const LocaleCollator& collator) {
    StartLists lists;
    ChannelList built = BuildChannelList(catalogueText, lists.kind, lists.filters, collator);
    lists.listedRecords = std::make_shared<const std::string>(std::move(built.listedRecords));
    lists.names = std::make_shared<const std::vector<std::string>>(std::move(built.names));
    lists.languages = FillLanguages(catalogueText, *lists.listedRecords, collator);
    lists.countries = FillCountries(catalogueText);
    lists.genreCountry = std::string(kAllCountries);
    lists.genres = FillGenres(catalogueText, *lists.listedRecords, lists.genreCountry, collator);
    return lists;
}

}  // namespace pelnatro
