#pragma once
// Turns an extended M3U playlist into a catalogue document: one TvChannels record per entry,
// Countries, Languages and Genres from its attributes (each table sorted by name), and the
// ChannelToGenre links. IDs carry over from the previous catalogue, so that the next edition
// of a playlist differs from the last one only where the playlist changed.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "core/sources/M3uPlaylist.h"
#include "core/sources/PlaylistRecords.h"

namespace pelnatro::service {

// A catalogue document made from a playlist.
struct PlaylistCatalogue {
    // The full reply shape; head groups (Versions, HelpLink, UpdateLink, Banner) come from the
    // previous catalogue, empty without one.
    std::string document;
    // Records per ADD section, in the order of kSectionNames.
    std::array<std::size_t, 5> records{};
    // Records whose ID was taken over from the previous catalogue, per section.
    std::array<std::size_t, 5> kept{};
};

// The ID rules: a channel keeps the ID of the previous record with its link, else of the one
// previous record with its name that no other entry claims; a country, language or genre keeps
// the ID of its name; a link record that of its channel and genre pair. New records number on
// from the highest numeric ID of their section. previous: a stored catalogue document ("" when
// there is none). Throws CatalogueError when previous cannot be read.
PlaylistCatalogue BuildPlaylistCatalogue(const M3uPlaylist& playlist, std::string_view previous);

}  // namespace pelnatro::service
