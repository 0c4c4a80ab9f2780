#pragma once
// The window's keyboard: which key does what, and which keys stay with the control that has
// the focus (the channel list moves and searches with its keys, a filter box picks with
// its own, a text line edits, an open drop-down list takes every key). Keys are written in
// the portable text of a key sequence ("Ctrl+Down", "Space", "F11").

#include <array>
#include <functional>
#include <string>
#include <string_view>

namespace pelnatro {

// What a key asks for.
enum class KeyAction {
    None,
    PlaySelected,      // play the list's selected row
    PlayNext,          // play the row below the playing (or selected) row
    PlayPrevious,      // play the row above it
    PlayLast,          // play the channel played before the current one again
    TogglePause,       // pause or resume
    ToggleMute,        // mute or unmute
    ToggleFullScreen,  // the player's full-screen display on or off
    LeaveFullScreen,   // leave the full-screen display
    VolumeUp,          // volume up by kVolumeStep
    VolumeDown,        // volume down by kVolumeStep
    ShowSchedule,      // the selected channel's programme guide
};

// The control that has the keyboard focus, as far as the keys are concerned.
enum class FocusOwner {
    Window,        // the player area, a slider or nothing in particular
    Button,        // a button (the side panel's, the player's, a list mode): Space presses it
    List,          // the channel list: arrows, page keys, Home, End and letters are its own
    FilterBox,     // a closed filter box: arrows, page keys, letters and Space are its own
    TextLine,      // a text line (the list's search line): typing, Backspace, Escape, arrows
    OpenDropDown,  // a filter box's open drop-down list: every key is its own
};

// Where a key is the window's rather than the focused control's.
enum class KeyReach {
    Anywhere,         // every owner but an open drop-down list
    OutsideText,      // the window, a button and the list
    OutsideControls,  // the window and the list: Space, which a focused button presses with
    WindowOnly,       // the window and a button: plain letters, which the list and the boxes
                      // search with
};

// One key of the map.
struct KeyBinding {
    std::string_view key;  // portable key text
    KeyAction action;
    KeyReach reach;
    bool listed;  // shown in the help (the keypad's Enter is not: it is listed as Enter)
};

// Volume step of the volume keys, in percent.
inline constexpr int kVolumeStep = 5;

// Every key the window takes, grouped by action in the order the help lists them.
inline constexpr std::array<KeyBinding, 14> kKeyBindings{{
    {"Return", KeyAction::PlaySelected, KeyReach::OutsideText, true},
    {"Enter", KeyAction::PlaySelected, KeyReach::OutsideText, false},
    {"Ctrl+Down", KeyAction::PlayNext, KeyReach::Anywhere, true},
    {"Ctrl+Up", KeyAction::PlayPrevious, KeyReach::Anywhere, true},
    {"Backspace", KeyAction::PlayLast, KeyReach::OutsideText, true},
    {"Space", KeyAction::TogglePause, KeyReach::OutsideControls, true},
    {"M", KeyAction::ToggleMute, KeyReach::WindowOnly, true},
    {"Ctrl+M", KeyAction::ToggleMute, KeyReach::Anywhere, true},
    {"F", KeyAction::ToggleFullScreen, KeyReach::WindowOnly, true},
    {"F11", KeyAction::ToggleFullScreen, KeyReach::Anywhere, true},
    {"Esc", KeyAction::LeaveFullScreen, KeyReach::OutsideText, true},
    {"Ctrl+Right", KeyAction::VolumeUp, KeyReach::OutsideText, true},
    {"Ctrl+Left", KeyAction::VolumeDown, KeyReach::OutsideText, true},
    {"Ctrl+G", KeyAction::ShowSchedule, KeyReach::OutsideText, true},
}};

// Whether a key of reach belongs to the window while owner has the focus.
bool Reaches(KeyReach reach, FocusOwner owner);

// The action of key (portable text) while owner has the focus; None when the key is not
// in the map or belongs to the focused control.
KeyAction ActionFor(std::string_view key, FocusOwner owner);

// The help's sentence for an action ("" for None).
std::string_view ActionDescription(KeyAction action);

// The keys, one action a line: the keys (as a user reads them: "Enter", not "Return")
// padded to one column, then what they do; each line starts with indent and ends with a
// line break. The help, the shortcuts dialog and the README show this text.
std::string KeyHelpText(std::string_view indent);
// The same text with each key name ("Ctrl", "Down"), each description and each closing line
// (English) replaced by what describe gives for it: the key help in another language. What
// describe throws passes out.
std::string KeyHelpText(std::string_view indent,
                        const std::function<std::string(std::string_view english)>& describe);

}  // namespace pelnatro
