#pragma once
// The texts users see beyond the text table: the filter boxes' first items, the language
// menu, the mode word of the window caption, messages and the key help. Each has a
// localizer key and its built-in English text, which is also what an English run shows.
// Texts written in the code as English sentences (a message, a tool tip) find their key
// through kTextsByEnglish.

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "core/settings/TextTable.h"

namespace pelnatro::texts {

// A localizer lookup: the text of a key in the current language, "" when it has none.
using TextLookup = std::function<std::string(std::string_view key)>;

// The filter boxes' first items, as shown (the filters keep matching the built-in texts).
inline constexpr UiText kAllCountriesItem{"AllCountries", "All countries"};
inline constexpr UiText kAllGenresItem{"AllGenres", "All genres"};
inline constexpr UiText kAllLanguagesItem{"AllLanguages", "All languages"};

// The language submenu and its items (the items' names, stored in the settings, stay the
// English names; only their captions follow the language).
inline constexpr UiText kLanguagesMenu{"Languages", kLanguages};
inline constexpr UiText kEnglishItem{"LanguageEnglish", kEnglish};
inline constexpr UiText kFrenchItem{"LanguageFrench", kFrench};
inline constexpr UiText kGermanItem{"LanguageGerman", kGerman};

// The mode words of the window caption: "  Pelnatro Radio Stations v. 4.8 : name".
inline constexpr UiText kRadioCaptionWord{"CaptionRadio", "Radio Stations"};
inline constexpr UiText kFavouritesCaptionWord{"CaptionFavorites", "Favorites"};

// Messages of start-up.
inline constexpr UiText kAlreadyRunningText{"AlreadyRunning", kAlreadyRunning};
inline constexpr UiText kNewVersionCaption{"NewVersion", "New version is available"};
inline constexpr UiText kDownloadQuestion{"DownloadUpdate",
                                          "Would you like to download a new update?"};
inline constexpr UiText kInformationText{"Information", kInformationCaption};
inline constexpr UiText kUpdateFailed{
    "UpdateFailed", "The channel catalogue could not be updated; the stored one is shown."};
// Why a start without a usable catalogue ends: the message ("%1" one of the causes below),
// what to do, and the failure's own details ("%1").
inline constexpr UiText kNoCatalogueYet{
    "NoCatalogueYet",
    "There is no channel catalogue (DataTV.xml) yet, and it could not be fetched: %1."};
inline constexpr UiText kStoredCatalogueDamaged{
    "StoredCatalogueDamaged",
    "The stored channel catalogue (DataTV.xml) is damaged, and it could not be replaced: %1."};
inline constexpr UiText kCatalogueUnreachable{"CatalogueUnreachable",
                                              "the catalogue service could not be reached"};
inline constexpr UiText kCatalogueIncomplete{
    "CatalogueIncomplete", "the catalogue service answered with an incomplete reply"};
inline constexpr UiText kCatalogueUnusable{
    "CatalogueUnusable", "the catalogue service answered with a reply that cannot be used"};
inline constexpr UiText kCatalogueNotKept{"CatalogueNotKept",
                                          "what the catalogue service sent could not be kept"};
inline constexpr UiText kCheckNetwork{
    "CheckNetwork",
    "Check the network connection (or the address in mod64.dll) and start the program again."};
inline constexpr UiText kAskOnceMore{"AskOnceMore", "Start the program again to ask once more."};
inline constexpr UiText kReplacedAtNextStart{
    "ReplacedAtNextStart",
    "Start the program again: the catalogue is replaced at the next start that fetches it."};
inline constexpr UiText kFailureDetails{"FailureDetails", "Details: %1"};
// The close button of the window's own notice.
inline constexpr UiText kDismissHint{"Dismiss", "Dismiss"};

// The record button's hint while a recording runs, and the player bar's stop button.
inline constexpr UiText kStopText{"Stop", kStopHint};

// The options dialog: the folder chooser's title and why a folder cannot hold recordings
// ("%1" the folder, "%2" one of the reasons below).
inline constexpr UiText kSelectFolder{"SelectFolder", "Select folder"};
inline constexpr UiText kFolderRefused{"FolderRefused",
                                       "The folder \"%1\" cannot hold recordings: %2."};
inline constexpr UiText kFolderMissing{"FolderMissing", "it does not exist"};
inline constexpr UiText kFolderNotAFolder{"FolderNotAFolder", "it is not a folder"};
inline constexpr UiText kFolderNoPermission{"FolderNoPermission",
                                            "you are not allowed to write in it"};
inline constexpr UiText kFolderReadOnly{"FolderReadOnly", "it is on a read-only file system"};
inline constexpr UiText kFolderFull{"FolderFull", "its disk is full"};
inline constexpr UiText kFolderNoFiles{"FolderNoFiles", "no file can be created in it"};

// The recorder's messages ("%1" and on: what the message names).
inline constexpr UiText kRecorderClosed{"RecorderClosed",
                                        "Cannot record: the recorder has been closed."};
inline constexpr UiText kRecorderMissing{
    "RecorderMissing",
    "Cannot record: the recorder program \"%1\" was not found (it comes with the ffmpeg "
    "package)."};
inline constexpr UiText kNothingToRecord{
    "NothingToRecord", "Cannot record: nothing is playing, so there is no stream to record."};
inline constexpr UiText kNoRecordFile{"NoRecordFile",
                                      "Cannot record: no file to record into was given."};
inline constexpr UiText kRecordFolderFailed{"RecordFolderFailed",
                                            "Cannot record into the folder \"%1\": %2."};
inline constexpr UiText kRecorderNotStarted{
    "RecorderNotStarted", "Cannot record: the recorder program %1 could not be started: %2."};
inline constexpr UiText kRecordingFailed{"RecordingFailed", "Recording %1 into \"%2\" failed: %3"};
inline constexpr UiText kRecorderCrashed{
    "RecorderCrashed", "Recording %1 into \"%2\" failed: the recorder program %3 crashed."};
inline constexpr UiText kRecorderExitCode{
    "RecorderExitCode",
    "Recording %1 into \"%2\" failed: the recorder program %3 ended with exit code %4."};
inline constexpr UiText kRecordedStreamEnded{
    "RecordedStreamEnded", "The stream %1 has ended; \"%2\" holds what was recorded until then."};
inline constexpr UiText kRecordedNothing{
    "RecordedNothing", "The stream %1 has ended before anything was recorded into \"%2\"."};

// The player's bar and messages.
inline constexpr UiText kPlayHint{"Play", "Play"};
inline constexpr UiText kPauseHint{"Pause", "Pause"};
inline constexpr UiText kMuteHint{"Mute", "Mute"};
inline constexpr UiText kVolumeHint{"Volume", "Volume"};
inline constexpr UiText kNotANetworkStream{"NotNetworkStream", "Not a network stream: %1"};
inline constexpr UiText kLinkNotTaken{"LinkNotTaken", "The player did not take the link"};
inline constexpr UiText kStreamEnded{"StreamEnded", "The stream ended"};
inline constexpr UiText kNothingPlayable{
    "NothingPlayable", "The stream sent nothing that could be played within %1 seconds"};
inline constexpr UiText kStoodStill{"StreamStoodStill", "The stream stood still for %1 seconds"};
inline constexpr UiText kNoSoundOutput{"NoSoundOutput", "No sound output: playing silently"};

// The player area when a page cannot be shown, and why a module could not be used ("%1" the
// module's name below, "%2" its file, "%3" the cause, "%4" the package to install).
inline constexpr UiText kWebPageNotShown{"WebPageNotShown", "The web page cannot be shown."};
inline constexpr UiText kModuleNotLoaded{
    "ModuleNotLoaded",
    "The %1 module %2 could not be loaded: %3. Install the package %4 (apt install %4)."};
inline constexpr UiText kModuleNoEntry{"ModuleNoEntry",
                                       "The %1 module %2 has no entry %3: %4. Reinstall the "
                                       "program."};
inline constexpr UiText kModuleNotStarted{"ModuleNotStarted",
                                          "The %1 module %2 could not start: %3."};
inline constexpr UiText kModuleNoReason{"ModuleNoReason", "no reason given"};
inline constexpr UiText kMediaPlayerModuleName{"MediaPlayerModule", "media player"};
inline constexpr UiText kWebViewModuleName{"WebViewModule", "web view"};

// The key help: the names of the keys, what each key does, and the two closing lines.
inline constexpr UiText kKeyNameEnter{"KeyNameEnter", "Enter"};
inline constexpr UiText kKeyNameCtrl{"KeyNameCtrl", "Ctrl"};
inline constexpr UiText kKeyNameDown{"KeyNameDown", "Down"};
inline constexpr UiText kKeyNameUp{"KeyNameUp", "Up"};
inline constexpr UiText kKeyNameRight{"KeyNameRight", "Right"};
inline constexpr UiText kKeyNameLeft{"KeyNameLeft", "Left"};
inline constexpr UiText kKeyNameBackspace{"KeyNameBackspace", "Backspace"};
inline constexpr UiText kKeyNameSpace{"KeyNameSpace", "Space"};
inline constexpr UiText kKeyNameEsc{"KeyNameEsc", "Esc"};
inline constexpr UiText kKeyPlaySelected{"KeyPlaySelected", "play the selected channel"};
inline constexpr UiText kKeyPlayNext{"KeyPlayNext", "play the next channel of the list"};
inline constexpr UiText kKeyPlayPrevious{"KeyPlayPrevious",
                                         "play the previous channel of the list"};
inline constexpr UiText kKeyPlayLast{"KeyPlayLast", "play the channel played before again"};
inline constexpr UiText kKeyPause{"KeyPause", "pause or resume"};
inline constexpr UiText kKeyMute{"KeyMute", "mute or unmute"};
inline constexpr UiText kKeyFullScreen{"KeyFullScreen", "full screen on or off"};
inline constexpr UiText kKeyLeaveFullScreen{"KeyLeaveFullScreen", "leave full screen"};
inline constexpr UiText kKeyVolumeUp{"KeyVolumeUp", "volume up"};
inline constexpr UiText kKeyVolumeDown{"KeyVolumeDown", "volume down"};
inline constexpr UiText kKeyLettersNote{
    "KeyLettersNote", "M and F act outside the channel list, whose letters search it."};
inline constexpr UiText kKeyFilterBoxNote{
    "KeyFilterBoxNote", "A filter box keeps its own keys, an open drop-down list every key."};

// The programme guide: the row menu's item, now and next, the schedule, the scheduled
// recordings and what is told of them ("%1" and on: what the text names).
inline constexpr UiText kGuideMenu{"GuideMenu", "Programme guide…"};
inline constexpr UiText kGuideNow{"GuideNow", "Now: %1"};
inline constexpr UiText kGuideRun{"GuideRun", "(%1 min of %2)"};
inline constexpr UiText kGuideNext{"GuideNext", "Next: %1"};
inline constexpr UiText kScheduleCaption{"ScheduleCaption", "Programme guide: %1"};
inline constexpr UiText kScheduleTime{"ScheduleTime", "Time"};
inline constexpr UiText kScheduleTitle{"ScheduleTitle", "Title"};
inline constexpr UiText kScheduleCategory{"ScheduleCategory", "Category"};
inline constexpr UiText kScheduleClose{"ScheduleClose", "Close"};
inline constexpr UiText kScheduleEmpty{"ScheduleEmpty",
                                       "The programme guide lists nothing for this channel."};
inline constexpr UiText kScheduleWillRecord{"ScheduleWillRecord", "\"%1\" will be recorded."};
inline constexpr UiText kScheduleClash{"ScheduleClash",
                                       "A recording of this channel is already set at that time."};
inline constexpr UiText kScheduleEnded{"ScheduleEnded", "\"%1\" has ended."};
inline constexpr UiText kScheduleCannotRecord{"ScheduleCannotRecord",
                                              "This channel cannot be recorded."};
inline constexpr UiText kScheduledNotSaved{"ScheduledNotSaved",
                                           "The scheduled recordings could not be saved: %1"};
inline constexpr UiText kScheduledMissed{
    "ScheduledMissed",
    "The recording of \"%1\" on %2 was missed: the program was not running at its time."};
inline constexpr UiText kScheduledFailed{"ScheduledFailed",
                                         "The recording of \"%1\" on %2 failed: %3"};
inline constexpr UiText kScheduledStarted{"ScheduledStarted", "Recording \"%1\" on %2."};
inline constexpr UiText kScheduledCancel{"ScheduledCancel", "Cancel recording"};
inline constexpr UiText kScheduledRecordings{"ScheduledRecordings", "Scheduled recordings"};
inline constexpr UiText kScheduledWhen{"ScheduledWhen", "When"};
inline constexpr UiText kScheduledChannel{"ScheduledChannel", "Channel"};
inline constexpr UiText kScheduledProgramme{"ScheduledProgramme", "Programme"};
inline constexpr UiText kScheduledRunning{"ScheduledRunning", "(recording)"};
inline constexpr UiText kRecordPartsTaken{"RecordPartsTaken",
                                          "Cannot record: \"%1\" and all its parts exist already."};
inline constexpr UiText kScheduledContinued{"ScheduledContinued",
                                            "\"%1\" exists already and is kept: the recording "
                                            "of \"%2\" on %3 goes on in \"%4\"."};
inline constexpr UiText kKeyShowSchedule{"KeyShowSchedule",
                                         "show the selected channel's programme guide"};
// The row menu's item that orders the list by the channels' numbers.
inline constexpr UiText kSortByNumberItem{"SortByNumber", "Sort by number"};
// Asked for a schedule the guide does not have ("%1" the channel).
inline constexpr UiText kGuideNotYet{"GuideNotYet", "No programme guide has been read yet."};
inline constexpr UiText kGuideUnknownChannel{"GuideUnknownChannel",
                                             "The programme guide has nothing for \"%1\"."};

// What a screen reader says of the controls whose picture or place tells the rest: names,
// and descriptions of what they do.
inline constexpr UiText kChannelListName{"ChannelListName", "Channel list"};
inline constexpr UiText kChannelListHelp{
    "ChannelListHelp", "Enter plays the selected channel; typing searches the list"};
inline constexpr UiText kSearchName{"SearchName", "Search channels"};
inline constexpr UiText kClearSearch{"ClearSearch", "Clear the search"};
inline constexpr UiText kSearchHelp{
    "SearchHelp", "Enter plays the channel found, Down goes to the list; Escape closes the search"};
inline constexpr UiText kCountryFilter{"CountryFilter", "Filter by country"};
inline constexpr UiText kGenreFilter{"GenreFilter", "Filter by genre"};
inline constexpr UiText kLanguageFilter{"LanguageFilter", "Filter by language"};
inline constexpr UiText kOpensMenu{"OpensMenu", "Opens a menu"};
inline constexpr UiText kRecordHelp{"RecordHelp", "Records the channel that plays"};
inline constexpr UiText kStopRecordingHelp{"StopRecordingHelp", "Stops the recording"};
inline constexpr UiText kStopPlaybackHelp{"StopPlaybackHelp", "Stops what plays"};
inline constexpr UiText kFullScreenHelp{"FullScreenHelp",
                                        "F or F11 switches full screen; Escape leaves it"};

// Every text of this header, for a localizer file to be complete.
inline constexpr auto kWindowTexts = std::to_array<UiText>({
    kAllCountriesItem,
    kAllGenresItem,
    kAllLanguagesItem,
    kLanguagesMenu,
    kEnglishItem,
    kFrenchItem,
    kGermanItem,
    kRadioCaptionWord,
    kFavouritesCaptionWord,
    kAlreadyRunningText,
    kNewVersionCaption,
    kDownloadQuestion,
    kInformationText,
    kUpdateFailed,
    kNoCatalogueYet,
    kStoredCatalogueDamaged,
    kCatalogueUnreachable,
    kCatalogueIncomplete,
    kCatalogueUnusable,
    kCatalogueNotKept,
    kCheckNetwork,
    kAskOnceMore,
    kReplacedAtNextStart,
    kFailureDetails,
    kDismissHint,
    kStopText,
    kSelectFolder,
    kFolderRefused,
    kFolderMissing,
    kFolderNotAFolder,
    kFolderNoPermission,
    kFolderReadOnly,
    kFolderFull,
    kFolderNoFiles,
    kRecorderClosed,
    kRecorderMissing,
    kNothingToRecord,
    kNoRecordFile,
    kRecordFolderFailed,
    kRecorderNotStarted,
    kRecordingFailed,
    kRecorderCrashed,
    kRecorderExitCode,
    kRecordedStreamEnded,
    kRecordedNothing,
    kPlayHint,
    kPauseHint,
    kMuteHint,
    kVolumeHint,
    kNotANetworkStream,
    kLinkNotTaken,
    kStreamEnded,
    kNothingPlayable,
    kStoodStill,
    kNoSoundOutput,
    kWebPageNotShown,
    kModuleNotLoaded,
    kModuleNoEntry,
    kModuleNotStarted,
    kModuleNoReason,
    kMediaPlayerModuleName,
    kWebViewModuleName,
    kKeyPlaySelected,
    kKeyPlayNext,
    kKeyPlayPrevious,
    kKeyPlayLast,
    kKeyPause,
    kKeyMute,
    kKeyFullScreen,
    kKeyLeaveFullScreen,
    kKeyVolumeUp,
    kKeyVolumeDown,
    kKeyLettersNote,
    kKeyFilterBoxNote,
    kAbout,
    kOptions,
    kFullScreenHint,
    kKeyboardShortcuts,
    kOkButton,
    kCancelButton,
    kKeyNameEnter,
    kKeyNameCtrl,
    kKeyNameDown,
    kKeyNameUp,
    kKeyNameRight,
    kKeyNameLeft,
    kKeyNameBackspace,
    kKeyNameSpace,
    kKeyNameEsc,
    kGuideMenu,
    kGuideNow,
    kGuideRun,
    kGuideNext,
    kScheduleCaption,
    kScheduleTime,
    kScheduleTitle,
    kScheduleCategory,
    kScheduleClose,
    kScheduleEmpty,
    kScheduleWillRecord,
    kScheduleClash,
    kScheduleEnded,
    kScheduleCannotRecord,
    kScheduledNotSaved,
    kScheduledMissed,
    kScheduledFailed,
    kScheduledStarted,
    kScheduledCancel,
    kScheduledRecordings,
    kScheduledWhen,
    kScheduledChannel,
    kScheduledProgramme,
    kScheduledRunning,
    kRecordPartsTaken,
    kScheduledContinued,
    kKeyShowSchedule,
    kSortByNumberItem,
    kGuideNotYet,
    kGuideUnknownChannel,
    kRecordHint,
    kChannelListName,
    kChannelListHelp,
    kSearchName,
    kClearSearch,
    kSearchHelp,
    kCountryFilter,
    kGenreFilter,
    kLanguageFilter,
    kOpensMenu,
    kRecordHelp,
    kStopRecordingHelp,
    kStopPlaybackHelp,
    kFullScreenHelp,
});

// The text shown for text: what lookup gives for its key, or the built-in text when that is
// "" (or lookup is empty). What lookup throws passes out.
std::string Localized(const UiText& text, const TextLookup& lookup);

// The shown form of an English text written in the code: Localized of the text of
// kWindowTexts whose built-in text it is; english itself when none is.
std::string LocalizedEnglish(std::string_view english, const TextLookup& lookup);

// A window caption with its mode word in the current language: "  Pelnatro Radio Stations
// v. 4.8 : name" with the radio or favourites word replaced; other captions unchanged.
std::string LocalizedCaption(std::string_view caption, const TextLookup& lookup);

// text in the language settingsFolder/settings.xml names ("English" when none), through the
// localizer file in programFolder that the user's language picks (see CAppLocalizer); the
// built-in text when a file or the key is missing or anything fails. Never throws.
std::string StoredLanguageText(const std::filesystem::path& settingsFolder,
                               const std::filesystem::path& programFolder,
                               std::string_view userLanguage, const UiText& text);

}  // namespace pelnatro::texts
