#pragma once
// The guide of a catalogue channel: its record's tvg-id and name matched against the
// guide's channels, its picture, and the lines the lists show of what is on.

#include <optional>
#include <string>
#include <string_view>

#include "core/guide/GuideStore.h"

namespace pelnatro {

// The fields of a catalogue record a playlist's channel carries for the guide: its tvg-id
// and its tvg-logo link.
inline constexpr std::string_view kGuideIdField = "tvgID";
inline constexpr std::string_view kLogoField = "logo";

// The guide channel of a catalogue record (its kGuideIdField when it has one, else its
// name), or nothing.
std::optional<std::size_t> GuideChannelOfRecord(const GuideStore& guide, std::string_view record);

// The picture link of a catalogue record: its kLogoField, else the matched guide
// channel's icon; "" when it has none or the link is not http or https.
std::string ChannelLogoLink(const GuideStore& guide, std::string_view record);

// "20:00–21:00 Title" in local time ("20:00 Title" for a programme without an end).
std::string ProgrammeLine(const GuideStore& guide, const GuideProgramme& programme);

// The words of the now-and-next text, each with its placeholders ("%1" the programme line;
// in run, "%1" the minutes run and "%2" the programme's length in minutes).
struct NowAndNextWords {
    std::string now = "Now: %1";
    std::string run = "(%1 min of %2)";
    std::string next = "Next: %1";
};

// The hint text of a channel at `at`: "Now: …" with how far it has run ("(25 min of 60)"),
// then "Next: …", one a line, in words; "" when the guide knows nothing of either.
std::string NowAndNextText(const GuideStore& guide, std::size_t channel, GuideSeconds at,
                           const NowAndNextWords& words = {});

}  // namespace pelnatro
