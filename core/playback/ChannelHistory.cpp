/*
 * Keeps the channel playing and the one before it, finds the row a next or previous step lands on,
 * and checks stored volume and mode texts against their ranges.
 */
#include "core/playback/ChannelHistory.h"

#include <charconv>

namespace pelnatro {

namespace {

std::optional<int> ParseNumber(std::string_view stored, int low, int high) {
    int value = 0;
    const char* end = stored.data() + stored.size();
    const auto [stop, error] = std::from_chars(stored.data(), end, value);
    // stop != end rejects trailing text such as "12x", which from_chars would otherwise read as
    // 12; the range test rejects numbers like "150" for a volume.
    if (stored.empty() || error != std::errc() || stop != end || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

void ChannelHistory::Started(RememberedChannel channel) {
    // Restarting the current channel leaves Previous untouched, so "last" still goes back to the
    // channel before it.
    if (channel == current_) {
        return;
    }
    previous_ = std::move(current_);
    current_ = std::move(channel);
}

int StepOrigin(const PlaybackState& state, int selectedRow) {
    if (state.playingRow >= 0 && state.playMode == state.currentMode) {
        return state.playingRow;
    }
    return selectedRow;
}

int StepRow(int origin, int rowCount, int step) {
    if (rowCount <= 0) {
        return -1;
    }
    if (origin < 0 || origin >= rowCount) {
        return step > 0 ? 0 : rowCount - 1;
    }
    // The second + rowCount corrects C++'s negative remainder: origin 0, step -1, 5 rows gives (-1
    // % 5 + 5) % 5 = 4, the last row.
    return ((origin + step) % rowCount + rowCount) % rowCount;
}

std::optional<int> ParseVolume(std::string_view stored) {
    return ParseNumber(stored, 0, 100);
}

std::optional<int> ParseMode(std::string_view stored) {
    return ParseNumber(stored, kModeTv, kModeFavourites);
}

}  // namespace pelnatro
