#pragma once
// Programme guide times: the XMLTV form "YYYYMMDDhhmmss +hhmm" read into seconds since the
// epoch, and those seconds shown in the local time zone.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pelnatro {

// Seconds since 1970-01-01 00:00 UTC.
using GuideSeconds = std::int64_t;

// The instant an XMLTV time names: 8 to 14 digits (date, then hours, minutes and seconds
// where given; missing parts are zero), then optionally blanks and a "+hhmm"/"-hhmm" offset
// or "Z"/"UTC"/"GMT"; without an offset the time is UTC. Nothing for any other text, an
// impossible date or time of day, or an offset past 14 hours.
std::optional<GuideSeconds> ParseXmltvTime(std::string_view text);

// The XMLTV form of when in UTC: "YYYYMMDDhhmmss +0000".
std::string FormatXmltvTime(GuideSeconds when);

// when in the local time zone (the TZ variable or the system's) as strftime's format gives
// it, such as "%H:%M" or "%Y-%m-%d %H:%M".
std::string LocalTimeText(GuideSeconds when, const char* format);

}  // namespace pelnatro
