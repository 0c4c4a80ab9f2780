/*
 * Answers queries on a guide already built: it looks up channels by id or by folded name, returns
 * a channel's programmes as a slice of the shared programme array, and resolves the texts those
 * programmes refer to. The time queries use binary searches, which rely on each channel's [first,
 * end) range being sorted by start and free of overlaps.
 */
#include "core/guide/GuideStore.h"

#include <algorithm>

#include "core/guide/NameFolding.h"

namespace pelnatro {

std::span<const GuideProgramme> GuideStore::Programmes(std::size_t channel) const {
    // An unknown channel index yields an empty span instead of failing.
    if (channel >= channels_.size()) {
        return {};
    }
    const GuideChannel& c = channels_[channel];
    return std::span<const GuideProgramme>(programmes_.data() + c.first, c.end - c.first);
}

std::span<const GuideProgramme> GuideStore::ProgrammesBetween(std::size_t channel,
                                                              GuideSeconds from,
                                                              GuideSeconds to) const {
    std::span<const GuideProgramme> all = Programmes(channel);
    // The first programme that ends after from: programmes of one channel do not overlap
    // once read, so their ends rise with their starts.
    auto first = std::partition_point(all.begin(), all.end(), [from](const GuideProgramme& p) {
        // A programme with no end counts as lasting one second. So with from = 100, one starting
        // at 100 without an end is kept, while one running from 90 to 100 is not.
        return (p.HasEnd() ? p.stop : p.start + 1) <= from;
    });
    // Only starts below to are kept, so the range is half open and a programme starting exactly at
    // to is left out.
    auto last = std::partition_point(first, all.end(),
                                     [to](const GuideProgramme& p) { return p.start < to; });
    return all.subspan(static_cast<std::size_t>(first - all.begin()),
                       static_cast<std::size_t>(last - first));
}

NowAndNext GuideStore::NowAndNextOf(std::size_t channel, GuideSeconds at) const {
    std::span<const GuideProgramme> all = Programmes(channel);
    // after is the first programme starting later than at, so only the one before it can be on
    // now. With programmes 0–60, 60–120 and 120 onward, at = 60 gives 60–120 as now and the one at
    // 120 as next.
    auto after = std::partition_point(all.begin(), all.end(),
                                      [at](const GuideProgramme& p) { return p.start <= at; });
    NowAndNext result;
    if (after != all.begin()) {
        const GuideProgramme& candidate = *(after - 1);
        // A programme without an end is on until the next one starts (there is none here).
        if (candidate.stop > at || !candidate.HasEnd()) {
            result.now = &candidate;
        }
    }
    if (after != all.end()) {
        result.next = &*after;
    }
    return result;
}

std::string_view GuideStore::Text(std::uint32_t id) const {
    // Id 0 and ids past the pool give "". Each text ends where the next one begins, so id + 1 must
    // also index textOffsets_.
    if (id == 0 || id + 1 >= textOffsets_.size()) {
        return {};
    }
    return std::string_view(textBytes_)
        .substr(textOffsets_[id], textOffsets_[id + 1] - textOffsets_[id]);
}

std::optional<std::size_t> GuideStore::FindChannel(std::string_view tvgId,
                                                   std::string_view name) const {
    // The id is tried first; the folded-name map is consulted only when the id is empty or
    // unknown.
    if (!tvgId.empty()) {
        auto found = byId_.find(std::string(tvgId));
        if (found != byId_.end()) {
            return found->second;
        }
    }
    if (!name.empty()) {
        auto found = byFoldedName_.find(FoldChannelName(name));
        if (found != byFoldedName_.end()) {
            return found->second;
        }
    }
    return std::nullopt;
}

std::size_t GuideStore::MemoryBytes() const {
    // The result is an estimate: it uses capacities rather than sizes and counts each map entry as
    // its key, value and two pointers. The maps' bucket arrays are not counted.
    std::size_t bytes = sizeof *this + programmes_.capacity() * sizeof(GuideProgramme) +
                        textBytes_.capacity() + textOffsets_.capacity() * sizeof(std::uint32_t);
    for (const GuideChannel& c : channels_) {
        bytes += sizeof c + c.id.capacity() + c.icon.capacity();
        for (const std::string& n : c.names) {
            bytes += sizeof n + n.capacity();
        }
    }
    for (const auto& [key, value] : byId_) {
        bytes += key.capacity() + sizeof key + sizeof value + 2 * sizeof(void*);
    }
    for (const auto& [key, value] : byFoldedName_) {
        bytes += key.capacity() + sizeof key + sizeof value + 2 * sizeof(void*);
    }
    return bytes;
}

}  // namespace pelnatro
