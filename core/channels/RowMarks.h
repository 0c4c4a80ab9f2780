#pragma once
// Which of the five list marks a channel row shows.

namespace pelnatro {

// Indices of the list marks: playing (blue, black), playing and recording (blue, black),
// recording.
enum RowMark : int {
    kMarkNone = -1,
    kMarkPlaying = 0,
    kMarkPlayingRecording = 2,
    kMarkRecording = 4,
};

// The list state the marks follow.
struct MarkState {
    int currentMode = 0;  // 0 none chosen yet, 1 TV, 2 radio, 3 favourites
    int playMode = 0;     // currentMode when the playing channel was started
    int playingRow = -1;
    int recordingRow = -1;
    int skinIndex = 0;  // 0 blue, 1 black: added to the playing marks
};

// The mark of row, or kMarkNone. Marks show only in the mode the channel was started in.
int MarkForRow(int row, const MarkState& state);

}  // namespace pelnatro
