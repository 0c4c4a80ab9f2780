#pragma once
// Starting the chosen channel and reacting to what the player reports: the link found by
// name in the listed records (or the favourites), the caption, the playing rows, the
// loading panel, the web view for web-page items and the channel-unavailable box.

#include <string>
#include <string_view>

#include "core/playback/PlaybackPorts.h"
#include "core/playback/PlaybackState.h"

namespace pelnatro {

// The caption while a channel plays: mode caption (by checkedMode), version suffix, " : ",
// the channel's shown name. kModeNone gives "" (the caption stays as it is).
std::string PlayingCaption(int checkedMode, std::string_view shownName);

// What a lookup found: the link (stored form) of the last record named name, and whether
// any such record is a radio station or a web page.
struct ChannelLink {
    std::string link;
    bool radio = false;
    bool webPage = false;
    // Request headers the stream asks for (stored form; empty for the player's own).
    std::string userAgent;
    std::string referrer;
    std::string origin;
};
// Walks every record of source holding "<name>" + name + "</name>"; the last one's link
// wins and each flag is set when any of them sets it.
ChannelLink FindChannelLink(std::string_view source, std::string_view name);

class ChannelPlayback {
public:
    // The parts must outlive this object.
    ChannelPlayback(PlaybackState& state, ChannelListPort& list, PlaybackWindowPort& window,
                    PlayerPort& player, BrowserPort& browser);

    // The link (stored form) of the named channel, or "". Sends the browser to
    // "about:blank", sets the caption and the two flags, and disables the record button
    // for a radio station or a web page unless a recording runs.
    std::string LookUpChannelLink(const std::string& name);
    // Starts the list's selected row (a double-click, Enter, the tray or the bus).
    void PlaySelected();
    // Starts the list's selected row dropped on the player area.
    void PlayDropped();
    // The player began (true) or ended (false) buffering.
    void WMPBuffering(bool start);
    // The player reopens a live stream that stopped: the loading panel covers the video
    // until the stream plays again (end of buffering) or is given up (media error).
    void WMPReconnecting();
    // The player could not open or play the link: the box, modal.
    void WMPMediaError();
    // Repaints the rows whose marks may have changed.
    void RefreshMarkedRows();

private:
    // Steps shared by the double-click and the drop.
    void StartSelected(bool fromDrop);

    PlaybackState& state_;
    ChannelListPort& list_;
    PlaybackWindowPort& window_;
    PlayerPort& player_;
    BrowserPort& browser_;
};

}  // namespace pelnatro
