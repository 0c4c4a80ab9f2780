/*
 * Runs the record button against the shared PlaybackState. SB5Click starts or stops a recording,
 * WMPCurrentItemChange hands each new player item and its request headers to the recorder, and
 * RecorderFailed returns the button to idle when the recorder ends by itself. Start and ShowIdle
 * keep recordingRow, previousRecordingRow and recordingName in step with the rows the list
 * repaints.
 */
#include "core/playback/RecordingControl.h"

#include <utility>

namespace pelnatro {

RecordingControl::RecordingControl(PlaybackState& state, ChannelListPort& list,
                                   PlaybackWindowPort& window, RecordButtonPort& button,
                                   RecorderPort& recorder, Clock now, std::string timeLocale)
    : state_(state),
      list_(list),
      window_(window),
      button_(button),
      recorder_(recorder),
      now_(std::move(now)),
      timeLocale_(std::move(timeLocale)) {}

void RecordingControl::SB5Click() {
    if (!state_.recorderAvailable) {
        return;
    }
    if (!state_.recordingActive) {
        if (state_.playingInBrowser) {
            window_.SetRecordButtonEnabled(false);
            return;
        }
        Start();
        return;
    }
    // The button goes idle before the recorder stops, so a failure reported by the stop finds
    // recordingActive false and ShowIdle does not run twice.
    ShowIdle();
    recorder_.StopRecording();
}

void RecordingControl::Start() {
    // The row is copied before the refresh, so the new recording row is repainted with its mark.
    state_.recordingRow = state_.playingRow;
    RefreshMarkedRows();
    button_.ShowRecordButtonState(true);
    state_.recordingName = state_.playingName;
    // now_ is read once, here, so the file name carries the moment of the click.
    recordFile_ = BuildRecordFilePath(state_.recordFolder, state_.playingName, now_(), timeLocale_);
    recorder_.SetOutputFile(recordFile_);
    // Set before the recorder starts, so that a failure it reports at once finds the
    // recording running and returns the button to idle.
    state_.recordingActive = true;
    recorder_.StartRecording();
}

void RecordingControl::ShowIdle() {
    state_.recordingName.clear();
    // Keeping the old row lets RefreshMarkedRows repaint it without its mark once recordingRow is
    // -1.
    state_.previousRecordingRow = state_.recordingRow;
    state_.recordingRow = -1;
    RefreshMarkedRows();
    button_.ShowRecordButtonState(false);
    state_.recordingActive = false;
    if (state_.playingInBrowser) {
        window_.SetRecordButtonEnabled(false);
    }
}

void RecordingControl::WMPCurrentItemChange(const std::string& url) {
    if (!state_.recorderAvailable) {
        return;
    }
    // Headers go to the recorder before the item, so the item is requested with the playing
    // channel's headers.
    recorder_.SetRequestHeaders(state_.playingUserAgent, state_.playingReferrer,
                                state_.playingOrigin);
    recorder_.SetMediaItem(url);
    if (!state_.recordingActive) {
        window_.SetRecordButtonEnabled(false);
    }
}

void RecordingControl::RecorderFailed(const std::string& reason) {
    // A failure reported after the user stopped finds the button idle already.
    if (state_.recordingActive) {
        ShowIdle();
    }
    button_.ShowRecordingFailure(reason);
}

void RecordingControl::RefreshMarkedRows() {
    // Any of these rows may be -1, which the port ignores.
    list_.RefreshRow(state_.recordingRow);
    list_.RefreshRow(state_.playingRow);
    list_.RefreshRow(state_.previousRecordingRow);
}

}  // namespace pelnatro
