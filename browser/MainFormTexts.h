#pragma once
// Every caption, hint and message of the main window, with the localizer key that
// replaces it. The window applies them from this one table, so a language switch only
// has to look each key up again.

#include <string_view>

namespace pelnatro::texts {

// A built-in English text and its localizer key ("" when the text is never localized).
struct UiText {
    std::string_view key;
    std::string_view text;
};

inline constexpr std::string_view kApplicationTitle = "Pelnatro";
inline constexpr std::string_view kVersionSuffix = " v. 4.8";
// Window captions per list mode (TV, radio, favourites); the caption at start is the TV one.
inline constexpr std::string_view kCaptionTv = "  Pelnatro";
inline constexpr std::string_view kCaptionRadio = "  Pelnatro Radio Stations";
inline constexpr std::string_view kCaptionFavourites = "  Pelnatro Favorites";
inline constexpr std::string_view kTrayTip = "Pelnatro";

inline constexpr std::string_view kAlreadyRunning = "Application is already running";

// Side panel.
inline constexpr UiText kChannelsHeader{"ChannelsHeader", "Channels:"};
inline constexpr UiText kTvChannels{"RB1", "TV Channels"};
inline constexpr UiText kRadioStations{"RB2", "Radio Stations"};
inline constexpr UiText kFavourites{"RB3", "Favorites"};

// Settings menu; the language submenu and its items keep their names in every language.
inline constexpr UiText kSkins{"Skins", "Skins"};
inline constexpr UiText kBlue{"Blue", "Blue"};
inline constexpr UiText kBlack{"Black", "Black"};
inline constexpr UiText kOptions{"Options", "Options"};
inline constexpr UiText kLanguages{"", "Languages"};
inline constexpr UiText kEnglish{"", "English"};
inline constexpr UiText kFrench{"", "French"};
inline constexpr UiText kGerman{"", "German"};

// Tray, help and favourites menus.
inline constexpr UiText kRestore{"Restore", "Restore"};
inline constexpr UiText kClose{"Close", "Close"};
inline constexpr UiText kAbout{"About", "About"};
inline constexpr UiText kAddToFavourites{"AddToFav", "Add to Favorites"};
inline constexpr UiText kDeleteFromFavourites{"DelFavor", "Delete from Favorites"};
inline constexpr UiText kDeleteAllFromFavourites{"DelAllFavor", "Delete ALL from Favorites"};

// Tool button hints; the record button reads "Stop" while recording (never localized).
inline constexpr UiText kFullScreenHint{"SB1Hint", "Full screen"};
inline constexpr UiText kSettingsHint{"SB2Hint", "Settings"};
inline constexpr UiText kHelpHint{"SB3Hint", "Help"};
inline constexpr UiText kFavouritesHint{"SB4Hint", "Favorites"};
inline constexpr UiText kRecordHint{"SB5Hint", "Record"};
inline constexpr std::string_view kStopHint = "Stop";

}  // namespace pelnatro::texts
