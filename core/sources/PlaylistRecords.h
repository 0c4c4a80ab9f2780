#pragma once
// How a playlist entry reads as a catalogue record: its name, description, kind, country,
// language and genres, and which earlier record's ID it keeps. Shared by the program's own
// playlist sources and the catalogue service's import.

#include <string>
#include <string_view>
#include <vector>

#include "core/sources/M3uPlaylist.h"

namespace pelnatro {

// The channel's name: tvg-name, else the title without its trailing "(...)" and "[...]"
// groups, else the title, else the link.
std::string ChannelName(const M3uEntry& entry);

// The channel's description made of what its title says beyond its name ("1001 Noites (720p)"
// under the name "1001 Noites" gives "Quality: 720p.").
std::string DescribeTitle(std::string_view title, std::string_view name);

// True when the link names an audio-only resource by its file extension (.mp3, .aac, ...).
bool IsAudioLink(std::string_view link);

// True when the entry is a radio station: radio="true" or an audio-only link.
bool IsRadioEntry(const M3uEntry& entry);

// Every non-empty item of a ";"-separated list, trimmed, each once, in order.
std::vector<std::string> ListItems(std::string_view list);

// A country as tvg-country gives it: a two-letter ISO 3166 code ("BR", "uk" for the United
// Kingdom) becomes its English name; a code nobody knows and any other text stay as written.
std::string CountryName(std::string_view item);

// A language as tvg-language gives it: a two- or three-letter ISO 639 code in small letters
// ("pt", "por") becomes its English name; anything else stays as written.
std::string LanguageName(std::string_view item);

// A channel of an earlier edition.
struct EarlierChannel {
    std::string id;
    std::string name;
    std::string link;
};

// The ID rules of a playlist's next edition: an entry keeps the ID of the earlier channel
// with its link (each earlier ID given once, first entry first), else that of the one earlier
// channel with its name when exactly one unmatched entry bears that name. Returns, per entry,
// the ID kept, or "" for an entry that needs a new one. Linear in the sizes.
std::vector<std::string> MatchChannelIds(const std::vector<std::string>& links,
                                         const std::vector<std::string>& names,
                                         const std::vector<EarlierChannel>& earlier);

}  // namespace pelnatro
