// The window's key map: which keys are the window's for each owner of the focus, which stay
// with the list, the filter boxes, a text line and an open drop-down list, and the help text
// that the README repeats.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "core/playback/KeyMap.h"
#include "support/TestSupport.h"

namespace pelnatro {
namespace {

using enum FocusOwner;
using enum KeyAction;

struct KeyCase {
    const char* key;
    FocusOwner owner;
    KeyAction action;
};

// The rule behind each row: the list keeps its moving keys and letters (it searches with
// them), a filter box its own keys, a text line its editing keys, an open drop-down every key.
const KeyCase kCases[] = {
    {"Return", Window, PlaySelected},
    {"Return", List, PlaySelected},
    {"Enter", List, PlaySelected},
    {"Return", TextLine, None},
    {"Return", FilterBox, None},
    {"Ctrl+Down", List, PlayNext},
    {"Ctrl+Down", TextLine, PlayNext},
    {"Ctrl+Down", FilterBox, PlayNext},
    {"Ctrl+Up", Window, PlayPrevious},
    {"Ctrl+Down", OpenDropDown, None},
    {"Backspace", List, PlayLast},
    {"Backspace", TextLine, None},
    {"Space", List, TogglePause},
    {"Space", FilterBox, None},  // a closed box opens its list with Space
    {"Space", TextLine, None},
    {"M", Window, ToggleMute},
    {"M", List, None},  // a letter searches the list
    {"Ctrl+M", List, ToggleMute},
    {"F", Window, ToggleFullScreen},
    {"F", List, None},
    {"F", TextLine, None},
    {"F11", TextLine, ToggleFullScreen},
    {"F11", OpenDropDown, None},
    {"Esc", Window, LeaveFullScreen},
    {"Esc", TextLine, None},  // the search line closes with it
    {"Esc", OpenDropDown, None},
    {"Ctrl+Right", List, VolumeUp},
    {"Ctrl+Left", Window, VolumeDown},
    {"Ctrl+Left", TextLine, None},  // word left
    {"Shift+M", Window, None},
    {"Down", List, None},
    {"Down", Window, None},
    // A focused button presses with Space; the window keeps every other key.
    {"Space", Button, None},
    {"Return", Button, PlaySelected},
    {"M", Button, ToggleMute},
    {"Esc", Button, LeaveFullScreen},
    {"Ctrl+Left", Button, VolumeDown},
};

TEST(KeyMap, EachKeyActsOnlyWhereTheFocusedControlDoesNotNeedIt) {
    for (const KeyCase& c : kCases) {
        EXPECT_EQ(ActionFor(c.key, c.owner), c.action)
            << c.key << " with focus owner " << static_cast<int>(c.owner);
    }
}

TEST(KeyMap, NoKeyOfTheListOrOfATextLineIsTaken) {
    // The list moves with these and searches with letters and digits; a text line edits
    // with them too.
    std::set<std::string> own = {"Up",   "Down",  "PgUp", "PgDown", "Home",   "End",
                                 "Left", "Right", "Del",  "Tab",    "Backtab"};
    for (char c = 'A'; c <= 'Z'; ++c) {
        own.insert(std::string(1, c));
    }
    for (char c = '0'; c <= '9'; ++c) {
        own.insert(std::string(1, c));
    }
    for (const std::string& key : own) {
        EXPECT_EQ(ActionFor(key, List), None) << key;
        EXPECT_EQ(ActionFor(key, FilterBox), None) << key;
        EXPECT_EQ(ActionFor(key, TextLine), None) << key;
    }
    for (const KeyBinding& binding : kKeyBindings) {
        EXPECT_EQ(ActionFor(binding.key, OpenDropDown), None) << binding.key;
    }
}

TEST(KeyMap, EveryKeyIsBoundOnceAndEveryActionIsListedInTheHelp) {
    std::set<std::string_view> keys;
    std::set<KeyAction> actions;
    for (const KeyBinding& binding : kKeyBindings) {
        EXPECT_TRUE(keys.insert(binding.key).second) << binding.key;
        actions.insert(binding.action);
    }
    const std::string help = KeyHelpText("  ");
    for (KeyAction action : actions) {
        EXPECT_NE(help.find(std::string(ActionDescription(action))), std::string::npos)
            << ActionDescription(action);
    }
    EXPECT_EQ(actions.size(), 11u);
    EXPECT_NE(help.find("  Enter               play the selected channel\n"), std::string::npos);
    EXPECT_NE(help.find("  M, Ctrl+M           mute or unmute\n"), std::string::npos);
    EXPECT_EQ(help.find("Return"), std::string::npos);
}

// In another language every key name and text is replaced, and the descriptions still
// start in one column, counted in characters, not bytes.
TEST(KeyMap, TheHelpInAnotherLanguageKeepsItsColumns) {
    const std::map<std::string_view, std::string> french = {
        {"Enter", "Entrée"},
        {"Ctrl", "Ctrl"},
        {"Down", "Bas"},
        {"Esc", "Échap"},
        {"play the selected channel", "lire la chaîne sélectionnée"},
        {"leave full screen", "quitter le plein écran"}};
    std::set<std::string> asked;
    const std::string help = KeyHelpText("", [&](std::string_view english) {
        asked.insert(std::string(english));
        const auto found = french.find(english);
        return found != french.end() ? found->second : std::string(english);
    });
    EXPECT_NE(help.find("Entrée              lire la chaîne sélectionnée\n"), std::string::npos)
        << help;
    EXPECT_NE(help.find("Ctrl+Bas            play the next channel of the list\n"),
              std::string::npos)
        << help;
    EXPECT_NE(help.find("Échap               quitter le plein écran\n"), std::string::npos) << help;
    for (const char* name :
         {"Ctrl", "Down", "Up", "Right", "Left", "Backspace", "Space", "M", "F", "F11",
          "mute or unmute", "M and F act outside the channel list, whose letters search it."}) {
        EXPECT_EQ(asked.count(name), 1u) << name;
    }
}

TEST(KeyMap, TheReadmeListsTheKeysAsTheHelpDoes) {
    const std::string readme = test::ReadFile(test::SourceDir() / "README.md");
    EXPECT_NE(readme.find(KeyHelpText("    ")), std::string::npos);
}

}  // namespace
}  // namespace pelnatro
