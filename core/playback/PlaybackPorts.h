#pragma once
// The parts of the window that the playback and recording rules drive. The window
// implements them over its controls; tests implement them over plain records.

#include <string>

namespace pelnatro {

// The channel list.
class ChannelListPort {
public:
    virtual ~ChannelListPort() = default;
    // The selected row, -1 when none.
    virtual int SelectedRow() const = 0;
    // Selects row (-1 clears the selection) and repaints what changed.
    virtual void SelectRow(int row) = 0;
    // The stored name a row shows.
    virtual std::string RowName(int row) const = 0;
    // Repaints row's marks; -1 and rows out of range are ignored.
    virtual void RefreshRow(int row) = 0;
};

// The window around the player.
class PlaybackWindowPort {
public:
    virtual ~PlaybackWindowPort() = default;
    // The first checked mode box (kModeTv, kModeRadio, kModeFavourites) or kModeNone.
    virtual int CheckedModeBox() const = 0;
    // The records the list shows, and the favourites.
    virtual const std::string& ListedRecords() const = 0;
    virtual const std::string& FavouritesText() const = 0;
    // The window caption (UTF-8).
    virtual void SetCaption(const std::string& caption) = 0;
    // The black loading panel with its busy animation over the video.
    virtual void ShowLoadingPanel() = 0;
    virtual void HideLoadingPanel() = 0;
    // The busy animation over the browser area.
    virtual void HideBrowserAnimation() = 0;
    // The record button's enabled state.
    virtual void SetRecordButtonEnabled(bool enabled) = 0;
    // The channel-unavailable dialog, modal; returns when it is closed.
    virtual void ShowChannelUnavailable() = 0;
};

// The media player: SetURL with a link plays it at once, the empty text stops it.
class PlayerPort {
public:
    virtual ~PlayerPort() = default;
    // The shown name of the channel the next SetURL plays (the player's own picture of a
    // radio station shows it).
    virtual void SetTitle(const std::string& name) = 0;
    virtual void SetURL(const std::string& link) = 0;
    // The User-Agent, Referer and Origin the links given next are requested with; empty
    // texts leave the player's own (no Referer, no Origin).
    virtual void SetRequestHeaders(const std::string& userAgent, const std::string& referrer,
                                   const std::string& origin) {
        (void)userAgent;
        (void)referrer;
        (void)origin;
    }
};

// The web view for web-page items.
class BrowserPort {
public:
    virtual ~BrowserPort() = default;
    virtual void Navigate(const std::string& url) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
};

// The record button's look, and what the user is told when a recording fails.
class RecordButtonPort {
public:
    virtual ~RecordButtonPort() = default;
    // Idle (record picture, the localized "SB5Hint") or recording ("Stop" picture and hint).
    virtual void ShowRecordButtonState(bool recording) = 0;
    // A message box with reason; returns when it is closed.
    virtual void ShowRecordingFailure(const std::string& reason) = 0;
};

// The recorder, called in this order: SetMediaItem at every item change, SetOutputFile then
// StartRecording to start, StopRecording to stop.
class RecorderPort {
public:
    virtual ~RecorderPort() = default;
    virtual void SetMediaItem(const std::string& url) = 0;
    // The User-Agent, Referer and Origin the next recordings request their stream with;
    // empty texts leave the recorder's own (no Referer, no Origin).
    virtual void SetRequestHeaders(const std::string& userAgent, const std::string& referrer,
                                   const std::string& origin) {
        (void)userAgent;
        (void)referrer;
        (void)origin;
    }
    virtual void SetOutputFile(const std::string& path) = 0;
    virtual void StartRecording() = 0;
    virtual void StopRecording() = 0;
};

}  // namespace pelnatro
