#pragma once
// What one catalogue update run changed, for reports such as `pelnatro-cli update`.

#include <cstddef>
#include <string>
#include <vector>

namespace pelnatro {

// Changes to one section of the catalogue's ADD group.
struct SectionChanges {
    std::string section;
    // ADD records whose ID was new (on a first start: every record received).
    std::size_t added = 0;
    // ADD records that replaced one or more records of the same ID.
    std::size_t replaced = 0;
    // Records removed by DELETE records.
    std::size_t deleted = 0;
};

struct UpdateSummary {
    // True when the client had no catalogue and received the whole of it.
    bool firstStart = false;
    // Catalogue version sent ("0" on a first start) and the one stored afterwards
    // (empty when the run failed before it knew it).
    std::string versionBefore;
    std::string versionAfter;
    // The five sections in merge order: TvChannels, ChannelToGenre, Countries,
    // Languages, Genres.
    std::vector<SectionChanges> sections;
    // TvChannels records whose status an ACTIVITY entry set.
    std::size_t statusChanges = 0;
    // The newest program version the reply names ("main.minor") and whether it is newer
    // than the running one; its download address.
    std::string offeredVersion;
    bool newVersionAvailable = false;
    std::string updateLink;
};

}  // namespace pelnatro
