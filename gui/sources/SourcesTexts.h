#pragma once
// The texts of the "Channel sources" dialog and its menu item: localizer keys with their
// English defaults.

#include "core/settings/TextTable.h"

namespace pelnatro::texts {

inline constexpr UiText kChannelSources{"ChannelSources", "Channel sources"};
inline constexpr UiText kSourceName{"SourceName", "Name"};
inline constexpr UiText kSourceLocation{"SourceLocation", "Link or file"};
inline constexpr UiText kSourceChannels{"SourceChannels", "Channels"};
inline constexpr UiText kSourceChecked{"SourceChecked", "Refreshed (UTC)"};
inline constexpr UiText kSourceResult{"SourceResult", "Last result"};
inline constexpr UiText kAddLink{"AddLink", "Add link..."};
inline constexpr UiText kAddFile{"AddFile", "Add file..."};
inline constexpr UiText kRenameSource{"RenameSource", "Rename..."};
inline constexpr UiText kRemoveSource{"RemoveSource", "Remove"};
inline constexpr UiText kRefreshNow{"RefreshNow", "Refresh now"};
inline constexpr UiText kConfirmEdition{"ConfirmEdition", "Accept new edition"};
inline constexpr UiText kSourceWorking{"SourceWorking", "Fetching playlists..."};
inline constexpr UiText kSourceOk{"SourceOk", "OK"};
inline constexpr UiText kSourceHeld{"SourceHeld", "New edition has %1 channels: accept it?"};
inline constexpr UiText kPlaylistLink{"PlaylistLink", "Playlist link (http or https):"};
inline constexpr UiText kSourceNewName{"SourceNewName", "New name:"};
// A source's programme guide: the button, its prompt and refusal, and the line under the
// table ("%1" the guide links).
inline constexpr UiText kSourceGuideButton{"SourceGuideButton", "Guide link..."};
inline constexpr UiText kSourceGuidePrompt{"SourceGuidePrompt",
                                           "Programme guide link (http or https; empty for none):"};
inline constexpr UiText kSourceGuideRefused{
    "SourceGuideRefused", "A programme guide link must be an http or https link."};
inline constexpr UiText kSourceGuideLine{"SourceGuideLine", "Programme guide: %1"};
inline constexpr UiText kSourceGuideNone{"SourceGuideNone", "none"};

}  // namespace pelnatro::texts
