/*
 * Checks the table of UI text rows that the windows apply when the language changes. It compares
 * the table with kExpected for row count, order, keys, windows and built-in texts. Further tests
 * cover the extra keys looked up by the options dialog and the record button, how ApplyTextRows
 * walks the rows and stops at a thrown lookup, the version caption, and the mapping from the
 * stored language to a menu item. The last test checks that the installed localizer files give
 * text for every key in English, French and German, with both the en and ru localizers.
 */
#include "core/settings/TextTable.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <vector>

#include "core/settings/Applocalizer.h"
#include "core/settings/WindowTexts.h"
#include "support/TestSupport.h"

namespace pelnatro {
namespace {

using texts::kTextRows;
using texts::TextRow;
using texts::TextTarget;
using texts::TextWindow;

struct ExpectedRow {
    const char* key;
    TextWindow window;
    // This is the built-in text, compared through texts::BuiltInText.
    const char* builtIn;  // what the control shows before any language is applied
};

// The rows as the windows must apply them, in order.
const ExpectedRow kExpected[] = {
    {"ChannelsHeader", TextWindow::MainForm, "Channels:"},
    {"RB1", TextWindow::MainForm, "TV Channels"},
    {"RB2", TextWindow::MainForm, "Radio Stations"},
    {"RB3", TextWindow::MainForm, "Favorites"},
    {"Skins", TextWindow::MainForm, "Skins"},
    {"Blue", TextWindow::MainForm, "Blue"},
    {"Black", TextWindow::MainForm, "Black"},
    {"Options", TextWindow::MainForm, "Options"},
    {"Restore", TextWindow::MainForm, "Restore"},
    {"Close", TextWindow::MainForm, "Close"},
    {"About", TextWindow::MainForm, "About"},
    {"AddToFav", TextWindow::MainForm, "Add to Favorites"},
    {"DelFavor", TextWindow::MainForm, "Delete from Favorites"},
    {"DelAllFavor", TextWindow::MainForm, "Delete ALL from Favorites"},
    {"Confirmation", TextWindow::CloseBox, " Confirmation"},
    {"Exit", TextWindow::CloseBox, "Do you want to exit?"},
    {"OkButton", TextWindow::CloseBox, "OK"},
    {"CancelButton", TextWindow::CloseBox, "CANCEL"},
    {"ChannLoadInfo", TextWindow::ErrorBox, " Channel loading information"},
    {"CurChanUnvail", TextWindow::ErrorBox,
     "Sorry, the current channel is temporary unavailable. "},
    {"TryLater", TextWindow::ErrorBox, "Please, try again later."},
    {"SB1Hint", TextWindow::MainForm, "Full screen"},
    {"SB2Hint", TextWindow::MainForm, "Settings"},
    {"SB3Hint", TextWindow::MainForm, "Help"},
    {"SB4Hint", TextWindow::MainForm, "Favorites"},
    {"SB5Hint", TextWindow::MainForm, "Record"},
    {"ProductName", TextWindow::AboutBox, "Pelnatro && Radio Stations"},
    {"Version", TextWindow::AboutBox, "Version  v. 4.8"},
};

// The trace shows a 1-based row number. Comparing addresses requires RowOf to return the very row
// in kTextRows for each target, and the set requires each key to appear only once.
TEST(TextTable, HasTheRowsInTheirOrderWithTheirBuiltInTexts) {
    ASSERT_EQ(std::size(kExpected), kTextRows.size());
    std::set<std::string_view> keys;
    for (std::size_t i = 0; i < kTextRows.size(); ++i) {
        SCOPED_TRACE(i + 1);
        const TextRow& row = kTextRows[i];
        EXPECT_EQ(row.text.key, kExpected[i].key);
        EXPECT_EQ(row.window, kExpected[i].window);
        EXPECT_EQ(texts::BuiltInText(row), kExpected[i].builtIn);
        EXPECT_EQ(&texts::RowOf(row.target), &row);
        EXPECT_TRUE(keys.insert(row.text.key).second) << "key twice: " << row.text.key;
    }
}

// These five keys are looked up on demand rather than applied as rows; OkButton, CancelButton and
// SB5Hint are also keys of rows.
TEST(TextTable, TheLookedUpKeysServeTheOptionsDialogAndTheRecordButton) {
    const std::vector<std::pair<std::string_view, std::string_view>> expected{
        {"OkButton", "OK"},
        {"CancelButton", "CANCEL"},
        {"OutFolder", "Output Folder"},
        {"BrowseSBHint", "Browse"},
        {"SB5Hint", "Record"}};
    ASSERT_EQ(texts::kLookedUpTexts.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(texts::kLookedUpTexts[i].key, expected[i].first);
        EXPECT_EQ(texts::kLookedUpTexts[i].text, expected[i].second);
    }
}

// The fake lookup wraps each key in angle brackets, so each output shows which key was asked for.
// Index 16 is the seventeenth row, OkButton.
TEST(TextTable, ApplyingLooksUpInOrderAndStopsAtTheFirstFailure) {
    std::vector<std::string> put;
    texts::ApplyTextRows([](std::string_view key) { return "<" + std::string(key) + ">"; },
                         [&](const TextRow&, const std::string& text) { put.push_back(text); });
    ASSERT_EQ(put.size(), kTextRows.size());
    EXPECT_EQ(put.front(), "<ChannelsHeader>");
    EXPECT_EQ(put[16], "<OkButton>");
    EXPECT_EQ(put.back(), "<Version>  v. 4.8");  // the word, a blank and " v. 4.8"

    put.clear();
    // Skins is the fifth row, so the exception leaves exactly the first four texts put and reaches
    // the caller unchanged.
    auto failAtSkins = [](std::string_view key) -> std::string {
        if (key == "Skins") {
            throw std::runtime_error("Skins holds elements");
        }
        return std::string(key);
    };
    EXPECT_THROW(
        texts::ApplyTextRows(failAtSkins,
                             [&](const TextRow&, const std::string& text) { put.push_back(text); }),
        std::runtime_error);
    EXPECT_EQ(put, (std::vector<std::string>{"ChannelsHeader", "RB1", "RB2", "RB3"}));
}

// The version row adds a blank and " v. 4.8" even to an empty word, giving two leading blanks;
// other rows show the looked-up text unchanged, so empty stays empty.
TEST(TextTable, AnEmptyVersionWordStillGivesTheVersion) {
    EXPECT_EQ(texts::ShownText(texts::RowOf(TextTarget::AboutVersion), ""), "  v. 4.8");
    EXPECT_EQ(texts::ShownText(texts::RowOf(TextTarget::RB1), ""), "");
}

// Only the exact strings "English" and "French" map to themselves; any other stored value,
// including lower case and empty, gives German.
TEST(TextTable, TheStoredLanguageChecksEnglishFrenchOrGerman) {
    const std::pair<const char*, const char*> cases[] = {
        {"English", "English"}, {"French", "French"},  {"German", "German"},
        {"Spanish", "German"},  {"english", "German"}, {"", "German"}};
    for (const auto& [stored, item] : cases) {
        EXPECT_EQ(texts::LanguageItemFor(stored), item) << stored;
    }
}

// The localizer files beside the programs hold every key in the three languages.
TEST(TextTable, TheInstalledLocalizerFilesHoldEveryKeyInEveryLanguage) {
    for (const char* file : {"Localizer_eng.xml", "Localizer_rus.xml"}) {
        ASSERT_TRUE(std::filesystem::exists(test::ProgramDir() / file)) << file;
    }
    for (const char* russian : {"en", "ru"}) {
        // The loop variable is the locale language passed to the localizer; both the en and ru
        // localizers must load from the program folder.
        CAppLocalizer localizer(test::ProgramDir(), russian);
        ASSERT_TRUE(localizer.Loaded()) << localizer.FilePath();
        std::set<std::string> seen;
        for (const char* language : {"English", "French", "German"}) {
            SCOPED_TRACE(language);
            // A language must be selected before GetText, and every key of the rows, the looked-up
            // texts and the window texts must give a non-empty text.
            localizer.SelectLanguage(language);
            std::vector<texts::UiText> all;
            for (const TextRow& row : kTextRows) {
                all.push_back(row.text);
            }
            all.insert(all.end(), texts::kLookedUpTexts.begin(), texts::kLookedUpTexts.end());
            all.insert(all.end(), texts::kWindowTexts.begin(), texts::kWindowTexts.end());
            for (const texts::UiText& text : all) {
                const std::string shown = localizer.GetText(text.key);
                EXPECT_FALSE(shown.empty()) << text.key;
                seen.insert(shown);
            }
            // Button and product captions are in the form notation: "&&" shows one "&".
            for (TextTarget target :
                 {TextTarget::AboutLB1, TextTarget::CloseOkButton, TextTarget::CloseCancelButton}) {
                const std::string shown = localizer.GetText(texts::RowOf(target).text.key);
                std::string rest = shown;
                // Removes every "&&" pair and then requires that no single '&' is left. "Pelnatro
                // && Radio" passes, while "A & B" fails.
                for (std::size_t at = rest.find("&&"); at != std::string::npos;
                     at = rest.find("&&")) {
                    rest.erase(at, 2);
                }
                EXPECT_EQ(rest.find('&'), std::string::npos) << shown;
            }
        }
        // The languages differ: French and German are not copies of the English texts.
        EXPECT_GT(seen.size(), 2 * kTextRows.size());
    }
}

}  // namespace
}  // namespace pelnatro
