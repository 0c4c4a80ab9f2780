// Drives the real pelnatro-cli program in temporary folders holding the sample catalogue.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/catalogue/XmlDom.h"
#include "core/channels/Manager.h"
#include "support/ChildProcess.h"
#include "support/TestSupport.h"

namespace pelnatro {
namespace {

using test::ChildOptions;
using test::ProgramResult;
using test::ReadFile;
using test::RunProgram;
using test::TempDir;
using test::WriteFile;

// Runs pelnatro-cli with args in folder cwd. The locale variables are replaced by
// LC_ALL=locale, so sorting and the localizer's file choice do not depend on the machine.
ProgramResult RunCli(const std::vector<std::string>& args, const std::filesystem::path& cwd,
                     const std::string& locale = "C") {
    // RunCli runs the program with cwd as its working directory, so commands given without
    // --folder read the catalogue from there.
    ChildOptions options;
    options.workingDir = cwd;
    options.environment = test::EnvironmentWithout({"LC_", "LANG"});
    // LC_ALL takes precedence over every other locale variable, which fixes the locale for the
    // child.
    options.environment->push_back("LC_ALL=" + locale);
    return RunProgram(test::ProgramDir() / "pelnatro-cli", args, options);
}

// Ends every line with \n, the last one included, as the program prints them; an empty list gives
// "".
std::string Lines(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* line : lines) {
        text += line;
        text += '\n';
    }
    return text;
}

// The country section is not sorted alphabetically. Every filters case expects it unchanged,
// whatever country, genre or mode is picked.
const std::string kCountries =
    Lines({"[countries]", "All countries", "Deutschland", "France", "Россия", "United Kingdom",
           "日本", "Österreich", "United States", "Ísland", "España", "Canada"});
// Genres in the catalogue's order, as the box shows them when no country is picked.
const std::string kAllGenresInOrder =
    Lines({"[genres]", "All genres", "News", "Movies", "Kids", "Sports", "Music", "Culture",
           "Documentary", "Entertainment", "Religion"});

// Each test gets its own temporary folder holding the sample catalogue as DataTV.xml, so files
// written by one test never reach another.
class CliTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::copy_file(test::SampleCatalogue(), dir / "DataTV.xml");
    }
    // pelnatro-cli --folder <dir> args...
    ProgramResult Run(std::vector<std::string> args, const std::string& locale = "C") {
        // Puts --folder first, before the command, so every command works on this test's folder.
        args.insert(args.begin(), {"--folder", dir.path().string()});
        return RunCli(args, dir.path(), locale);
    }

    TempDir dir;
};

struct OutputCase {
    const char* name;
    std::vector<std::string> args;
    std::string out;
};

class CliOutputTest : public CliTest, public ::testing::WithParamInterface<OutputCase> {};

// Standard output is compared whole, so the order, duplicates and display form of every name
// matter.
TEST_P(CliOutputTest, PrintsTheItemsInDisplayForm) {
    ProgramResult r = Run(GetParam().args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, GetParam().out);
    EXPECT_EQ(r.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Commands, CliOutputTest,
    ::testing::Values(
        // Only kind "0" with status exactly "True"; the duplicate name twice; escapes
        // resolved; ICU's root order in the C locale.
        OutputCase{
            "AllTvChannels",
            {"channels"},
            Lines({"Alpen TV",       "arena sport",       "AT&T News",           "Cinéma Étoile",
                   "Coastline News", "Fußball Eins",      "Kinderkanal Bär",     "Kulturkanal",
                   "Kulturkanal",    "Liberty Movies",    "Nordlicht TV",        "Norðurljós TV",
                   "Ökokanal",       "Ópera Viva",        "Paris Première Info", "Q&A <Live>",
                   "Sol y Mar TV",   "Südwest Fernsehen", "Thames Valley TV",    "Vecherniy Efir",
                   "Zeitgeist 24",   "Культура ТВ",       "Первый городской",    "Спорт Плюс",
                   "さくらアニメ",   "東京ニュース"})},
        OutputCase{"AllRadioStations",
                   {"channels", "--radio"},
                   Lines({"Highland Music", "Radio Côte d'Azur", "Radio Rheinwelle", "Radio Sol",
                          "Reykjavík FM", "Route 66 Radio", "Wiener Welle", "World Service Relay",
                          "Радио Волна", "ラジオ東京"})},
        OutputCase{"CountryAndGenre",
                   {"channels", "--country", "United States", "--genre", "Entertainment"},
                   Lines({"AT&T News", "Q&A <Live>"})},
        OutputCase{"GenreAcrossCountries",
                   {"channels", "--genre=Culture"},
                   Lines({"Kulturkanal", "Kulturkanal", "Ópera Viva", "Südwest Fernsehen",
                          "Культура ТВ"})},
        // Two languages are named "English": the later record's ID is the one used.
        OutputCase{"LanguageNamedTwice",
                   {"channels", "--language", "English"},
                   Lines({"AT&T News", "Liberty Movies", "Q&A <Live>"})},
        // A name given as the box shows it picks its stored form, whatever its escapes.
        OutputCase{"CountryNamedAsShown",
                   {"channels", "--country", "United States", "--language", "English"},
                   Lines({"AT&T News", "Liberty Movies", "Q&A <Live>"})},
        OutputCase{"FiltersOfTheTvView",
                   {"filters"},
                   kCountries + kAllGenresInOrder +
                       Lines({"[languages]", "All languages", "Deutsch", "English", "English",
                              "Español", "Français", "Íslenska", "Русский", "日本語"})},
        OutputCase{
            "CountryPickRefillsGenresAndLanguages",
            {"filters", "--country", "Deutschland"},
            kCountries + Lines({"[genres]", "All genres", "Culture", "Documentary", "Kids", "News",
                                "Sports", "[languages]", "All languages", "Deutsch"})},
        OutputCase{"GenrePickAfterCountry",
                   {"filters", "--country", "United States", "--genre", "News"},
                   kCountries + Lines({"[genres]", "All genres", "Entertainment", "Movies", "News",
                                       "[languages]", "All languages", "English"})},
        // Without a country the genre box keeps every genre in document order.
        OutputCase{"GenrePickAloneKeepsTheGenres",
                   {"filters", "--radio", "--genre", "Music"},
                   kCountries + kAllGenresInOrder +
                       Lines({"[languages]", "All languages", "Deutsch", "English", "English",
                              "Español", "Français", "Русский", "日本語"})},
        OutputCase{"CountryWithoutChannels",
                   {"filters", "--radio", "--country", "Canada"},
                   kCountries + Lines({"[genres]", "All genres", "[languages]", "All languages"})},
        OutputCase{"NoFavouritesYet", {"favourites", "list"}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// message only has to appear somewhere in standard error, next to the usage line.
struct UsageCase {
    const char* name;
    std::vector<std::string> args;
    const char* message;
};

class CliUsageTest : public CliTest, public ::testing::WithParamInterface<UsageCase> {};

// RunCli gets the arguments exactly as given, with no --folder added, so cases can test the global
// options and their position.
TEST_P(CliUsageTest, BadArgumentsExitWithTwoAndTheUsage) {
    ProgramResult r = RunCli(GetParam().args, dir.path());
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
    // Every argument error also prints the usage, and the check below shows that no settings or
    // favourites file was written.
    EXPECT_NE(r.err.find("usage: pelnatro-cli [--folder DIR] COMMAND"), std::string::npos);
    // Nothing was written.
    EXPECT_FALSE(std::filesystem::exists(dir / "favourites.xml"));
    EXPECT_FALSE(std::filesystem::exists(dir / "settings.xml"));
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CliUsageTest,
    ::testing::Values(
        UsageCase{"NoCommand", {}, "no command"},
        UsageCase{"UnknownCommand", {"play"}, "unknown command play"},
        UsageCase{"UnknownGlobalOption", {"--verbose", "channels"}, "unknown option --verbose"},
        UsageCase{"FolderWithoutValue", {"--folder"}, "--folder needs a value"},
        UsageCase{"UnknownOption", {"channels", "--tv"}, "unknown option --tv"},
        UsageCase{"MissingValue", {"channels", "--country"}, "--country needs a value"},
        UsageCase{"RepeatedOption",
                  {"channels", "--genre", "News", "--genre", "Music"},
                  "--genre is given twice"},
        UsageCase{"FlagWithValue", {"channels", "--radio=yes"}, "--radio takes no value"},
        UsageCase{"LanguageIsNotAFiltersOption",
                  {"filters", "--language", "English"},
                  "unknown option --language"},
        UsageCase{"ExtraArgument", {"channels", "News"}, "unexpected argument News"},
        UsageCase{"FavouritesWithoutAction", {"favourites"}, "favourites needs"},
        UsageCase{"UnknownFavouritesAction", {"favourites", "sort"}, "unknown favourites action"},
        UsageCase{"AddWithoutName", {"favourites", "add", "--radio"}, "missing argument"},
        UsageCase{"RemoveTwoNames", {"favourites", "remove", "a", "b"}, "unexpected argument b"},
        UsageCase{"SetWithoutValue", {"settings", "set", "skin"}, "missing argument"},
        UsageCase{"KeyThatIsNoElementName",
                  {"settings", "set", "a<b", "1"},
                  "\"a<b\" is not a settings key"},
        UsageCase{
            "ControlCharacterInValue", {"settings", "set", "skin", "1\x01"}, "control characters"},
        UsageCase{"TextWithoutKey", {"text", "--language", "German"}, "missing argument"}),
    [](const auto& info) { return std::string(info.param.name); });

// Unlike UsageCase, message must match standard error exactly, with no usage text.
struct NameCase {
    const char* name;
    std::vector<std::string> args;
    const char* message;  // the whole of standard error after "pelnatro-cli: "
};

class CliNameTest : public CliTest, public ::testing::WithParamInterface<NameCase> {};

// Names and values that pick nothing end with 2, print nothing on standard output and write no
// file.
TEST_P(CliNameTest, NamesThatPickNothingExitWithTwoAndTheClosestNames) {
    ProgramResult r = Run(GetParam().args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "pelnatro-cli: " + std::string(GetParam().message) + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "favourites.xml"));
    EXPECT_FALSE(std::filesystem::exists(dir / "settings.xml"));
}

// The cases cover countries, genres, languages, shared channel names, channel IDs and setting
// values. Suggestions list at most three names, the closest first, and a name shared by several
// records is offered once.
INSTANTIATE_TEST_SUITE_P(
    Names, CliNameTest,
    ::testing::Values(
        NameCase{"CountryFarFromEveryName",
                 {"channels", "--country", "Atlantis"},
                 "unknown country \"Atlantis\"; pelnatro-cli filters shows the names"},
        NameCase{"CountryInAnotherCase",
                 {"channels", "--country", "österreich"},
                 "unknown country \"österreich\"; did you mean \"Österreich\"?"},
        NameCase{"GenrePartOfAName",
                 {"channels", "--radio", "--genre", "Sport"},
                 "unknown genre \"Sport\"; did you mean \"Sports\"?"},
        // "English" names two languages and is offered once.
        NameCase{"LanguageNamedTwice",
                 {"channels", "--language", "englsh"},
                 "unknown language \"englsh\"; did you mean \"English\"?"},
        NameCase{"TwoCloseNamesNearestFirst",
                 {"channels", "--country", "United"},
                 "unknown country \"United\"; did you mean \"United States\" or \"United "
                 "Kingdom\"?"},
        // Four countries hold "an"; the three nearest are offered.
        NameCase{"AtMostThreeNames",
                 {"channels", "--country", "an"},
                 "unknown country \"an\"; did you mean \"France\", \"Ísland\" or \"Canada\"?"},
        NameCase{"StoredFormIsNotTheName",
                 {"channels", "--country", "Deutschland&amp;"},
                 "unknown country \"Deutschland&amp;\"; did you mean \"Deutschland\"?"},
        NameCase{"FiltersCountry",
                 {"filters", "--country", "Deutchland"},
                 "unknown country \"Deutchland\"; did you mean \"Deutschland\"?"},
        NameCase{"FiltersGenre",
                 {"filters", "--country", "France", "--genre", "Musik"},
                 "unknown genre \"Musik\"; did you mean \"Music\"?"},
        NameCase{"SharedChannelName",
                 {"favourites", "add", "Kulturkanal"},
                 "2 TV channels are named \"Kulturkanal\": ID 5 (Deutschland) and ID 9 "
                 "(Österreich); pick one with --id ID"},
        NameCase{"IdOfNoChannelOfThatName",
                 {"favourites", "add", "Kulturkanal", "--id", "8"},
                 "no TV channel named \"Kulturkanal\" has ID 8: ID 5 (Deutschland) and ID 9 "
                 "(Österreich)"},
        NameCase{"SkinTakesZeroOrOne",
                 {"settings", "set", "skin", "2"},
                 "skin cannot be \"2\": use 0 (blue) or 1 (black)"},
        NameCase{"LanguageTakesTheThreeNames",
                 {"settings", "set", "Language", "german"},
                 "Language cannot be \"german\": use English, French or German"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CliTest, EveryCommandHasItsHelp) {
    // Help needs no data folder.
    const std::vector<std::vector<std::string>> cases = {
        {"channels", "--help"},    {"filters", "-h"},
        {"favourites", "--help"},  {"favourites", "add", "--help"},
        {"settings", "set", "-h"}, {"text", "--help"},
        {"update", "--help"},
    };
    // args is copied for each case, so inserting the folder leaves cases unchanged.
    for (std::vector<std::string> args : cases) {
        const std::string command = args[0];
        // The folder does not exist, so the exit 0 shows that help is handled before the folder is
        // checked.
        args.insert(args.begin(), {"--folder", (dir / "nowhere").string()});
        ProgramResult r = RunCli(args, dir.path());
        EXPECT_EQ(r.exitCode, 0) << command << ": " << r.err;
        // rfind at position 0 returning 0 means the output starts with the usage of this command.
        // The space after the command keeps, for example, "favourites" from also matching a longer
        // command name.
        EXPECT_EQ(r.out.rfind("usage: pelnatro-cli [--folder DIR] " + command + " ", 0), 0u)
            << r.out;
        EXPECT_EQ(r.err, "");
    }
    // After "--" it is a name.
    ProgramResult name = Run({"favourites", "add", "--", "--help"});
    EXPECT_EQ(name.exitCode, 1);
    EXPECT_NE(name.err.find("\"--help\" is not in the TV list"), std::string::npos) << name.err;
}

TEST_F(CliTest, AFolderThatDoesNotExistIsAnError) {
    const std::filesystem::path nowhere = dir / "nowhere";
    const std::filesystem::path file = dir / "DataTV.xml";
    // A path that does not exist and a path that is a file each have their own message.
    const std::pair<std::filesystem::path, std::string> cases[] = {
        {nowhere, "folder \"" + nowhere.string() + "\" does not exist"},
        {file, "\"" + file.string() + "\" is not a folder"},
    };
    // The read-only command and the three commands that would write all stop with exit 2 and the
    // same message before doing anything.
    for (const auto& [folder, message] : cases) {
        for (std::vector<std::string> args : {std::vector<std::string>{"channels"},
                                              {"settings", "set", "skin", "1"},
                                              {"favourites", "clear"},
                                              {"update"}}) {
            args.insert(args.begin(), {"--folder", folder.string()});
            ProgramResult r = RunCli(args, dir.path());
            // args[2] is the command, after the inserted --folder pair.
            EXPECT_EQ(r.exitCode, 2) << args[2];
            EXPECT_EQ(r.err, "pelnatro-cli: " + message + "\n");
        }
    }
    // No command creates the missing folder.
    EXPECT_FALSE(std::filesystem::exists(nowhere));
}

TEST_F(CliTest, ACatalogueTheWindowRefusesIsRefusedWithItsMessage) {
    // Well-formed, but without the nested first children that lead to the data root.
    WriteFile(dir / "DataTV.xml",
              "<soap:Envelope><soap:Body><Reply>text only</Reply></soap:Body></soap:Envelope>");
    // The expected message is whatever the library's own check throws. The CLI and the window
    // therefore refuse the same catalogue with the same words.
    std::string message;
    try {
        CPelnatroManager::CheckCatalogue(dir.path());
    } catch (const XmlError& e) {
        message = e.what();
    }
    // If the library accepted this file, the loop below would test nothing, so the test stops
    // here.
    ASSERT_NE(message, "") << "the window takes this catalogue";
    for (std::vector<std::string> args : {std::vector<std::string>{"channels"},
                                          {"filters", "--radio"},
                                          {"favourites", "add", "Alpen TV"}}) {
        ProgramResult r = Run(args);
        EXPECT_EQ(r.exitCode, 1) << args[0];
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "pelnatro-cli: " + message + "\n");
    }
    // A truncated file fails parsing instead. Its message names the file and the position of the
    // error.
    WriteFile(dir / "DataTV.xml", "<soap:Envelope><soap:Body>");
    ProgramResult broken = Run({"channels"});
    EXPECT_EQ(broken.exitCode, 1);
    EXPECT_NE(broken.err.find((dir / "DataTV.xml").string()), std::string::npos) << broken.err;
    EXPECT_NE(broken.err.find("line 1, column"), std::string::npos) << broken.err;
    // The refused favourites add wrote no favourites file.
    EXPECT_FALSE(std::filesystem::exists(dir / "favourites.xml"));
}

TEST_F(CliTest, HelpGoesToStandardOutput) {
    // With --help and no command, the usage goes to standard output and the exit is 0.
    ProgramResult r = RunCli({"--help"}, dir.path());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out.rfind("usage: pelnatro-cli", 0), 0u) << r.out;
}

TEST_F(CliTest, TheDefaultFolderIsTheCurrentOne) {
    // No --folder is given, so the catalogue comes from the working directory, the test's folder.
    ProgramResult r = RunCli({"channels", "--country", "Österreich"}, dir.path());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, Lines({"Alpen TV", "Kulturkanal", "Ökokanal"}));
}

// A missing catalogue is not an argument error: the exit is 1, the message names the file, and no
// usage follows.
TEST_F(CliTest, AMissingCatalogueExitsWithOneNamingTheFile) {
    TempDir empty;
    for (std::vector<std::string> args : {std::vector<std::string>{"channels"},
                                          {"filters", "--radio"},
                                          {"favourites", "add", "Alpen TV"}}) {
        ProgramResult r = RunCli(args, empty.path());
        EXPECT_EQ(r.exitCode, 1) << args[0];
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("DataTV.xml"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("usage:"), std::string::npos) << r.err;
    }
    // With --folder given, the message holds the full path of the catalogue inside that folder.
    ProgramResult r = RunCli({"--folder", empty.path().string(), "channels"}, dir.path());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find((empty / "DataTV.xml").string()), std::string::npos) << r.err;
}

TEST_F(CliTest, FavouritesAreAddedListedRemovedAndCleared) {
    // The favourites file holds the catalogue's records in their stored form, escapes included.
    // The records follow each other with no wrapper, and a single \r\n ends the file.
    const std::string att =
        "<Record><ID>26</ID><name>AT&amp;T News</name><link>http://127.0.0.1:8080/media/"
        "att-news.mp4</link><description>Business &amp; technology news.</description>"
        "<typeChannel>0</typeChannel><status>True</status><countryID>7</countryID>"
        "<languageID>7</languageID></Record>";
    const std::string qa =
        "<Record><ID>28</ID><name>Q&amp;A &lt;Live&gt;</name><link>http://127.0.0.1:8080/media/"
        "qa-live.mp4</link><description>Call-in talk show.</description><typeChannel>0"
        "</typeChannel><status>True</status><countryID>7</countryID><languageID>7</languageID>"
        "</Record>";
    const std::string cote =
        "<Record><ID>14</ID><name>Radio Côte d'Azur</name><link>http://127.0.0.1:8080/media/"
        "radio-cote-azur.mp3</link><description>Chanson française.</description><typeChannel>1"
        "</typeChannel><status>True</status><countryID>2</countryID><languageID>3</languageID>"
        "</Record>";
    const std::filesystem::path file = dir / "favourites.xml";

    EXPECT_EQ(Run({"favourites", "add", "Q&A <Live>"}).exitCode, 0);
    // The first add creates the file holding just that record.
    EXPECT_EQ(ReadFile(file), qa + "\r\n");
    EXPECT_EQ(Run({"favourites", "add", "AT&T News"}).exitCode, 0);
    // The second record goes in front of the first.
    EXPECT_EQ(ReadFile(file), att + qa + "\r\n");
    // A record added after the file was read back goes before the old ones.
    EXPECT_EQ(Run({"favourites", "add", "--radio", "Radio Côte d'Azur"}).exitCode, 0);
    EXPECT_EQ(ReadFile(file), cote + att + qa + "\r\n");

    // A second add of the same name ends with 0 and a note on standard error, and leaves the file
    // as it was.
    ProgramResult again = Run({"favourites", "add", "AT&T News"});
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_NE(again.err.find("already a favourite"), std::string::npos);
    EXPECT_EQ(ReadFile(file), cote + att + qa + "\r\n");

    ProgramResult list = Run({"favourites", "list"});
    EXPECT_EQ(list.exitCode, 0);
    // The list is not in file order: the file starts with the radio record, and the list ends with
    // it. Names print in display form.
    EXPECT_EQ(list.out, Lines({"AT&T News", "Q&A <Live>", "Radio Côte d'Azur"}));

    // Not in the list asked for: a radio station without --radio, a TV channel with it, a
    // channel whose status is not "True", a stored form given instead of the display form.
    const std::pair<std::vector<std::string>, const char*> notListed[] = {
        {{"Radio Sol"}, "\"Radio Sol\" is not in the TV list; it is a radio station: add --radio"},
        {{"--radio", "Alpen TV"},
         "\"Alpen TV\" is not in the radio list; it is a TV channel: leave out --radio"},
        {{"Télé Enfants"}, "\"Télé Enfants\" is not in the TV list"},
        {{"AT&amp;T News"}, "\"AT&amp;T News\" is not in the TV list; did you mean \"AT&T News\"?"},
    };
    // Each refused add ends with 1 and exactly its message; the file check after the loop shows
    // that none of them wrote anything.
    for (const auto& [words, message] : notListed) {
        std::vector<std::string> args = {"favourites", "add"};
        args.insert(args.end(), words.begin(), words.end());
        ProgramResult r = Run(args);
        EXPECT_EQ(r.exitCode, 1) << message;
        EXPECT_EQ(r.err, "pelnatro-cli: " + std::string(message) + "\n");
    }
    EXPECT_EQ(ReadFile(file), cote + att + qa + "\r\n");

    // Channels that share a name are told apart by ID; the name stays what makes a favourite.
    ProgramResult austrian = Run({"favourites", "add", "Kulturkanal", "--id", "9"});
    EXPECT_EQ(austrian.exitCode, 0) << austrian.err;
    // find returning 0 means the new ID 9 record now starts the file.
    EXPECT_EQ(ReadFile(file).find("<Record><ID>9</ID><name>Kulturkanal</name>"), 0u);
    // The --id=NAME form is accepted and may come before the name. ID 5 shares the name already
    // stored, so nothing is added.
    ProgramResult german = Run({"favourites", "add", "--id=5", "Kulturkanal"});
    EXPECT_EQ(german.exitCode, 0);
    EXPECT_NE(german.err.find("already a favourite"), std::string::npos);
    EXPECT_EQ(ReadFile(file).find("<ID>5</ID>"), std::string::npos);
    // Removing by name takes the ID 9 record out again, so the exact file check below holds.
    EXPECT_EQ(Run({"favourites", "remove", "Kulturkanal"}).exitCode, 0);

    EXPECT_EQ(Run({"favourites", "remove", "AT&T News"}).exitCode, 0);
    EXPECT_EQ(ReadFile(file), cote + qa + "\r\n");
    // Removing a name that is no longer a favourite ends with 1.
    ProgramResult missing = Run({"favourites", "remove", "AT&T News"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("no favourite is named \"AT&T News\""), std::string::npos);

    // Clear leaves an empty file in place instead of deleting it.
    EXPECT_EQ(Run({"favourites", "clear"}).exitCode, 0);
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(ReadFile(file), "");
    EXPECT_EQ(Run({"favourites", "list"}).out, "");
}

TEST_F(CliTest, SettingsAreWrittenAndReadBack) {
    // The value holds an ampersand, spaces and Cyrillic text. The file stores the ampersand
    // escaped as &amp;, and get prints the value unescaped.
    ProgramResult set = Run({"settings", "set", "Recorder", "/media/Tom & Jerry/Видео"});
    EXPECT_EQ(set.exitCode, 0) << set.err;
    EXPECT_NE(
        ReadFile(dir / "settings.xml").find("<Recorder>/media/Tom &amp; Jerry/Видео</Recorder>"),
        std::string::npos);
    EXPECT_EQ(Run({"settings", "get", "Recorder"}).out, "/media/Tom & Jerry/Видео\n");
    // After a set, a key never set on its own still reads back a value: Language reads English and
    // GUID is non-empty. On a folder without a settings file, the next test reads both as empty.
    EXPECT_EQ(Run({"settings", "get", "Language"}).out, "English\n");
    // 39 characters of output: the GUID's 38 characters and the newline.
    EXPECT_EQ(Run({"settings", "get", "GUID"}).out.size(), 39u);
    // A key the file does not hold prints an empty line.
    EXPECT_EQ(Run({"settings", "get", "Unknown"}).out, "\n");
}

// With no settings file, get prints an empty line for each key and creates no file.
TEST_F(CliTest, ReadingASettingNeverWritesTheFile) {
    for (const char* key : {"skin", "Language", "GUID"}) {
        ProgramResult r = Run({"settings", "get", key});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, "\n");
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "settings.xml"));

    // What the program would repair is shown as it stands, and stays.
    const std::string bytes = "<Settings><skin>1</skin><Language/><GUID>abc</GUID></Settings>";
    WriteFile(dir / "settings.xml", bytes);
    // The stored skin value, the empty Language and the short GUID are printed as stored, and the
    // file's bytes stay identical after the three gets.
    EXPECT_EQ(Run({"settings", "get", "skin"}).out, "1\n");
    EXPECT_EQ(Run({"settings", "get", "Language"}).out, "\n");
    EXPECT_EQ(Run({"settings", "get", "GUID"}).out, "abc\n");
    EXPECT_EQ(ReadFile(dir / "settings.xml"), bytes);

    // The values the program uses are taken.
    EXPECT_EQ(Run({"settings", "set", "skin", "1"}).exitCode, 0);
    EXPECT_EQ(Run({"settings", "set", "Language", "German"}).exitCode, 0);
    EXPECT_EQ(Run({"settings", "get", "Language"}).out, "German\n");
}

TEST_F(CliTest, AnUnparsableSettingsFileExitsWithOneAndStaysAsItWas) {
    const std::string bytes = "<?xml version=\"1.0\"?>\n<Settings><skin>0</Language></Settings>\n";
    WriteFile(dir / "settings.xml", bytes);
    // Both get and set end with 1, name the file and give the position of the error, and set does
    // not overwrite the unparsable file.
    for (std::vector<std::string> args :
         {std::vector<std::string>{"settings", "get", "skin"}, {"settings", "set", "skin", "1"}}) {
        ProgramResult r = Run(args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find((dir / "settings.xml").string()), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("line 2, column"), std::string::npos) << r.err;
        EXPECT_EQ(ReadFile(dir / "settings.xml"), bytes);
    }
}

TEST_F(CliTest, TextsComeFromTheLocalizerOfTheUserLanguage) {
    // In the C locale the localizer file read is Localizer_eng.xml; --language picks the section
    // inside it.
    WriteFile(dir / "Localizer_eng.xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Texts><English><Exit>Exit</Exit>"
              "</English><German><Exit>Beenden</Exit></German></Texts>");
    EXPECT_EQ(Run({"text", "Exit"}).out, "Exit\n");
    EXPECT_EQ(Run({"text", "Exit", "--language", "German"}).out, "Beenden\n");
    // A language without a section, or a key in another case, prints an empty line.
    EXPECT_EQ(Run({"text", "Exit", "--language", "French"}).out, "\n");
    EXPECT_EQ(Run({"text", "exit"}).out, "\n");

    // A Russian user gets Localizer_rus.xml and no fallback to the English file.
    ProgramResult russian = Run({"text", "Exit"}, "ru_RU.UTF-8");
    // Without Localizer_rus.xml the command ends with 1 and names the missing file.
    EXPECT_EQ(russian.exitCode, 1);
    EXPECT_NE(russian.err.find((dir / "Localizer_rus.xml").string()), std::string::npos)
        << russian.err;
    WriteFile(dir / "Localizer_rus.xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Texts><English><Exit>Выход</Exit>"
              "</English></Texts>");
    // The Russian file's English section is used, because English is the language when no settings
    // file sets another.
    EXPECT_EQ(Run({"text", "Exit"}, "ru_RU.UTF-8").out, "Выход\n");

    // A truncated localizer fails to parse, and the message names the file and the position.
    WriteFile(dir / "Localizer_eng.xml", "<Texts><English>");
    ProgramResult broken = Run({"text", "Exit"});
    EXPECT_EQ(broken.exitCode, 1);
    EXPECT_NE(broken.err.find((dir / "Localizer_eng.xml").string()), std::string::npos)
        << broken.err;
    EXPECT_NE(broken.err.find("line 1, column"), std::string::npos) << broken.err;
}

}  // namespace
}  // namespace pelnatro
