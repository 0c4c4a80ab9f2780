// Speed and memory of the channel list, the filter boxes and the search on generated
// catalogues of 1,000 to 100,000 items and on the real catalogues.
//
// On a shared machine run with --benchmark_repetitions=5 and read the "_min" rows: the
// least disturbed run of each.
//
// Counters: text_MB (the catalogue text) and listed (rows of the list). Memory is measured
// apart, one catalogue per process: channel_list_bench --peak-memory=gen:100000 (or a file).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "CatalogueGenerator.h"
#include "ProcessMemory.h"
#include "core/catalogue/TextFile.h"
#include "core/channels/ChannelListBuilder.h"
#include "core/channels/ChannelSearch.h"

namespace pelnatro {
namespace {

using bench::ResetPeak;
using bench::StatusKb;

struct Catalogue {
    std::string text;
    std::string country, genre, language;  // the biggest of each, for the filters
};

// One catalogue at a time, so that memory figures are not inflated by other sizes.
const Catalogue& CatalogueFor(const std::string& source) {
    static std::string current;
    static std::unique_ptr<Catalogue> catalogue;
    if (source != current) {
        catalogue.reset();
        auto next = std::make_unique<Catalogue>();
        if (source.rfind("gen:", 0) == 0) {
            bench::GeneratedCatalogue g = bench::GenerateCatalogue(std::stoul(source.substr(4)));
            next->text = std::move(g.text);
            next->country = std::move(g.biggestCountry);
            next->genre = std::move(g.commonGenre);
            next->language = std::move(g.commonLanguage);
        } else {
            next->text = LoadTextFile(source);
            next->country = "United States";
            next->genre = "News";
            next->language = "English";
        }
        catalogue = std::move(next);
        current = source;
    }
    return *catalogue;
}

const LocaleCollator& Collator() {
    static LocaleCollator collator("en_US.UTF-8");
    return collator;
}

void SetCommonCounters(benchmark::State& state, const Catalogue& c, std::size_t listed) {
    state.counters["text_MB"] = static_cast<double>(c.text.size()) / 1e6;
    state.counters["listed"] = static_cast<double>(listed);
}

enum Filter { kNone, kCountry, kGenre, kLanguage, kAll };
const char* const kFilterNames[] = {"none", "country", "genre", "language", "all3"};

ChannelFilters FiltersFor(const Catalogue& c, Filter f) {
    ChannelFilters filters;
    if (f == kCountry || f == kAll) {
        filters.country = c.country;
    }
    if (f == kGenre || f == kAll) {
        filters.genre = c.genre;
    }
    if (f == kLanguage || f == kAll) {
        filters.language = c.language;
    }
    return filters;
}

void Build(benchmark::State& state, std::string source, Filter f) {
    const Catalogue& c = CatalogueFor(source);
    const ChannelFilters filters = FiltersFor(c, f);
    std::size_t listed = 0;
    for (auto _ : state) {
        ChannelList list = BuildChannelList(c.text, ChannelKind::Tv, filters, Collator());
        listed = list.names.size();
        benchmark::DoNotOptimize(list);
    }
    SetCommonCounters(state, c, listed);
}

void Countries(benchmark::State& state, std::string source) {
    const Catalogue& c = CatalogueFor(source);
    for (auto _ : state) {
        benchmark::DoNotOptimize(FillCountries(c.text));
    }
    SetCommonCounters(state, c, 0);
}

void Genres(benchmark::State& state, std::string source, bool byCountry) {
    const Catalogue& c = CatalogueFor(source);
    const std::string country = byCountry ? c.country : std::string(kAllCountries);
    ChannelFilters filters;
    filters.country = country;
    const ChannelList list = BuildChannelList(c.text, ChannelKind::Tv, filters, Collator());
    for (auto _ : state) {
        benchmark::DoNotOptimize(FillGenres(c.text, list.listedRecords, country, Collator()));
    }
    SetCommonCounters(state, c, list.names.size());
}

void Languages(benchmark::State& state, std::string source) {
    const Catalogue& c = CatalogueFor(source);
    const ChannelList list = BuildChannelList(c.text, ChannelKind::Tv, {}, Collator());
    for (auto _ : state) {
        benchmark::DoNotOptimize(FillLanguages(c.text, list.listedRecords, Collator()));
    }
    SetCommonCounters(state, c, list.names.size());
}

// What a switch to the TV view does (list, then the three boxes), or a country pick (list
// with the country, then the genre and language boxes).
void Rebuild(benchmark::State& state, std::string source, bool countryPick) {
    const Catalogue& c = CatalogueFor(source);
    ChannelFilters filters;
    if (countryPick) {
        filters.country = c.country;
    }
    std::size_t listed = 0;
    for (auto _ : state) {
        ChannelList list = BuildChannelList(c.text, ChannelKind::Tv, filters, Collator());
        if (!countryPick) {
            benchmark::DoNotOptimize(FillCountries(c.text));
        }
        benchmark::DoNotOptimize(
            FillGenres(c.text, list.listedRecords, filters.country, Collator()));
        benchmark::DoNotOptimize(FillLanguages(c.text, list.listedRecords, Collator()));
        listed = list.names.size();
    }
    SetCommonCounters(state, c, listed);
}

// The search of the TV list: folding its names, once per list, and one keystroke's rows: the
// first letter of a name from the middle of the list (the most rows) or its first word.
void SearchFold(benchmark::State& state, std::string source) {
    const Catalogue& c = CatalogueFor(source);
    const ChannelList list = BuildChannelList(c.text, ChannelKind::Tv, {}, Collator());
    for (auto _ : state) {
        ChannelSearch search(list.names);
        benchmark::DoNotOptimize(search);
    }
    SetCommonCounters(state, c, list.names.size());
}

void SearchKeystroke(benchmark::State& state, std::string source, bool word) {
    const Catalogue& c = CatalogueFor(source);
    const ChannelList list = BuildChannelList(c.text, ChannelKind::Tv, {}, Collator());
    const ChannelSearch search(list.names);
    std::string typed = list.names.empty() ? std::string() : list.names[list.names.size() / 2];
    typed = word ? typed.substr(0, typed.find(' ')) : typed.substr(0, 1);
    std::size_t found = 0;
    for (auto _ : state) {
        const std::vector<int> rows = search.Matches(typed);
        found = rows.size();
        benchmark::DoNotOptimize(rows);
    }
    SetCommonCounters(state, c, list.names.size());
    state.counters["found"] = static_cast<double>(found);
}

// Peak resident memory of this process around one complete rebuild of each kind, against
// the size of the catalogue text (which the process holds). Run in a process of its own.
int ReportPeakMemory(const std::string& source) {
    const Catalogue& c = CatalogueFor(source);
    const double loaded = StatusKb("VmRSS:");
    ResetPeak();
    for (bool countryPick : {false, true}) {
        ChannelFilters filters;
        if (countryPick) {
            filters.country = c.country;
        }
        ChannelList list = BuildChannelList(c.text, ChannelKind::Tv, filters, Collator());
        benchmark::DoNotOptimize(FillCountries(c.text));
        benchmark::DoNotOptimize(
            FillGenres(c.text, list.listedRecords, filters.country, Collator()));
        benchmark::DoNotOptimize(FillLanguages(c.text, list.listedRecords, Collator()));
    }
    const double peak = StatusKb("VmHWM:");
    const double text = static_cast<double>(c.text.size()) / 1e6;
    std::printf(
        "%s: text %.1f MB, resident after loading %.1f MB, peak while rebuilding %.1f MB "
        "(%.2f x the text)\n",
        source.c_str(), text, loaded * 1024 / 1e6, peak * 1024 / 1e6, peak * 1024 / 1e6 / text);
    return 0;
}

void Register(const std::string& label, const std::string& source) {
    auto add = [&](const std::string& name, auto&& fn, auto... args) {
        benchmark::RegisterBenchmark((name + "/" + label).c_str(), fn, source, args...)
            ->Unit(benchmark::kMillisecond)
            ->ComputeStatistics("min", [](const std::vector<double>& v) {
                return *std::min_element(v.begin(), v.end());
            });
    };
    for (Filter f : {kNone, kCountry, kGenre, kLanguage, kAll}) {
        add(std::string("BuildChannelList/") + kFilterNames[f], Build, f);
    }
    add("FillCountries", Countries);
    add("FillGenres/all_countries", Genres, false);
    add("FillGenres/country", Genres, true);
    add("FillLanguages", Languages);
    add("CompleteRebuild/tv_view", Rebuild, false);
    add("CompleteRebuild/country_pick", Rebuild, true);
    add("Search/fold", SearchFold);
    add("Search/keystroke/first_letter", SearchKeystroke, false);
    add("Search/keystroke/first_word", SearchKeystroke, true);
}

}  // namespace
}  // namespace pelnatro

int main(int argc, char** argv) {
    // --peak-memory=gen:100000 or --peak-memory=FILE: the memory figures only.
    constexpr std::string_view kPeak = "--peak-memory=";
    if (argc == 2 && std::string_view(argv[1]).substr(0, kPeak.size()) == kPeak) {
        return pelnatro::ReportPeakMemory(std::string(argv[1] + kPeak.size()));
    }
    for (std::size_t items : {1000, 10000, 100000}) {
        pelnatro::Register(std::to_string(items), "gen:" + std::to_string(items));
    }
    for (const char* file : {"iptvorg-full.xml", "iptvorg-channels.xml"}) {
        const std::string path = std::string(PELNATRO_SOURCE_DIR) + "/../shared/testdata/" + file;
        if (std::ifstream(path).good()) {
            pelnatro::Register(file, path);
        } else {
            std::fprintf(stderr, "%s not found: skipped\n", path.c_str());
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
