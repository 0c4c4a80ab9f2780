// A playlist's countries and languages find the catalogue's records whatever language or
// code they are written in: a table of cases against the sample catalogue (German and native
// names) and a real-world one (English names), every country and language of the real-world
// catalogue named in other languages, and a playlist's refresh through the catalogue merge.

#include <gtest/gtest.h>

#include <unicode/uloc.h>
#include <unicode/unistr.h>

#include <iostream>
#include <map>

#include "core/catalogue/CatalogueMerge.h"
#include "core/catalogue/XmlDom.h"
#include "core/sources/M3uPlaylist.h"
#include "core/sources/RegionNames.h"
#include "core/sources/SourceCatalogue.h"
#include "support/TestSupport.h"

namespace pelnatro::test {
namespace {

XmlNode Section(const XmlDocument& doc, std::string_view name) {
    return FindDataRoot(doc).FindChild("ADD").FindChild(name);
}

struct NameCase {
    std::string item;
    std::string record;  // the record's name RecordName gives
};

// Runs the cases in order through one RegionNames, as a playlist's entries go through it.
void ExpectRecords(const std::filesystem::path& catalogue, RegionKind kind,
                   const std::vector<NameCase>& cases) {
    XmlDocument doc = XmlDocument::LoadFile(catalogue);
    RegionNames names(kind, Section(doc, kind == RegionKind::Country ? "Countries" : "Languages"));
    for (const NameCase& c : cases) {
        EXPECT_EQ(names.RecordName(c.item), c.record) << "item \"" << c.item << "\"";
    }
}

TEST(RegionNamesTest, CountriesOfTheSampleCatalogueInItsOwnLanguages) {
    ExpectRecords(SampleCatalogue(), RegionKind::Country,
                  {
                      {"DE", "Deutschland"},
                      {"de", "Deutschland"},
                      {"DEU", "Deutschland"},
                      {"Germany", "Deutschland"},
                      {"Deutschland", "Deutschland"},
                      {" DEUTSCHLAND ", "Deutschland"},
                      {"Allemagne", "Deutschland"},
                      {"Германия", "Deutschland"},
                      {"UK", "United Kingdom"},
                      {"GB", "United Kingdom"},
                      {"gb", "United Kingdom"},
                      {"Royaume-Uni", "United Kingdom"},
                      {"JP", "日本"},
                      {"Japan", "日本"},
                      {"RU", "Россия"},
                      {"Russia", "Россия"},
                      {"AT", "Österreich"},
                      {"Austria", "Österreich"},
                      {"OSTERREICH", "Österreich"},
                      {"Iceland", "Ísland"},
                      {"ES", "España"},
                      {"US", "United States"},
                      {"USA", "United States"},
                      // Regions the catalogue lacks: a code is named in English, a name as
                      // written, and every later item of that region joins the first.
                      {"IT", "Italy"},
                      {"Italie", "Italy"},
                      {"Belgique", "Belgique"},
                      {"BE", "Belgique"},
                      {"Belgium", "Belgique"},
                      // Nothing ICU knows stays as written.
                      {"QQ", "QQ"},
                      {"ZZ", "ZZ"},
                      {"Atlantis", "Atlantis"},
                      {"", ""},
                  });
}

TEST(RegionNamesTest, LanguagesOfTheSampleCatalogueInItsOwnLanguages) {
    ExpectRecords(SampleCatalogue(), RegionKind::Language,
                  {
                      {"German", "Deutsch"},
                      {"de", "Deutsch"},
                      {"deu", "Deutsch"},
                      {"ger", "Deutsch"},
                      {"Deutsch", "Deutsch"},
                      {"allemand", "Deutsch"},
                      {"en", "English"},
                      {"eng", "English"},
                      {"Englisch", "English"},
                      {"Japanese", "日本語"},
                      {"ja", "日本語"},
                      {"ru", "Русский"},
                      {"Russian", "Русский"},
                      {"Icelandic", "Íslenska"},
                      {"islenska", "Íslenska"},
                      {"Spanish", "Español"},
                      {"spa", "Español"},
                      {"Esperanto", "Esperanto"},
                      {"eo", "Esperanto"},
                      {"it", "Italian"},
                      {"Italiano", "Italian"},
                      // A language's code is in small letters: "DE" is no code.
                      {"DE", "DE"},
                      {"xx", "xx"},
                      {"Klingonish", "Klingonish"},
                  });
}

TEST(RegionNamesTest, TheRealWorldCatalogueInEnglish) {
    const std::filesystem::path catalogue = SharedTestData() / "iptvorg-2k.xml";
    ExpectRecords(catalogue, RegionKind::Country,
                  {
                      {"DE", "Germany"},
                      {"Deutschland", "Germany"},
                      {"Allemagne", "Germany"},
                      {"UK", "United Kingdom"},
                      {"TR", "Turkiye"},  // ICU's English says "Türkiye"
                      {"Türkei", "Turkiye"},
                      {"CZ", "Czech Republic"},
                      {"CI", "Ivory Coast"},
                      {"Côte d’Ivoire", "Ivory Coast"},
                      {"CD", "Democratic Republic of the Congo"},
                      {"KR", "South Korea"},
                      {"Corée du Sud", "South Korea"},
                  });
    ExpectRecords(catalogue, RegionKind::Language,
                  {
                      {"Deutsch", "German"},
                      {"deu", "German"},
                      {"de", "German"},
                      {"Español", "Spanish"},
                      {"fas", "Persian"},
                  });
}

// ICU's name of code in locale: a country's, or a language's.
std::string DisplayName(RegionKind kind, const std::string& code, const char* locale) {
    UChar buffer[256];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n =
        kind == RegionKind::Country
            ? uloc_getDisplayCountry(("und_" + code).c_str(), locale, buffer, 256, &status)
            : uloc_getDisplayLanguage(code.c_str(), locale, buffer, 256, &status);
    if (U_FAILURE(status) || status == U_USING_DEFAULT_WARNING || n <= 0) {
        return "";
    }
    std::string out;
    return icu::UnicodeString(buffer, n).toUTF8String(out);
}

// Every record of the real-world catalogue that ICU knows, named by its code and in German,
// French, Russian and Japanese, finds the record of its code: the one ICU's English names it
// by, else the first (several records may share a code). A foreign name that is another
// record's own name, as case and Latin accents fold, takes that one; one that other languages give
// to another code too is left out. The counters show the table held real work.
TEST(RegionNamesTest, EveryRealWorldRecordByItsCodeAndInFourLanguages) {
    XmlDocument doc = XmlDocument::LoadFile(SharedTestData() / "iptvorg-full.xml");
    for (RegionKind kind : {RegionKind::Country, RegionKind::Language}) {
        XmlNode section = Section(doc, kind == RegionKind::Country ? "Countries" : "Languages");
        LocaleNameIndex index(kind);
        std::map<std::string, std::string> recordOfCode;
        std::map<std::string, std::string> names;  // folded: the first record's name
        for (XmlNode r = section.FirstChild(); !r.IsNull(); r = r.NextSibling()) {
            const std::string name = ElementText(r.FindChild("name"));
            names.emplace(FoldedName(name), name);
            const std::string code = index.CodeOf(name);
            if (!code.empty() && (recordOfCode.emplace(code, name).second ||
                                  FoldedName(name) == FoldedName(index.EnglishName(code)))) {
                if (FoldedName(recordOfCode[code]) != FoldedName(index.EnglishName(code))) {
                    recordOfCode[code] = name;
                }
            }
        }
        RegionNames regions(kind, section);
        std::size_t checked = 0;
        for (const auto& [code, name] : recordOfCode) {
            EXPECT_EQ(regions.RecordName(code), name) << "code " << code;
            for (const char* locale : {"de", "fr", "ru", "ja"}) {
                const std::string foreign = DisplayName(kind, code, locale);
                if (foreign.empty() || index.CodeOf(foreign) != code) {
                    continue;
                }
                ++checked;
                auto same = names.find(FoldedName(foreign));
                EXPECT_EQ(regions.RecordName(foreign), same != names.end() ? same->second : name)
                    << foreign << " (" << code << ")";
            }
        }
        if (kind == RegionKind::Country) {
            EXPECT_GE(recordOfCode.size(), 240u);  // of 251 records
            EXPECT_GE(checked, 900u);
        } else {
            EXPECT_GE(recordOfCode.size(), 500u);  // of 7,894 records, about 124 in use
            EXPECT_GE(checked, 1000u);
        }
        std::cout << recordOfCode.size() << " codes, " << checked << " foreign names\n";
    }
}

// A catalogue's Countries or Languages records: their names by ID.
std::map<std::string, std::string> RegionRecords(XmlNode root, std::string_view section) {
    std::map<std::string, std::string> out;
    for (XmlNode r = root.FindChild("ADD").FindChild(section).FirstChild(); !r.IsNull();
         r = r.NextSibling()) {
        out[ElementText(r.FindChild("ID"))] = ElementText(r.FindChild("name"));
    }
    return out;
}

void AppendRecord(XmlNode root, std::string_view section, std::string_view fields) {
    root.FindChild("ADD").FindChild(section).AppendChild("Record").raw().append_buffer(
        fields.data(), fields.size());
}

// A playlist written in codes, English and French names lands on the sample catalogue's
// "Deutschland" and "Deutsch"; a region the catalogue lacks gets one record; and a record
// that an earlier refresh added for a region the catalogue has goes once nothing uses it.
TEST(RegionNamesTest, APlaylistRefreshTakesTheCataloguesRecords) {
    XmlDocument doc = XmlDocument::LoadFile(SampleCatalogue());
    XmlNode root = FindDataRoot(doc);
    // What the earlier rule left: "Germany" added beside "Deutschland", and a channel on it.
    AppendRecord(root, "Countries", "<ID>p:c:1</ID><name>Germany</name>");
    AppendRecord(
        root, "TvChannels",
        "<ID>s1:1</ID><name>Eins</name><link>http://h/1</link><countryID>p:c:1</countryID>");
    const std::map<std::string, std::string> countriesBefore = RegionRecords(root, "Countries");
    const std::map<std::string, std::string> languagesBefore = RegionRecords(root, "Languages");

    M3uPlaylist playlist = ParseM3uPlaylist(
        "#EXTM3U\n"
        "#EXTINF:-1 tvg-country=\"DE\" tvg-language=\"de\",Eins\nhttp://h/1\n"
        "#EXTINF:-1 tvg-country=\"Germany\" tvg-language=\"German\",Zwei\nhttp://h/2\n"
        "#EXTINF:-1 tvg-country=\"Allemagne\" tvg-language=\"deu\",Drei\nhttp://h/3\n"
        "#EXTINF:-1 tvg-country=\"QQ\" tvg-language=\"Deutsch\",Vier\nhttp://h/4\n"
        "#EXTINF:-1 tvg-country=\"IT\" tvg-language=\"it\",Fünf\nhttp://h/5\n"
        "#EXTINF:-1 tvg-country=\"Italie\" tvg-language=\"Italian\",Sechs\nhttp://h/6\n");
    ASSERT_EQ(playlist.entries.size(), 6u);
    SourceChanges changes;
    MergeSourceReply(root, SourceChangeReply("s1", playlist, root, changes));

    std::map<std::string, std::pair<std::string, std::string>> channels;  // name: country, lang
    for (XmlNode r = root.FindChild("ADD").FindChild("TvChannels").FirstChild(); !r.IsNull();
         r = r.NextSibling()) {
        if (ElementText(r.FindChild("ID")).starts_with("s1:")) {
            channels[ElementText(r.FindChild("name"))] = {ElementText(r.FindChild("countryID")),
                                                          ElementText(r.FindChild("languageID"))};
        }
    }
    const std::map<std::string, std::string> countries = RegionRecords(root, "Countries");
    const std::map<std::string, std::string> languages = RegionRecords(root, "Languages");
    for (const char* name : {"Eins", "Zwei", "Drei"}) {
        EXPECT_EQ(countries.at(channels.at(name).first), "Deutschland") << name;
        EXPECT_EQ(languages.at(channels.at(name).second), "Deutsch") << name;
    }
    EXPECT_EQ(languages.at(channels.at("Vier").second), "Deutsch");
    EXPECT_EQ(countries.at(channels.at("Vier").first), "QQ");
    EXPECT_EQ(countries.at(channels.at("Fünf").first), "Italy");
    EXPECT_EQ(channels.at("Fünf"), channels.at("Sechs"));
    EXPECT_EQ(languages.at(channels.at("Sechs").second), "Italian");

    // New: QQ and Italy, Italian; the stale "Germany" gone; every other record as it was.
    std::map<std::string, std::string> expected = countriesBefore;
    expected.erase("p:c:1");
    expected[channels.at("Vier").first] = "QQ";
    expected[channels.at("Fünf").first] = "Italy";
    EXPECT_EQ(countries, expected);
    expected = languagesBefore;
    expected[channels.at("Fünf").second] = "Italian";
    EXPECT_EQ(languages, expected);
}

}  // namespace
}  // namespace pelnatro::test
