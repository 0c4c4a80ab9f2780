/*
 * Picks a row's mark index; with skinIndex 1 the playing row gets 1, playing while recording gets
 * 3, and recording alone stays 4.
 */
#include "core/channels/RowMarks.h"

namespace pelnatro {

int MarkForRow(int row, const MarkState& state) {
    // A list of another mode shows no marks, even on the same row numbers.
    if (row < 0 || state.playMode != state.currentMode) {
        return kMarkNone;
    }
    const bool playing = row == state.playingRow;
    const bool recording = row == state.recordingRow;
    if (playing && recording) {
        return kMarkPlayingRecording + state.skinIndex;
    }
    if (playing) {
        return kMarkPlaying + state.skinIndex;
    }
    if (recording) {
        return kMarkRecording;
    }
    return kMarkNone;
}

}  // namespace pelnatro
