/*
 * Finds a channel's link by name in the listed records or the favourites, starts it in the player
 * or the web view, and turns the player's buffering, reconnect and error reports into the loading
 * panel, the record button and the unavailable box. StartSelected is the path shared by a
 * double-click and a drop: it keeps the old playing row as the previous one, calls
 * LookUpChannelLink, which also fills the playing flags and request headers of the shared
 * PlaybackState, and then picks the player or the web view by the web-page flag. The record button
 * disabled at lookup is set again when buffering ends.
 */
#include "core/playback/ChannelPlayback.h"

#include "core/ProgramVersion.h"
#include "core/catalogue/CatalogueText.h"
#include "core/catalogue/DisplayText.h"

namespace pelnatro {

namespace {

// Fixed captions: not localized.
constexpr std::string_view kModeCaptions[] = {"", "  Pelnatro", "  Pelnatro Radio Stations",
                                              "  Pelnatro Favorites"};
constexpr char kBlankPage[] = "about:blank";

}  // namespace

std::string PlayingCaption(int checkedMode, std::string_view shownName) {
    // Checked before indexing kModeCaptions, so kModeNone or any value outside the TV to
    // Favourites range yields "" instead of reading past the array.
    if (checkedMode < kModeTv || checkedMode > kModeFavourites) {
        return {};
    }
    std::string caption(kModeCaptions[checkedMode]);
    caption += kVersionSuffix;
    caption += " : ";
    caption += shownName;
    return caption;
}

ChannelLink FindChannelLink(std::string_view source, std::string_view name) {
    std::string element;
    // 13 is the length of "<name>" plus "</name>" (6 + 7).
    element.reserve(name.size() + 13);
    element.append("<name>").append(name).append("</name>");
    ChannelLink found;
    RecordScanner records(source);
    std::string_view record;
    // No break: each matching record overwrites the fields, so the last match wins, while the
    // flags are only ever set, never cleared.
    while (records.Next(record)) {
        if (record.find(element) == std::string_view::npos) {
            continue;
        }
        found.link = std::string(FieldValue(record, "link"));
        found.userAgent = std::string(FieldValue(record, "userAgent"));
        found.referrer = std::string(FieldValue(record, "referrer"));
        found.origin = std::string(FieldValue(record, "origin"));
        // Plain substring tests, without the closing tag.
        if (record.find("<typeChannel>2") != std::string_view::npos) {
            found.webPage = true;
        }
        if (record.find("<typeChannel>1") != std::string_view::npos) {
            found.radio = true;
        }
    }
    return found;
}

ChannelPlayback::ChannelPlayback(PlaybackState& state, ChannelListPort& list,
                                 PlaybackWindowPort& window, PlayerPort& player,
                                 BrowserPort& browser)
    : state_(state), list_(list), window_(window), player_(player), browser_(browser) {}

std::string ChannelPlayback::LookUpChannelLink(const std::string& name) {
    // Clears any page still in the web view before the new channel is known to be a page or a
    // stream.
    browser_.Navigate(kBlankPage);
    const int mode = window_.CheckedModeBox();
    const std::string& source =
        mode == kModeFavourites ? window_.FavouritesText() : window_.ListedRecords();
    if (mode != kModeNone) {
        window_.SetCaption(PlayingCaption(mode, DisplayForm(name)));
    }
    const ChannelLink found = FindChannelLink(source, name);
    state_.playingInBrowser = found.webPage;
    state_.playingRadio = found.radio;
    state_.playingUserAgent = DisplayForm(found.userAgent);
    state_.playingReferrer = DisplayForm(found.referrer);
    state_.playingOrigin = DisplayForm(found.origin);
    // A web page has nothing to record either.
    if ((found.radio || found.webPage) && !state_.recordingActive) {
        window_.SetRecordButtonEnabled(false);
    }
    return found.link;
}

void ChannelPlayback::PlaySelected() {
    StartSelected(false);
}

void ChannelPlayback::PlayDropped() {
    StartSelected(true);
}

void ChannelPlayback::StartSelected(bool fromDrop) {
    if (!fromDrop) {
        window_.HideBrowserAnimation();
    }
    // Saved before the overwrite so RefreshMarkedRows and the final SelectRow calls can repaint
    // the old row.
    state_.previousPlayingRow = state_.playingRow;
    state_.playingRow = list_.SelectedRow();
    state_.playMode = state_.currentMode;
    if (!fromDrop) {
        RefreshMarkedRows();
    }
    const int row = state_.playingRow;
    if (row >= 0) {
        const std::string name = list_.RowName(row);
        if (fromDrop) {
            state_.playingName = name;
        }
        // Links are stored with character references; the player and the web view take
        // them as they read.
        const std::string link = DisplayForm(LookUpChannelLink(name));
        state_.playingName = name;
        if (state_.playingInBrowser) {
            // An empty link stops the player's stream while the web view shows the page.
            player_.SetURL("");
            browser_.Show();
            browser_.Navigate(link);
        } else {
            browser_.Hide();
            window_.ShowLoadingPanel();
            player_.SetTitle(DisplayForm(name));
            player_.SetRequestHeaders(state_.playingUserAgent, state_.playingReferrer,
                                      state_.playingOrigin);
            player_.SetURL(link);
        }
    } else if (!fromDrop) {
        return;
    }
    // Selecting the previous row and then the started one repaints both marks and leaves
    // the started row selected.
    list_.SelectRow(state_.previousPlayingRow);
    list_.SelectRow(state_.playingRow);
}

void ChannelPlayback::WMPBuffering(bool start) {
    if (start) {
        return;
    }
    // Enabled first, then disabled again for a radio station or web page unless a recording runs.
    window_.SetRecordButtonEnabled(true);
    if ((state_.playingRadio || state_.playingInBrowser) && !state_.recordingActive) {
        window_.SetRecordButtonEnabled(false);
    }
    window_.HideLoadingPanel();
}

void ChannelPlayback::WMPReconnecting() {
    window_.ShowLoadingPanel();
}

void ChannelPlayback::WMPMediaError() {
    window_.HideLoadingPanel();
    window_.ShowChannelUnavailable();
}

void ChannelPlayback::RefreshMarkedRows() {
    for (int row : {state_.recordingRow, state_.playingRow, state_.previousRecordingRow,
                    state_.previousPlayingRow}) {
        list_.RefreshRow(row);
    }
}

}  // namespace pelnatro
