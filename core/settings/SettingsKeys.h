#pragma once
// The keys of settings.xml, each named once here.

#include <string_view>

namespace pelnatro {

inline constexpr std::string_view kSkinKey = "skin";                // "1" black, else blue
inline constexpr std::string_view kLanguageKey = "Language";        // "English", "French", "German"
inline constexpr std::string_view kGuidKey = "GUID";                // the installation's GUID
inline constexpr std::string_view kRecorderKey = "Recorder";        // folder of new recordings
inline constexpr std::string_view kVolumeKey = "Volume";            // "0" to "100"
inline constexpr std::string_view kMutedKey = "Muted";              // "1" muted, else not
inline constexpr std::string_view kLastChannelKey = "LastChannel";  // stored name
inline constexpr std::string_view kLastChannelModeKey = "LastChannelMode";  // "1" to "3"
inline constexpr std::string_view kPlayLastChannelKey = "PlayLastChannel";  // "1" on, else off
// Further programme guide links, one a line.
inline constexpr std::string_view kGuideLinksKey = "GuideLinks";
// The programmes set to be recorded (RecordingSchedule's text).
inline constexpr std::string_view kScheduledRecordingsKey = "ScheduledRecordings";
// "1" when the channel list is ordered by the channels' numbers, else by name.
inline constexpr std::string_view kSortByNumberKey = "SortByNumber";
// The main window's place and size when it last closed: "x y width height" (the frame's
// top left, the inner size), and "1" when it was maximized.
inline constexpr std::string_view kWindowGeometryKey = "WindowGeometry";
inline constexpr std::string_view kWindowMaximizedKey = "WindowMaximized";

}  // namespace pelnatro
