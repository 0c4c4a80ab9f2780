#pragma once
// Every text the windows show: the localized captions and hints with their localizer keys
// and built-in English texts, in the order a language switch applies them, the keys that
// windows opened later look up, and the texts that never follow the language.

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "core/ProgramVersion.h"

namespace pelnatro::texts {

// A built-in English text and its localizer key ("" when the text is never localized).
struct UiText {
    std::string_view key;
    std::string_view text;
};

// The window a localized text belongs to.
enum class TextWindow { MainForm, CloseBox, ErrorBox, AboutBox };

// Where a localized text goes: a control and its property, named after the control.
enum class TextTarget {
    ChannelsHeader,            // main window, label caption
    RB1,                       // main window, mode box caption
    RB2,                       //
    RB3,                       //
    Skin1,                     // settings menu, skins submenu caption
    Classic1,                  // settings menu items
    Vista1,                    //
    Options1,                  //
    Activate1,                 // tray menu items
    Close1,                    //
    About1,                    // help menu item
    AddtoFavourites1,          // favourites menu items
    DeletefromFavourites1,     //
    DeleteALLfromFavourites1,  //
    CloseCaption,              // exit confirmation: window caption
    CloseLB,                   // question
    CloseOkButton,             // button captions (form notation)
    CloseCancelButton,         //
    ErrorCaption,              // channel-unavailable box: window caption
    ErrorLB,                   // first line
    ErrorLB2,                  // second line
    SB1Hint,                   // main window, tool button hints
    SB2Hint,                   //
    SB3Hint,                   //
    SB4Hint,                   //
    SB5Hint,                   //
    AboutLB1,                  // about box: product name (form notation)
    AboutVersion,              // version line (see VersionLine)
};

// One row of the text table: the text and where it goes.
struct TextRow {
    UiText text;
    TextWindow window;
    TextTarget target;
};

// The texts that never follow the language.
inline constexpr std::string_view kApplicationTitle = "Pelnatro";
using pelnatro::kVersionSuffix;
// Window captions per list mode (TV, radio, favourites); the caption at start is the TV one.
inline constexpr std::string_view kCaptionTv = "  Pelnatro";
inline constexpr std::string_view kCaptionRadio = "  Pelnatro Radio Stations";
inline constexpr std::string_view kCaptionFavourites = "  Pelnatro Favorites";
inline constexpr std::string_view kTrayTip = "Pelnatro";
inline constexpr std::string_view kAlreadyRunning = "Application is already running";
// Caption of the message that names what to install when the player cannot be loaded.
inline constexpr std::string_view kInformationCaption = "Information";
// The about box's window caption and the channel-unavailable box's button caption.
inline constexpr std::string_view kAboutCaption = "About";
inline constexpr std::string_view kErrorOkButton = "OK";
// The record button's hint while a recording runs.
inline constexpr std::string_view kStopHint = "Stop";
// The language submenu and its items: the item names are the language names.
inline constexpr std::string_view kLanguages = "Languages";
inline constexpr std::string_view kEnglish = "English";
inline constexpr std::string_view kFrench = "French";
inline constexpr std::string_view kGerman = "German";

// Side panel.
inline constexpr UiText kChannelsHeader{"ChannelsHeader", "Channels:"};
inline constexpr UiText kTvChannels{"RB1", "TV Channels"};
inline constexpr UiText kRadioStations{"RB2", "Radio Stations"};
inline constexpr UiText kFavourites{"RB3", "Favorites"};
// Settings menu.
inline constexpr UiText kSkins{"Skins", "Skins"};
inline constexpr UiText kBlue{"Blue", "Blue"};
inline constexpr UiText kBlack{"Black", "Black"};
inline constexpr UiText kOptions{"Options", "Options"};
// Tray, help and favourites menus.
inline constexpr UiText kRestore{"Restore", "Restore"};
inline constexpr UiText kClose{"Close", "Close"};
inline constexpr UiText kAbout{"About", "About"};
inline constexpr UiText kAddToFavourites{"AddToFav", "Add to Favorites"};
inline constexpr UiText kDeleteFromFavourites{"DelFavor", "Delete from Favorites"};
inline constexpr UiText kDeleteAllFromFavourites{"DelAllFavor", "Delete ALL from Favorites"};
// Exit confirmation; its button keys serve the options dialog too.
inline constexpr UiText kConfirmation{"Confirmation", " Confirmation"};
inline constexpr UiText kExitQuestion{"Exit", "Do you want to exit?"};
inline constexpr UiText kOkButton{"OkButton", "OK"};
inline constexpr UiText kCancelButton{"CancelButton", "CANCEL"};
// Channel-unavailable box.
inline constexpr UiText kChannelLoadInfo{"ChannLoadInfo", " Channel loading information"};
inline constexpr UiText kChannelUnavailable{
    "CurChanUnvail", "Sorry, the current channel is temporary unavailable. "};
inline constexpr UiText kTryLater{"TryLater", "Please, try again later."};
// Tool button hints.
inline constexpr UiText kFullScreenHint{"SB1Hint", "Full screen"};
inline constexpr UiText kSettingsHint{"SB2Hint", "Settings"};
inline constexpr UiText kHelpHint{"SB3Hint", "Help"};
inline constexpr UiText kFavouritesHint{"SB4Hint", "Favorites"};
inline constexpr UiText kRecordHint{"SB5Hint", "Record"};
// About box; the version word is shown through VersionLine.
inline constexpr UiText kProductName{"ProductName", "Pelnatro && Radio Stations"};
inline constexpr UiText kVersionWord{"Version", "Version"};
// Options dialog, looked up at each opening.
inline constexpr UiText kOutFolder{"OutFolder", "Output Folder"};
inline constexpr UiText kBrowseHint{"BrowseSBHint", "Browse"};
// Menu items beyond the table: the settings menu's "Play last channel at start" and the help
// menu's "Keyboard shortcuts" (also the shortcuts box's caption), set at each language change.
inline constexpr UiText kPlayLastChannel{"PlayLastChannel", "Play last channel at start"};
inline constexpr UiText kKeyboardShortcuts{"KeyboardShortcuts", "Keyboard shortcuts"};
inline constexpr std::array<UiText, 2> kMenuTexts{{kPlayLastChannel, kKeyboardShortcuts}};

// What an empty channel list says, looked up when it is drawn: no row passes the filters,
// the favourites are empty, or no name holds the searched text (which replaces "%1").
inline constexpr UiText kNoFilterMatch{"NoFilterMatch", "No channels match these filters"};
inline constexpr UiText kNoFavourites{"NoFavourites",
                                      "No favourites yet: right-click a channel to add it"};
inline constexpr UiText kNoSearchMatch{"NoSearchMatch", "No channels match \"%1\""};
inline constexpr std::array<UiText, 3> kEmptyListTexts{
    {kNoFilterMatch, kNoFavourites, kNoSearchMatch}};

inline constexpr std::size_t kTextRowCount = 28;

// The localized texts in the order of application.
inline constexpr std::array<TextRow, kTextRowCount> kTextRows{{
    {kChannelsHeader, TextWindow::MainForm, TextTarget::ChannelsHeader},
    {kTvChannels, TextWindow::MainForm, TextTarget::RB1},
    {kRadioStations, TextWindow::MainForm, TextTarget::RB2},
    {kFavourites, TextWindow::MainForm, TextTarget::RB3},
    {kSkins, TextWindow::MainForm, TextTarget::Skin1},
    {kBlue, TextWindow::MainForm, TextTarget::Classic1},
    {kBlack, TextWindow::MainForm, TextTarget::Vista1},
    {kOptions, TextWindow::MainForm, TextTarget::Options1},
    {kRestore, TextWindow::MainForm, TextTarget::Activate1},
    {kClose, TextWindow::MainForm, TextTarget::Close1},
    {kAbout, TextWindow::MainForm, TextTarget::About1},
    {kAddToFavourites, TextWindow::MainForm, TextTarget::AddtoFavourites1},
    {kDeleteFromFavourites, TextWindow::MainForm, TextTarget::DeletefromFavourites1},
    {kDeleteAllFromFavourites, TextWindow::MainForm, TextTarget::DeleteALLfromFavourites1},
    {kConfirmation, TextWindow::CloseBox, TextTarget::CloseCaption},
    {kExitQuestion, TextWindow::CloseBox, TextTarget::CloseLB},
    {kOkButton, TextWindow::CloseBox, TextTarget::CloseOkButton},
    {kCancelButton, TextWindow::CloseBox, TextTarget::CloseCancelButton},
    {kChannelLoadInfo, TextWindow::ErrorBox, TextTarget::ErrorCaption},
    {kChannelUnavailable, TextWindow::ErrorBox, TextTarget::ErrorLB},
    {kTryLater, TextWindow::ErrorBox, TextTarget::ErrorLB2},
    {kFullScreenHint, TextWindow::MainForm, TextTarget::SB1Hint},
    {kSettingsHint, TextWindow::MainForm, TextTarget::SB2Hint},
    {kHelpHint, TextWindow::MainForm, TextTarget::SB3Hint},
    {kFavouritesHint, TextWindow::MainForm, TextTarget::SB4Hint},
    {kRecordHint, TextWindow::MainForm, TextTarget::SB5Hint},
    {kProductName, TextWindow::AboutBox, TextTarget::AboutLB1},
    {kVersionWord, TextWindow::AboutBox, TextTarget::AboutVersion},
}};

// The keys looked up outside the table: by the options dialog at each opening, and by the
// record button when a recording stops.
inline constexpr std::array<UiText, 5> kLookedUpTexts{
    {kOkButton, kCancelButton, kOutFolder, kBrowseHint, kRecordHint}};

// The about box's version line: word, one blank, then kVersionSuffix (two blanks before "v.").
std::string VersionLine(std::string_view word);

// The text row shows for a looked-up text: the version line for the version row, the text
// itself for every other row.
std::string ShownText(const TextRow& row, std::string looked);

// The text row shows before any language is applied: ShownText of its built-in text.
std::string BuiltInText(const TextRow& row);

// The row of target; every target has one.
const TextRow& RowOf(TextTarget target);

// The language menu item a stored language name checks: "English", "French", and
// "German" for every other name.
std::string_view LanguageItemFor(std::string_view language);

// Looks every row's key up through lookup, in table order, and hands the shown text to
// put. What lookup or put throws passes out, and the rows after it are not handed over.
void ApplyTextRows(const std::function<std::string(std::string_view key)>& lookup,
                   const std::function<void(const TextRow& row, const std::string& text)>& put);

}  // namespace pelnatro::texts
