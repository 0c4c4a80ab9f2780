// The texts beyond the text table: complete in every language of the shipped localizer
// file, English exactly as built in, placeholders kept, captions and English sentences
// found by their built-in text.

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>

#include "core/settings/Applocalizer.h"
#include "core/settings/WindowTexts.h"
#include "support/TestSupport.h"

namespace pelnatro {
namespace {

using texts::UiText;

// Collects each "%" followed by a single digit as a multiset, so a placeholder counts once per use
// and order does not matter. "%1 of %2, %1" gives {%1, %1, %2}, and "%12" yields only "%1".
std::multiset<std::string> Placeholders(const std::string& text) {
    std::multiset<std::string> found;
    const std::regex placeholder("%[0-9]");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), placeholder);
         it != std::sregex_iterator(); ++it) {
        found.insert(it->str());
    }
    return found;
}

TEST(WindowTexts, EveryLanguageHasEveryTextWithItsPlaceholdersAndEnglishIsAsBuiltIn) {
    // The localizer file is read from the program folder. A failed load stops the test and prints
    // the path that was tried.
    CAppLocalizer localizer(test::ProgramDir(), "en");
    ASSERT_TRUE(localizer.Loaded()) << localizer.FilePath();
    std::set<std::string_view> keys;
    std::set<std::string_view> english;
    for (const UiText& text : texts::kWindowTexts) {
        // One key a text, and one text an English sentence, so that a sentence finds its key.
        EXPECT_TRUE(keys.insert(text.key).second) << text.key;
        EXPECT_TRUE(english.insert(text.text).second) << text.text;
    }
    // Counts, for each translated language, the texts that differ from English. A language with no
    // such text reads as zero through operator[].
    std::map<std::string, int> differing;
    // Languages are selected here by their full names, although the localizer was built with the
    // code "en".
    for (const char* language : {"English", "French", "German"}) {
        localizer.SelectLanguage(language);
        for (const UiText& text : texts::kWindowTexts) {
            const std::string shown = localizer.GetText(text.key);
            // An empty result means the key is missing in that language.
            EXPECT_FALSE(shown.empty()) << language << " " << text.key;
            // Placeholders are compared as multisets, so a translation may reorder them but may
            // neither drop nor add one.
            EXPECT_EQ(Placeholders(shown), Placeholders(std::string(text.text)))
                << language << " " << text.key;
            if (std::string_view(language) == "English") {
                EXPECT_EQ(shown, text.text) << text.key;
            } else if (shown != text.text) {
                ++differing[language];
            }
        }
    }
    // Only a few words are the same in French or German: "Pause", "Volume", "Information",
    // "Options", "OK", "Ctrl", "Esc".
    for (const char* language : {"French", "German"}) {
        // With the bound set at the table size minus six, at most six texts per language may equal
        // their English sentence.
        EXPECT_GE(differing[language], static_cast<int>(texts::kWindowTexts.size()) - 6)
            << language;
    }
}

TEST(WindowTexts, AMissingTextShowsTheBuiltInOne) {
    // Both an empty lookup result and an empty TextLookup, passed as {}, must give the built-in
    // English text.
    const texts::TextLookup none = [](std::string_view) { return std::string(); };
    EXPECT_EQ(texts::Localized(texts::kAllGenresItem, none), "All genres");
    EXPECT_EQ(texts::Localized(texts::kAllGenresItem, {}), "All genres");
    const texts::TextLookup german = [](std::string_view key) {
        return key == "AllGenres" ? std::string("Alle Genres") : std::string();
    };
    EXPECT_EQ(texts::Localized(texts::kAllGenresItem, german), "Alle Genres");
    // LocalizedEnglish goes from an English sentence to its key and then through the lookup. A
    // sentence found in no entry comes back unchanged.
    EXPECT_EQ(texts::LocalizedEnglish("All genres", german), "Alle Genres");
    EXPECT_EQ(texts::LocalizedEnglish("No such sentence", german), "No such sentence");
}

// LocalizedCaption swaps only the mode word between the program name and " v.". A station name
// after the colon stays as it is, even when it reads "Radio Stations". A caption without a mode
// word, or an empty one, comes back as given.
TEST(WindowTexts, TheCaptionsModeWordFollowsTheLanguage) {
    const texts::TextLookup french = [](std::string_view key) {
        return key == "CaptionRadio"       ? std::string("Stations de radio")
               : key == "CaptionFavorites" ? std::string("Favoris")
                                           : std::string();
    };
    struct Case {
        std::string caption;
        std::string shown;
    };
    const Case cases[] = {
        {"  Pelnatro Radio Stations v. 4.8 : Radio Nord",
         "  Pelnatro Stations de radio v. 4.8 : Radio Nord"},
        {"  Pelnatro Favorites v. 4.8 : Alpen TV", "  Pelnatro Favoris v. 4.8 : Alpen TV"},
        {"  Pelnatro v. 4.8 : Alpen TV", "  Pelnatro v. 4.8 : Alpen TV"},
        {"  Pelnatro v. 4.8 : Radio Stations", "  Pelnatro v. 4.8 : Radio Stations"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(texts::LocalizedCaption(c.caption, french), c.shown);
        // English shows the caption as it is.
        EXPECT_EQ(texts::LocalizedCaption(c.caption, {}), c.caption);
    }
}

// StoredLanguageText takes the language from settings.xml and the text from the localizer file,
// both in the temporary folder here. A missing or broken settings file, or a missing localizer
// file, falls back to the built-in English.
TEST(WindowTexts, TheStoredLanguagePicksTheTextBeforeAnyWindow) {
    test::TempDir dir;
    // The shipped localizer file is copied, so that the test can later delete its own copy.
    test::WriteFile(dir.path() / "Localizer_eng.xml",
                    test::ReadFile(test::ProgramDir() / "Localizer_eng.xml"));
    // Each call reads the files again, so the next call sees every write below.
    const auto text = [&dir] {
        return texts::StoredLanguageText(dir.path(), dir.path(), "en", texts::kAlreadyRunningText);
    };
    EXPECT_EQ(text(), "Application is already running");  // no settings yet
    test::WriteFile(dir.path() / "settings.xml",
                    "<?xml version=\"1.0\"?><Settings><Language>German</Language></Settings>");
    EXPECT_EQ(text(), "Das Programm läuft bereits");
    test::WriteFile(dir.path() / "settings.xml", "<Settings><Language>");  // broken
    EXPECT_EQ(text(), "Application is already running");
    test::WriteFile(dir.path() / "settings.xml",
                    "<?xml version=\"1.0\"?><Settings><Language>French</Language></Settings>");
    // With the localizer file gone, even a stored French yields the built-in English.
    std::filesystem::remove(dir.path() / "Localizer_eng.xml");
    EXPECT_EQ(text(), "Application is already running");
}

}  // namespace
}  // namespace pelnatro
