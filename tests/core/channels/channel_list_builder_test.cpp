/*
 * Checks the channel list builder and the country, genre and language boxes against a slow
 * reference that follows the window's logic step by step over record texts. The reference
 * namespace rebuilds each result with plain text scans (FindText, NaiveRecords, FieldValue) on
 * copies, and the tests compare it with BuildChannelList, BuildChannelNames, FillGenres and
 * FillLanguages. The fixture loads the sample catalogue once per suite and shares it with every
 * TEST_F. CompareWithReference runs the same comparison on any catalogue, walking the items each
 * box offers for each channel kind.
 */
#include "core/channels/ChannelListBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/catalogue/CatalogueText.h"
#include "core/catalogue/DisplayText.h"
#include "core/catalogue/TextFile.h"
#include "support/NaiveScan.h"
#include "support/TestSupport.h"

namespace pelnatro {
namespace {

using Strings = std::vector<std::string>;

// ---- The list builder and the boxes as the window's logic states them, step by step, on
// copies of texts scanned from the start. Slow, plain, and the yardstick for the real ones.
namespace reference {

using test::CutPiecewise;
using test::FindFrom;
using test::Len;
using test::NaiveRecords;

// Positions from FindText count from 1 and 0 means not found, so any hit, even at the very start,
// is above zero.
bool Contains(std::string_view text, std::string_view needle) {
    return FindText(text, needle) > 0;
}

// Builds a whole element such as "<ID>1</ID>". Matching on it keeps "<ID>12</ID>" from counting as
// ID 1.
std::string Element(std::string_view name, std::string_view value) {
    return "<" + std::string(name) + ">" + std::string(value) + "</" + std::string(name) + ">";
}

// For each value of field name in text: find the start tag, take the value, cut the element.
Strings Values(std::string_view text, const std::string& name) {
    const std::string open = "<" + name + ">";
    const std::string close = "</" + name + ">";
    std::string copy(text);
    Strings values;
    // The loop stops when no start tag is left, because FindText gives 0. Each pass cuts the
    // element it found, so the next search meets the next one.
    while (auto s = static_cast<std::int64_t>(FindText(copy, open))) {
        // The close tag is looked for only after this start tag, so a close tag that appears
        // earlier in the text is not paired with it.
        std::int64_t e = FindFrom(copy, close, s + Len(open));
        values.emplace_back(FieldValue(copy, name));
        // With no close tag (e is 0), the cut asks for the whole text's length from s, which takes
        // the rest of the text. Otherwise it spans the start tag through the close tag, for
        // example s=5, open and close of lengths 4 and 5 with the close tag at 12, giving
        // 12-5+5=12 characters.
        CutPiecewise(copy, s, e == 0 ? Len(copy) : e - s + Len(close));
    }
    return values;
}

// Every record of the section is checked and each match overwrites id, so the last record with
// that exact name wins: two Languages records called English give the later one's ID. An unknown
// name gives an empty ID.
std::string LookUpId(std::string_view catalogue, std::string_view section, std::string_view name) {
    std::string id;
    for (const std::string& record : NaiveRecords(SectionText(catalogue, section).text)) {
        if (Contains(record, Element("name", name))) {
            id = FieldValue(record, "ID");
        }
    }
    return id;
}

// Names compare by display form through the collator, so "&lt;" sorts as "<". Names the collator
// finds equal fall back to raw bytes, so "ABC", "Abc" and "abc" end in that order.
void Sort(Strings& names, const LocaleCollator& collator) {
    std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
        int c = collator.Compare(DisplayForm(a), DisplayForm(b));
        return c != 0 ? c < 0 : a < b;
    });
}

ChannelList Build(std::string_view catalogue, ChannelKind kind, const ChannelFilters& filters,
                  const LocaleCollator& collator) {
    ChannelList list;
    // The kind is matched as a whole typeChannel element, so a record of kind 2 is never taken for
    // either kind.
    const std::string kindText = kind == ChannelKind::Radio ? "1" : "0";
    // Only the first TvChannels section is read. With no such section the list stays empty.
    auto s = static_cast<std::int64_t>(FindText(catalogue, "<TvChannels>"));
    if (s > 0) {
        std::size_t after =
            FindText(catalogue.substr(static_cast<std::size_t>(s) + 11), "</TvChannels>");
        // e is the 1-based position of the close tag. For "<TvChannels><Record/></TvChannels>":
        // s=1, the search starts at index 12, after=10, so e=1+12+10-1=22 and the copy takes
        // 22-1-12=9 characters, "<Record/>".
        auto e = after == 0 ? 0 : s + 12 + static_cast<std::int64_t>(after) - 1;
        for (const std::string& record : NaiveRecords(CopyText(catalogue, s + 12, e - s - 12))) {
            // Status must be exactly "True": "true" and "False" both drop the record.
            if (Contains(record, Element("typeChannel", kindText)) &&
                Contains(record, "<status>True</status>")) {
                list.listedRecords += record;
            }
        }
    }
    // Each filter rewrites listedRecords with only the records the test accepts. Catalogue order
    // stays as it was, and each later filter narrows what the earlier ones left.
    auto keep = [&list](auto&& wanted) {
        std::string kept;
        for (const std::string& record : NaiveRecords(list.listedRecords)) {
            if (wanted(record)) {
                kept += record;
            }
        }
        list.listedRecords = kept;
    };
    if (filters.language != kAllLanguages) {
        // An unknown language leaves id empty. Then only records holding the empty element
        // "<languageID></languageID>" pass, which empties the list when no record has one.
        std::string id = LookUpId(catalogue, "Languages", filters.language);
        keep([&](const std::string& r) { return Contains(r, Element("languageID", id)); });
    }
    if (filters.country != kAllCountries) {
        std::string id = LookUpId(catalogue, "Countries", filters.country);
        keep([&](const std::string& r) { return Contains(r, Element("countryID", id)); });
    }
    if (filters.genre != kAllGenres) {
        std::string id = LookUpId(catalogue, "Genres", filters.genre);
        // links gathers every ChannelToGenre record of the chosen genre. A channel is kept when
        // its ID appears as a whole channelID element in any of them.
        std::string links;
        for (const std::string& record :
             NaiveRecords(SectionText(catalogue, "ChannelToGenre").text)) {
            if (Contains(record, Element("genreID", id))) {
                links += record;
            }
        }
        keep([&](const std::string& r) {
            return Contains(links, Element("channelID", FieldValue(r, "ID")));
        });
    }
    // Names are taken in stored form, with entities such as "&amp;" kept, one per listed record,
    // and only then sorted.
    for (const std::string& record : NaiveRecords(list.listedRecords)) {
        list.names.emplace_back(FieldValue(record, "name"));
    }
    Sort(list.names, collator);
    return list;
}

// Names of the records of a section holding "<ID>v</ID>", for each v of field in the set.
Strings NamesOf(std::string_view catalogue, std::string_view section, const std::string& set,
                const std::string& field) {
    Strings names;
    // The outer loop follows the set's order and every section record holding the ID adds its
    // name, so one ID shared by two records yields two names. The caller sorts afterwards.
    for (const std::string& v : Values(set, field)) {
        for (const std::string& record : NaiveRecords(SectionText(catalogue, section).text)) {
            if (Contains(record, Element("ID", v))) {
                names.emplace_back(FieldValue(record, "name"));
            }
        }
    }
    return names;
}

Strings FillGenres(std::string_view catalogue, std::string_view listed, std::string_view country,
                   const LocaleCollator& collator) {
    Strings items{"All genres"};
    // The wildcard is tested by its literal text. With no country chosen, every genre name is
    // returned in section order, unsorted and whether any channel uses it or not.
    if (country == "All countries") {
        for (const std::string& name : Values(SectionText(catalogue, "Genres").text, "name")) {
            items.push_back(name);
        }
        return items;
    }
    // Only listed records whose countryID matches this ID give channel IDs, so an unknown country
    // gives an empty idList and the box holds only "All genres".
    std::string countryId = LookUpId(catalogue, "Countries", country);
    std::string idList;
    for (const std::string& record : NaiveRecords(listed)) {
        if (Contains(record, Element("countryID", countryId))) {
            idList += Element("ID", FieldValue(record, "ID"));
        }
    }
    std::string set;
    // Each link whose channelID is one of those IDs adds its genreID once. The duplicate test
    // takes the whole element, so genre 12, met before genre 1, does not hide it.
    for (const std::string& record : NaiveRecords(SectionText(catalogue, "ChannelToGenre").text)) {
        std::string c(FieldValue(record, "channelID"));
        std::string g(FieldValue(record, "genreID"));
        for (const std::string& v : Values(idList, "ID")) {
            if (v == c && !Contains(set, Element("genreID", g))) {
                // Inserting at position 1 puts each new element in front. The set's order does not
                // matter, since the names are sorted afterwards.
                InsertText(set, Element("genreID", g), 1);
            }
        }
    }
    Strings names = NamesOf(catalogue, "Genres", set, "genreID");
    Sort(names, collator);
    items.insert(items.end(), names.begin(), names.end());
    return items;
}

Strings FillLanguages(std::string_view catalogue, std::string_view listed,
                      const LocaleCollator& collator) {
    std::string set;
    // Collects each distinct languageID of the listed records once. Names are looked up only for
    // those, so a language no listed channel uses never reaches the box.
    for (const std::string& v : Values(listed, "languageID")) {
        if (!Contains(set, Element("languageID", v))) {
            InsertText(set, Element("languageID", v), 1);
        }
    }
    Strings names = NamesOf(catalogue, "Languages", set, "languageID");
    Sort(names, collator);
    Strings items{"All languages"};
    items.insert(items.end(), names.begin(), names.end());
    return items;
}

}  // namespace reference

// Defaults are the wildcard texts the boxes show first. The arguments follow ChannelFilters' field
// order: country, genre, language.
ChannelFilters Filters(std::string country = "All countries", std::string genre = "All genres",
                       std::string language = "All languages") {
    return ChannelFilters{std::move(country), std::move(genre), std::move(language)};
}

class ChannelListBuilderTest : public ::testing::Test {
protected:
    // The catalogue is read once for the whole suite and shared by every test through demo_.
    // TearDownTestSuite frees it.
    static void SetUpTestSuite() { demo_ = new std::string(LoadTextFile(test::SampleCatalogue())); }
    static void TearDownTestSuite() { delete demo_; }

    Strings Names(ChannelKind kind, const ChannelFilters& filters) const {
        return BuildChannelList(*demo_, kind, filters, root_).names;
    }

    static std::string* demo_;
    // Each test gets its own collator for the "C" locale.
    LocaleCollator root_{"C"};
};

std::string* ChannelListBuilderTest::demo_ = nullptr;

// ---- On the sample catalogue

TEST_F(ChannelListBuilderTest, TvListKeepsKindZeroWithStatusTrueSortedByDisplayForm) {
    // Left out: "Télé Enfants" (status False), "Catch-up Library" (kind 2), every radio.
    const Strings expected = {
        "Alpen TV",       "arena sport",       "AT&amp;T News",       "Cinéma Étoile",
        "Coastline News", "Fußball Eins",      "Kinderkanal Bär",     "Kulturkanal",
        "Kulturkanal",    "Liberty Movies",    "Nordlicht TV",        "Norðurljós TV",
        "Ökokanal",       "Ópera Viva",        "Paris Première Info", "Q&amp;A &lt;Live&gt;",
        "Sol y Mar TV",   "Südwest Fernsehen", "Thames Valley TV",    "Vecherniy Efir",
        "Zeitgeist 24",   "Культура ТВ",       "Первый городской",    "Спорт Плюс",
        "さくらアニメ",   "東京ニュース",
    };
    // Sorting is case-blind here: "arena sport" falls between "Alpen TV" and "AT&amp;T News". The
    // two Kulturkanal records both appear.
    EXPECT_EQ(Names(ChannelKind::Tv, Filters()), expected);
}

TEST_F(ChannelListBuilderTest, RadioListLeavesOutStatusOtherThanTrue) {
    // "Bergfunk Radio" has status "true" and "Prairie Gospel" "False".
    const Strings expected = {
        "Highland Music", "Radio Côte d'Azur", "Radio Rheinwelle",    "Radio Sol",   "Reykjavík FM",
        "Route 66 Radio", "Wiener Welle",      "World Service Relay", "Радио Волна", "ラジオ東京"};
    EXPECT_EQ(Names(ChannelKind::Radio, Filters()), expected);
}

TEST_F(ChannelListBuilderTest, ListedRecordsAreTheWholeRecordsInCatalogueOrder) {
    ChannelList list = BuildChannelList(*demo_, ChannelKind::Tv, Filters("Österreich"), root_);
    const std::string first =
        "<Record><ID>8</ID><name>Alpen TV</name><link>http://127.0.0.1:8080/media/alpen-tv.mp4"
        "</link><description>Mountains, weather and the news of the Alps.</description>"
        "<typeChannel>0</typeChannel><status>True</status><countryID>6</countryID>"
        "<languageID>2</languageID></Record>";
    // listedRecords keeps each record whole, byte for byte, starting with the first matching
    // record of the catalogue.
    ASSERT_EQ(list.listedRecords.substr(0, first.size()), first);
    EXPECT_EQ(reference::NaiveRecords(list.listedRecords).size(), 3u);
    EXPECT_EQ(list.names, (Strings{"Alpen TV", "Kulturkanal", "Ökokanal"}));
}

TEST_F(ChannelListBuilderTest, FiltersCombine) {
    struct Case {
        ChannelKind kind;
        ChannelFilters filters;
        Strings names;
    };
    const Case cases[] = {
        {ChannelKind::Tv,
         Filters("Deutschland"),
         {"Fußball Eins", "Kinderkanal Bär", "Kulturkanal", "Nordlicht TV", "Südwest Fernsehen",
          "Zeitgeist 24"}},
        // Genre 1 is News; the links of genre 12 (Culture) do not count as genre 1.
        {ChannelKind::Tv, Filters("Deutschland", "News"), {"Nordlicht TV", "Zeitgeist 24"}},
        {ChannelKind::Tv,
         Filters("All countries", "Culture"),
         {"Kulturkanal", "Kulturkanal", "Ópera Viva", "Südwest Fernsehen", "Культура ТВ"}},
        {ChannelKind::Tv,
         Filters("All countries", "Documentary"),
         {"Alpen TV", "Ökokanal", "Südwest Fernsehen"}},
        {ChannelKind::Radio,
         Filters("All countries", "Music", "Deutsch"),
         {"Radio Rheinwelle", "Wiener Welle"}},
        // Two Languages records are called English: the later one (ID 7) counts.
        {ChannelKind::Tv,
         Filters("All countries", "All genres", "English"),
         {"AT&amp;T News", "Liberty Movies", "Q&amp;A &lt;Live&gt;"}},
        {ChannelKind::Radio,
         Filters("United Kingdom", "All genres", "English"),
         {"World Service Relay"}},
        {ChannelKind::Tv, Filters("Россия", "Sports", "Русский"), {"Спорт Плюс"}},
        // Names match byte for byte, in stored form.
        {ChannelKind::Tv, Filters("россия"), {}},
        {ChannelKind::Tv, Filters("Atlantis"), {}},
        {ChannelKind::Tv, Filters("All countries", "Opera"), {}},
        {ChannelKind::Tv, Filters("All countries", "All genres", "Klingon"), {}},
        {ChannelKind::Tv, Filters("Canada"), {}},
        {ChannelKind::Tv, Filters("Ísland", "News"), {}},
        // A genre only a status-False channel has.
        {ChannelKind::Radio, Filters("All countries", "Religion"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filters.country + " / " + c.filters.genre + " / " + c.filters.language);
        ChannelList list = BuildChannelList(*demo_, c.kind, c.filters, root_);
        EXPECT_EQ(list.names, c.names);
        // One name per listed record: the count of records must equal the count of names for every
        // case.
        EXPECT_EQ(reference::NaiveRecords(list.listedRecords).size(), c.names.size());
    }
}

TEST_F(ChannelListBuilderTest, CountryBoxListsTheSectionInDocumentOrder) {
    const Strings expected = {"All countries",  "Deutschland", "France",     "Россия",
                              "United Kingdom", "日本",        "Österreich", "United States",
                              "Ísland",         "España",      "Canada"};
    // Countries keep section order, unsorted, after the wildcard item.
    EXPECT_EQ(FillCountries(*demo_), expected);
}

TEST_F(ChannelListBuilderTest, GenreBox) {
    // The genre box is fed the records of a list built for the same kind and country, as the
    // window would do.
    auto genres = [this](ChannelKind kind, const std::string& country) {
        ChannelList list = BuildChannelList(*demo_, kind, Filters(country), root_);
        return FillGenres(*demo_, list.listedRecords, country, root_);
    };
    // No country: every genre in document order, whether used or not.
    EXPECT_EQ(genres(ChannelKind::Tv, "All countries"),
              (Strings{"All genres", "News", "Movies", "Kids", "Sports", "Music", "Culture",
                       "Documentary", "Entertainment", "Religion"}));
    // Genre 12 is met before genre 1: the set test takes the whole element, so both stay.
    EXPECT_EQ(genres(ChannelKind::Tv, "Deutschland"),
              (Strings{"All genres", "Culture", "Documentary", "Kids", "News", "Sports"}));
    EXPECT_EQ(genres(ChannelKind::Radio, "Deutschland"), (Strings{"All genres", "Music"}));
    // Channels without any genre link, a country without channels, an unknown country.
    EXPECT_EQ(genres(ChannelKind::Tv, "Ísland"), (Strings{"All genres"}));
    EXPECT_EQ(genres(ChannelKind::Tv, "Canada"), (Strings{"All genres"}));
    EXPECT_EQ(genres(ChannelKind::Tv, "Atlantis"), (Strings{"All genres"}));
}

TEST_F(ChannelListBuilderTest, LanguageBoxOffersTheLanguagesOfTheListedChannels) {
    ChannelList tv = BuildChannelList(*demo_, ChannelKind::Tv, Filters(), root_);
    // Both records called English are used (IDs 1 and 7); Esperanto is used by none.
    EXPECT_EQ(FillLanguages(*demo_, tv.listedRecords, root_),
              (Strings{"All languages", "Deutsch", "English", "English", "Español", "Français",
                       "Íslenska", "Русский", "日本語"}));
    ChannelList austria = BuildChannelList(*demo_, ChannelKind::Tv, Filters("Österreich"), root_);
    EXPECT_EQ(FillLanguages(*demo_, austria.listedRecords, root_),
              (Strings{"All languages", "Deutsch"}));
    // No listed records leave only the wildcard item.
    EXPECT_EQ(FillLanguages(*demo_, "", root_), (Strings{"All languages"}));
}

TEST_F(ChannelListBuilderTest, EmptySectionsLeaveOnlyTheFirstItem) {
    const std::string catalogue =
        "<ADD><TvChannels/><ChannelToGenre/><Countries/><Languages/><Genres/></ADD>";
    EXPECT_EQ(FillCountries(catalogue), (Strings{"All countries"}));
    EXPECT_EQ(FillGenres(catalogue, "", "All countries", root_), (Strings{"All genres"}));
    EXPECT_EQ(FillLanguages(catalogue, "", root_), (Strings{"All languages"}));
    // Both an empty catalogue and one with empty sections must give an empty list rather than
    // fail.
    EXPECT_TRUE(BuildChannelList(catalogue, ChannelKind::Tv, Filters(), root_).names.empty());
    EXPECT_TRUE(BuildChannelList("", ChannelKind::Radio, Filters(), root_).names.empty());
}

TEST_F(ChannelListBuilderTest, FindRowByName) {
    const Strings rows = Names(ChannelKind::Tv, Filters());
    // first is the index of the first Kulturkanal row; the two equal rows sit side by side after
    // sorting.
    const int first =
        static_cast<int>(std::find(rows.begin(), rows.end(), "Kulturkanal") - rows.begin());
    struct Case {
        std::string_view name;
        bool byName;
        std::string_view playing;
        int expected;
    };
    // A non-empty name is used even when byName is false; the playing channel counts only when the
    // name is empty and byName is false. -1 means no row.
    const Case cases[] = {
        {"Kulturkanal", true, "", first + 1},  // two equal rows: the later one
        {"kulturkanal", true, "", -1},
        {"Alpen TV", false, "Zeitgeist 24", 0},
        {"", false, "Alpen TV", 0},  // an empty name means the playing channel
        {"", true, "Alpen TV", -1},
        {"", false, "", -1},
        {"Gone", true, "", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindRowByName(rows, c.name, c.byName, c.playing), c.expected) << c.name;
    }
}

TEST(SortNamesTest, SortsByDisplayFormCaseBlindThenByBytes) {
    LocaleCollator root("");
    Strings names = {"x&gt;a", "abc", "x&lt;b", "ABC", "Abc", "b"};
    // The collator for "" counts "abc", "Abc" and "ABC" as equal, so the byte order of the names
    // settles their order.
    SortNames(names, root);
    // "<" sorts before ">", although "&gt;" sorts before "&lt;" as bytes.
    EXPECT_EQ(names, (Strings{"ABC", "Abc", "abc", "b", "x&lt;b", "x&gt;a"}));
}

// German sorts "Ö" with "O", and Swedish sorts it after "Z".
TEST(SortNamesTest, FollowsTheLocale) {
    Strings german = {"Zeitgeist", "Ökokanal", "Ost"};
    Strings swedish = german;
    SortNames(german, LocaleCollator("de_DE.UTF-8"));
    SortNames(swedish, LocaleCollator("sv_SE.UTF-8"));
    EXPECT_EQ(german, (Strings{"Ökokanal", "Ost", "Zeitgeist"}));
    EXPECT_EQ(swedish, (Strings{"Ost", "Zeitgeist", "Ökokanal"}));
}

TEST(LocaleCollatorTest, CompareAndSortKeyAgree) {
    const Strings texts = {"a",        "A", "á", "b",  "B",    "é",   "e", "",     "10", "9", "Ö",
                           "\xFF\xFE", "ж", "Ж", "日", "AT&T", "A T", "ä", "\xC3", "zz", "Z"};
    // The locales include an empty name, the C and POSIX locales and a name no system knows. The
    // texts include bytes that are not valid UTF-8, such as a lone "\xC3" lead byte.
    for (const char* locale : {"", "C", "POSIX", "C.UTF-8", "de_DE.UTF-8", "sv_SE", "xx_YY"}) {
        LocaleCollator collator(locale);
        EXPECT_EQ(collator.Compare("abc", "ABC"), 0) << locale;
        EXPECT_LT(collator.Compare("e", "é"), 0) << locale;
        for (const std::string& a : texts) {
            for (const std::string& b : texts) {
                int byCompare = collator.Compare(a, b);
                // Only the signs are compared, for each of the 21×21 ordered pairs. A sort by key
                // must therefore order like a sort by Compare.
                int byKey = collator.SortKey(a).compare(collator.SortKey(b));
                EXPECT_EQ(byCompare < 0, byKey < 0) << locale << ": " << a << " / " << b;
                EXPECT_EQ(byCompare == 0, byKey == 0) << locale << ": " << a << " / " << b;
            }
        }
    }
}

// ---- Against the step-by-step logic

// Every box pick that matters on one catalogue: both kinds, each country, genre and
// language of the boxes (the first items of each on big catalogues), and combinations.
void CompareWithReference(const std::string& catalogue, std::vector<ChannelKind> kinds,
                          std::size_t most) {
    // One collator serves the builder and the reference alike, so any difference comes from the
    // scanning logic and not from sorting.
    LocaleCollator collator("en_US.UTF-8");
    const Strings countries = FillCountries(catalogue);
    for (ChannelKind kind : kinds) {
        const ChannelList all = BuildChannelList(catalogue, kind, Filters(), collator);
        const ChannelList expectedAll = reference::Build(catalogue, kind, Filters(), collator);
        ASSERT_EQ(all.names, expectedAll.names);
        ASSERT_EQ(all.listedRecords, expectedAll.listedRecords);
        // The language box uses the languages of the whole unfiltered list. Its last item is
        // reused below in the combined filter for each country.
        const Strings languages = FillLanguages(catalogue, all.listedRecords, collator);
        ASSERT_EQ(languages, reference::FillLanguages(catalogue, all.listedRecords, collator));
        const Strings allGenres =
            FillGenres(catalogue, all.listedRecords, "All countries", collator);
        // Index 0 is the wildcard item and is skipped. most caps the picks per box, so a value of
        // 3 tries the first three countries.
        for (std::size_t i = 1; i < countries.size() && i <= most; ++i) {
            SCOPED_TRACE(countries[i]);
            const ChannelList list =
                BuildChannelList(catalogue, kind, Filters(countries[i]), collator);
            const ChannelList expected =
                reference::Build(catalogue, kind, Filters(countries[i]), collator);
            ASSERT_EQ(list.names, expected.names);
            ASSERT_EQ(list.listedRecords, expected.listedRecords);
            // BuildChannelNames must show, row by row, the same names the reference sorts.
            const CollatedNames rows =
                BuildChannelNames(catalogue, kind, Filters(countries[i]), collator);
            Strings shown;
            for (std::size_t row = 0; row < rows.size(); ++row) {
                shown.emplace_back(rows.Name(row));
            }
            ASSERT_EQ(shown, expected.names);
            const Strings genres =
                FillGenres(catalogue, list.listedRecords, countries[i], collator);
            ASSERT_EQ(genres,
                      reference::FillGenres(catalogue, list.listedRecords, countries[i], collator));
            ASSERT_EQ(FillLanguages(catalogue, list.listedRecords, collator),
                      reference::FillLanguages(catalogue, list.listedRecords, collator));
            // A country whose genre box offers more than the wildcard is also tried with its last
            // genre and the last language together, so all three filters apply at once.
            if (genres.size() > 1) {
                const ChannelFilters f = Filters(countries[i], genres.back(), languages.back());
                ASSERT_EQ(BuildChannelList(catalogue, kind, f, collator).listedRecords,
                          reference::Build(catalogue, kind, f, collator).listedRecords);
            }
        }
        // Genres and languages are also tried alone over all countries, each up to most picks.
        for (std::size_t i = 1; i < allGenres.size() && i <= most; ++i) {
            const ChannelFilters f = Filters("All countries", allGenres[i]);
            ASSERT_EQ(BuildChannelList(catalogue, kind, f, collator).names,
                      reference::Build(catalogue, kind, f, collator).names)
                << allGenres[i];
        }
        for (std::size_t i = 1; i < languages.size() && i <= most; ++i) {
            const ChannelFilters f = Filters("All countries", "All genres", languages[i]);
            ASSERT_EQ(BuildChannelList(catalogue, kind, f, collator).names,
                      reference::Build(catalogue, kind, f, collator).names)
                << languages[i];
        }
    }
}

TEST_F(ChannelListBuilderTest, MatchesTheStepByStepLogicOnTheSample) {
    CompareWithReference(*demo_, {ChannelKind::Tv, ChannelKind::Radio}, 100);
}

TEST(ChannelListBuilderRealTest, MatchesTheStepByStepLogicOnARealCatalogue) {
    // It has no radio stations; the step-by-step logic is slow, so a few picks of each box.
    CompareWithReference(LoadTextFile(test::SharedTestData() / "iptvorg-2k.xml"), {ChannelKind::Tv},
                         3);
}

// Texts no DOM writes: values holding tags of their own still give what the plain scan
// gives.
TEST(ChannelListBuilderRealTest, MatchesTheStepByStepLogicOnOddValues) {
    // Some values hold a start tag of their own, as in "<languageID>a<languageID>2</languageID>"
    // and "<ID>a<ID>2</ID>". ID and channelID tags also cross in record 3, so the builder must
    // read these texts exactly as the plain scan does.
    const std::string catalogue =
        "<TvChannels>"
        "<Record><ID>1</ID><name>One</name><typeChannel>0</typeChannel><status>True</status>"
        "<countryID>1</countryID><languageID>a<languageID>2</languageID></Record>"
        "<Record><ID>2</ID><name>Two</name><typeChannel>0</typeChannel><status>True</status>"
        "<countryID>1</countryID><languageID>2</languageID></Record>"
        "<Record><ID>3</channelID><channelID>1</ID><name>Three</name><typeChannel>0"
        "</typeChannel><status>True</status><countryID>1</countryID><languageID/></Record>"
        "</TvChannels><ChannelToGenre>"
        "<Record><ID>1</ID><channelID>1</channelID><genreID>x<genreID>5</genreID></Record>"
        "<Record><ID>2</ID><channelID>2</channelID><genreID>5</genreID></Record>"
        "<Record><ID>3</ID><channelID>3</channelID><genreID>7</genreID></Record>"
        "<Record><ID>4</ID><channelID>3</channelID><genreID>5</genreID></Record>"
        "</ChannelToGenre><Countries><Record><ID>1</ID><name>Land</name></Record></Countries>"
        "<Languages><Record><ID>2</ID><name>L2</name></Record>"
        "<Record><ID>a<ID>2</ID><name>La2</name></Record></Languages>"
        "<Genres><Record><ID>5</ID><name>G5</name></Record>"
        "<Record><ID>x<ID>5</ID><name>Gx5</name></Record>"
        "<Record><ID>7</ID><name>G7</name></Record></Genres>";
    LocaleCollator collator("");
    // Each genre is tried under the one country "Land", the wildcard included, so every path
    // through the genre filter meets the odd values.
    for (const char* genre : {"All genres", "G5", "Gx5", "G7"}) {
        const ChannelList list =
            BuildChannelList(catalogue, ChannelKind::Tv, Filters("Land", genre), collator);
        const ChannelList expected =
            reference::Build(catalogue, ChannelKind::Tv, Filters("Land", genre), collator);
        EXPECT_EQ(list.names, expected.names) << genre;
        EXPECT_EQ(FillGenres(catalogue, list.listedRecords, "Land", collator),
                  reference::FillGenres(catalogue, list.listedRecords, "Land", collator))
            << genre;
        EXPECT_EQ(FillLanguages(catalogue, list.listedRecords, collator),
                  reference::FillLanguages(catalogue, list.listedRecords, collator))
            << genre;
    }
}

}  // namespace
}  // namespace pelnatro
