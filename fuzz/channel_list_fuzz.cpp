// The channel list and the filter boxes, built from arbitrary catalogue text.
// Dictionary: fuzz/catalogue.dict

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "core/channels/ChannelListBuilder.h"
#include "core/channels/Collation.h"
#include "fuzz/FuzzSupport.h"

namespace {

// A filter text: the box's "All ..." entry or a name from the input.
std::string FilterText(FuzzedDataProvider& input, std::string_view all) {
    // One input bit chooses between the exact "All" text of the box and up to 24 bytes of input,
    // so that both cases are reached often.
    return input.ConsumeBool() ? std::string(all) : input.ConsumeRandomLengthString(24);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pelnatro;
    // Static, so the collator is built once per process and shared by every run.
    static const LocaleCollator collator("de_DE.UTF-8");
    FuzzedDataProvider input(data, size);
    const ChannelKind kind = input.ConsumeBool() ? ChannelKind::Radio : ChannelKind::Tv;
    ChannelFilters filters;
    filters.country = FilterText(input, kAllCountries);
    filters.genre = FilterText(input, kAllGenres);
    filters.language = FilterText(input, kAllLanguages);
    // The catalogue text is whatever remains after the kind and the filters have taken their
    // bytes.
    const std::string text = input.ConsumeRemainingBytesAsString();

    const ChannelList list = BuildChannelList(text, kind, filters, collator);
    const std::vector<std::string> countries = FillCountries(text);
    fuzz::Require(!countries.empty() && countries[0] == kAllCountries, "countries start with All");
    // Genres are taken from the records the list kept, under the chosen country filter.
    const std::vector<std::string> genres =
        FillGenres(text, list.listedRecords, filters.country, collator);
    fuzz::Require(!genres.empty() && genres[0] == kAllGenres, "genres start with All");
    const std::vector<std::string> languages = FillLanguages(text, list.listedRecords, collator);
    fuzz::Require(!languages.empty() && languages[0] == kAllLanguages, "languages start with All");

    if (!list.names.empty()) {
        // The check accepts any row whose name equals the last one, so an earlier duplicate name
        // also passes.
        const int row = FindRowByName(list.names, list.names.back(), true, "");
        fuzz::Require(row >= 0 && list.names[static_cast<std::size_t>(row)] == list.names.back(),
                      "a listed name is found");
    }
    return 0;
}
