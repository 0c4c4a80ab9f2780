#pragma once
// pelnatro-cli guide, and channels --now: what the kept programme guide says of channels.

#include <string>
#include <string_view>
#include <vector>

#include "cli/CliCommands.h"
#include "core/channels/ChannelListBuilder.h"

namespace pelnatro::cli {

// guide NAME [--radio] [--days N]: the programmes of the channel shown as NAME from the one
// on now to N days on (1 by default, up to 14), one a line: start, end and title in local
// time.
int RunGuide(const CliContext& context, const std::vector<std::string>& args);

// Prints the channels of list one a line as channels does, each followed by a tab and the
// title of its programme on now when the kept guide knows one.
void PrintChannelsWithNow(const CliContext& context, const ChannelList& list);

}  // namespace pelnatro::cli
