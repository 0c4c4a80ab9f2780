#include "modules/api/MediaPlayer.h"

namespace pelnatro {

MediaPlayer::~MediaPlayer() = default;

}  // namespace pelnatro
