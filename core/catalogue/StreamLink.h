#pragma once
// Which catalogue links name a network stream. Only these reach the player: a link from
// the catalogue must never open a local file or start a program.

#include <string_view>

namespace pelnatro {

// True when link starts with a network stream scheme followed by "://" (compared without
// regard to case): http, https, rtmp and its variants, rtsp(s), rtp, udp, mms(h/t), srt,
// hls. Leading blanks are not skipped: the link is played exactly as found.
bool IsNetworkStreamLink(std::string_view link);

// True when link is an absolute http or https address with a host.
bool IsWebLink(std::string_view link);

}  // namespace pelnatro
