/*
 * Defines MediaPlayer's defaulted destructor out of line, in this unit.
 */
#include "player/MediaPlayer.h"

namespace pelnatro {

MediaPlayer::~MediaPlayer() = default;

}  // namespace pelnatro
