#pragma once
// A programme guide held compactly: channels with their names and picture, and each
// channel's programmes sorted by start, their texts pooled once each.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/guide/GuideTime.h"

namespace pelnatro {

// One programme of a channel. Texts are ids into the guide's text pool (Text()).
struct GuideProgramme {
    GuideSeconds start = 0;
    // Equal to start when the guide gave no end and no later programme follows.
    GuideSeconds stop = 0;
    std::uint32_t channel = 0;
    std::uint32_t title = 0;
    std::uint32_t category = 0;
    std::uint32_t description = 0;

    bool HasEnd() const { return stop > start; }
};

// A channel of the guide.
struct GuideChannel {
    // The XMLTV channel id (a playlist's tvg-id names it).
    std::string id;
    // Its display names as the guide gives them.
    std::vector<std::string> names;
    // Its picture's link ("" when none).
    std::string icon;
    // Its programmes: [first, end) of Programmes().
    std::uint32_t first = 0;
    std::uint32_t end = 0;
};

// What is on a channel at a moment and what follows (either may be missing).
struct NowAndNext {
    const GuideProgramme* now = nullptr;
    const GuideProgramme* next = nullptr;
};

class GuideBuilder;

class GuideStore {
public:
    // An empty guide.
    GuideStore() = default;

    // The guide's channels, in the order the guide declared them.
    const std::vector<GuideChannel>& Channels() const { return channels_; }
    // Every programme, grouped by channel, each group sorted by start.
    const std::vector<GuideProgramme>& AllProgrammes() const { return programmes_; }
    bool Empty() const { return programmes_.empty(); }

    // The channel's programmes sorted by start.
    std::span<const GuideProgramme> Programmes(std::size_t channel) const;
    // The channel's programmes that are on at some time in [from, to).
    std::span<const GuideProgramme> ProgrammesBetween(std::size_t channel, GuideSeconds from,
                                                      GuideSeconds to) const;
    // What is on the channel at `at` and the programme after it (a binary search).
    NowAndNext NowAndNextOf(std::size_t channel, GuideSeconds at) const;

    // The text of a pooled text id ("" for id 0).
    std::string_view Text(std::uint32_t id) const;

    // The guide channel of a catalogue channel: the one whose id is tvgId when tvgId is not
    // empty and known, else one with a display name equal to name up to letter case,
    // accents and blanks (the first declared wins). Nothing when none matches.
    std::optional<std::size_t> FindChannel(std::string_view tvgId, std::string_view name) const;

    // Bytes held by the guide (for the memory figures).
    std::size_t MemoryBytes() const;

private:
    friend class GuideBuilder;

    std::vector<GuideChannel> channels_;
    std::vector<GuideProgramme> programmes_;
    std::string textBytes_;
    // Text id -> [offset, offset of the next text).
    std::vector<std::uint32_t> textOffsets_;
    std::unordered_map<std::string, std::uint32_t> byId_;
    std::unordered_map<std::string, std::uint32_t> byFoldedName_;
};

}  // namespace pelnatro
