#pragma once
// Gathers a guide's channels and programmes as a reader meets them and makes the compact
// guide of them: texts pooled, programmes grouped by channel and sorted, old ones dropped.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/guide/GuideStore.h"

namespace pelnatro {

// Why an entry of a guide was skipped.
enum class GuideSkip : std::size_t {
    BadTime,         // a missing or unreadable start, or a stop before its start
    NoChannel,       // a programme naming no channel, or a channel without an id
    UnknownChannel,  // a programme of a channel the guide does not declare
    NoTitle,         // a programme without a title
    Duplicate,       // a second programme of a channel starting at the same time
    Count
};

// How many entries were kept, dropped as past and skipped (by reason).
struct GuideCounts {
    std::size_t channels = 0;
    std::size_t programmes = 0;
    // Programmes that ended more than a day before the guide was read.
    std::size_t past = 0;
    std::array<std::size_t, static_cast<std::size_t>(GuideSkip::Count)> skipped{};

    std::size_t Skipped() const;
    // "12 programmes for 3 channels; 2 entries skipped (1 bad time, 1 unknown channel)".
    std::string Summary() const;
};

// Programmes that ended this long before the guide is read are dropped.
inline constexpr GuideSeconds kGuideKeepPast = 24 * 3600;

class GuideBuilder {
public:
    // A builder keeping programmes that end after now - kGuideKeepPast.
    explicit GuideBuilder(GuideSeconds now);

    // Declares a channel (a second declaration of an id adds its names and picture).
    void AddChannel(std::string_view id, const std::vector<std::string>& names,
                    std::string_view icon);
    // Adds a programme of channelId; start and stop are XMLTV times, stop may be empty.
    // An entry that cannot be used is counted as skipped.
    void AddProgramme(std::string_view channelId, std::string_view start, std::string_view stop,
                      std::string_view title, std::string_view category,
                      std::string_view description);
    // Counts an entry skipped for a reason found by the reader.
    void Skip(GuideSkip reason) { ++counts_.skipped[static_cast<std::size_t>(reason)]; }

    // The guide made of everything added; the builder is left empty.
    GuideStore Finish();
    // The counts of Finish (complete once it has run).
    const GuideCounts& Counts() const { return counts_; }

private:
    std::uint32_t Pool(std::string_view text);
    std::uint32_t ChannelIndex(std::string_view id);

    // Looks texts up by their bytes in the pool without a copy.
    struct PoolHash {
        using is_transparent = void;
        const GuideBuilder* builder;
        std::size_t operator()(std::string_view text) const;
        std::size_t operator()(std::uint32_t id) const;
    };
    struct PoolEqual {
        using is_transparent = void;
        const GuideBuilder* builder;
        bool operator()(std::uint32_t a, std::uint32_t b) const { return a == b; }
        bool operator()(std::string_view a, std::uint32_t b) const;
        bool operator()(std::uint32_t a, std::string_view b) const;
    };

    GuideSeconds now_;
    GuideStore store_;
    std::vector<bool> declared_;
    std::unordered_set<std::uint32_t, PoolHash, PoolEqual> pooled_;
    GuideCounts counts_;
};

}  // namespace pelnatro
