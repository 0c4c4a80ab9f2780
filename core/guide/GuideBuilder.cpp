/*
 * Collects a guide's channels and programmes in any order, and Finish turns them into a
 * GuideStore. Texts are pooled into one byte buffer with an offset table, so a programme holds ids
 * instead of strings. An equal text is stored once, found through pooled_ by its bytes. A
 * programme may name a channel before it is declared: ChannelIndex creates the entry, and
 * declared_ records whether a declaration came. Finish sorts, trims and filters the programmes,
 * renumbers the channels, and rebuilds the lookup maps. The skip counts add up across all calls.
 */
#include "core/guide/GuideBuilder.h"

#include <algorithm>
#include <functional>
#include <stdexcept>

#include "core/guide/NameFolding.h"

namespace pelnatro {

namespace {

// Rows follow the order of the GuideSkip values, since Summary indexes them by skip position.
constexpr const char* kSkipNames[][2] = {
    {"bad time", "bad times"},
    {"entry without a channel", "entries without a channel"},
    {"unknown channel", "unknown channels"},
    {"programme without a title", "programmes without a title"},
    {"duplicate", "duplicates"},
};

// Only exactly 1 takes the singular, so 0 gives "0 programmes".
std::string Counted(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::size_t GuideCounts::Skipped() const {
    std::size_t total = 0;
    for (std::size_t n : skipped) {
        total += n;
    }
    return total;
}

// For example, 12 programmes, 3 channels, no past ones, and one skip each of BadTime and
// UnknownChannel give "12 programmes for 3 channels; 2 entries skipped (1 bad time, 1 unknown
// channel)".
std::string GuideCounts::Summary() const {
    std::string text = Counted(programmes, "programme", "programmes") + " for " +
                       Counted(channels, "channel", "channels");
    if (past > 0) {
        text += ", " + Counted(past, "past programme", "past programmes") + " dropped";
    }
    if (Skipped() > 0) {
        text += "; " + Counted(Skipped(), "entry", "entries") + " skipped (";
        bool first = true;
        for (std::size_t i = 0; i < skipped.size(); ++i) {
            if (skipped[i] > 0) {
                text +=
                    (first ? "" : ", ") + Counted(skipped[i], kSkipNames[i][0], kSkipNames[i][1]);
                first = false;
            }
        }
        text += ")";
    }
    return text;
}

// Both overloads hash the text's bytes, so a looked-up view and the id of an equal pooled text
// land in the same bucket.
std::size_t GuideBuilder::PoolHash::operator()(std::string_view text) const {
    return std::hash<std::string_view>()(text);
}

std::size_t GuideBuilder::PoolHash::operator()(std::uint32_t id) const {
    return std::hash<std::string_view>()(builder->store_.Text(id));
}

bool GuideBuilder::PoolEqual::operator()(std::string_view a, std::uint32_t b) const {
    return a == builder->store_.Text(b);
}

bool GuideBuilder::PoolEqual::operator()(std::uint32_t a, std::string_view b) const {
    return builder->store_.Text(a) == b;
}

// The functors hold this builder and read its store_. Offsets {0,0} make id 0 span nothing.
GuideBuilder::GuideBuilder(GuideSeconds now)
    : now_(now), pooled_(1024, PoolHash{this}, PoolEqual{this}) {
    // Text id 0 is the empty text.
    store_.textOffsets_ = {0, 0};
}

std::uint32_t GuideBuilder::Pool(std::string_view text) {
    if (text.empty()) {
        return 0;
    }
    auto found = pooled_.find(text);
    if (found != pooled_.end()) {
        return *found;
    }
    // Both the bytes and the number of offsets must stay within uint32 so that offsets and ids
    // fit.
    if (store_.textBytes_.size() + text.size() > UINT32_MAX - 1 ||
        store_.textOffsets_.size() >= UINT32_MAX - 1) {
        throw std::length_error("the guide's texts pass 4 GB");
    }
    // The id is the offset count minus one, taken before the push. For example, the first text
    // "News" gets id 1, and its end offset 4 is appended after it.
    const auto id = static_cast<std::uint32_t>(store_.textOffsets_.size() - 1);
    store_.textBytes_.append(text);
    store_.textOffsets_.push_back(static_cast<std::uint32_t>(store_.textBytes_.size()));
    pooled_.insert(id);
    return id;
}

// The value is used only when the id is new. declared_ grows in step with channels_, so both are
// indexed alike.
std::uint32_t GuideBuilder::ChannelIndex(std::string_view id) {
    auto [at, added] = store_.byId_.try_emplace(
        std::string(id), static_cast<std::uint32_t>(store_.channels_.size()));
    if (added) {
        GuideChannel channel;
        channel.id = std::string(id);
        store_.channels_.push_back(std::move(channel));
        declared_.push_back(false);
    }
    return at->second;
}

void GuideBuilder::AddChannel(std::string_view id, const std::vector<std::string>& names,
                              std::string_view icon) {
    if (id.empty()) {
        Skip(GuideSkip::NoChannel);
        return;
    }
    const std::uint32_t index = ChannelIndex(id);
    declared_[index] = true;
    GuideChannel& channel = store_.channels_[index];
    for (const std::string& name : names) {
        if (!name.empty()) {
            channel.names.push_back(name);
        }
    }
    // The first non-empty icon is the one kept. Names from every declaration are appended, empty
    // ones skipped, and duplicates are left in.
    if (channel.icon.empty()) {
        channel.icon = std::string(icon);
    }
}

void GuideBuilder::AddProgramme(std::string_view channelId, std::string_view start,
                                std::string_view stop, std::string_view title,
                                std::string_view category, std::string_view description) {
    // The checks run as channel, then time, then title, so an entry with several faults is counted
    // once, under the first.
    if (channelId.empty()) {
        Skip(GuideSkip::NoChannel);
        return;
    }
    const std::optional<GuideSeconds> from = ParseXmltvTime(start);
    std::optional<GuideSeconds> to;
    if (!stop.empty()) {
        to = ParseXmltvTime(stop);
    }
    if (!from || (!stop.empty() && (!to || *to < *from))) {
        Skip(GuideSkip::BadTime);
        return;
    }
    if (title.empty()) {
        Skip(GuideSkip::NoTitle);
        return;
    }
    GuideProgramme p;
    p.start = *from;
    // A programme without a stop gets a stop equal to its start.
    p.stop = to.value_or(*from);
    p.channel = ChannelIndex(channelId);
    p.title = Pool(title);
    p.category = Pool(category);
    p.description = Pool(description);
    store_.programmes_.push_back(p);
}

GuideStore GuideBuilder::Finish() {
    std::vector<GuideProgramme>& all = store_.programmes_;
    // The sort is stable, so programmes with equal channel and start keep the order they were
    // added in, and the first one added survives as the original.
    std::stable_sort(all.begin(), all.end(), [](const GuideProgramme& a, const GuideProgramme& b) {
        return a.channel != b.channel ? a.channel < b.channel : a.start < b.start;
    });
    // One pass: undeclared channels and duplicates out, missing ends taken from the next
    // start, overlaps cut at the next start, past programmes dropped.
    const GuideSeconds keepFrom = now_ - kGuideKeepPast;
    std::size_t kept = 0;
    // Writes land at kept ≤ i, so all[i-1]'s channel and start, and all of all[i+1], are still the
    // sorted values when read.
    for (std::size_t i = 0; i < all.size(); ++i) {
        GuideProgramme p = all[i];
        if (!declared_[p.channel]) {
            Skip(GuideSkip::UnknownChannel);
            continue;
        }
        if (i > 0 && all[i - 1].channel == p.channel && all[i - 1].start == p.start) {
            Skip(GuideSkip::Duplicate);
            continue;
        }
        const bool nextOnSame = i + 1 < all.size() && all[i + 1].channel == p.channel;
        // A next entry with the same start is a duplicate and does not cut. For example,
        // 20:00–21:30 followed by 21:00 becomes 20:00–21:00.
        if (nextOnSame && all[i + 1].start != p.start &&
            (!p.HasEnd() || p.stop > all[i + 1].start)) {
            p.stop = all[i + 1].start;
        }
        // With now at noon on day 2, a programme ending at 11:59 on day 1 is dropped, while one
        // ending at noon on day 1 is kept.
        if ((p.HasEnd() ? p.stop : p.start) < keepFrom) {
            ++counts_.past;
            continue;
        }
        all[kept++] = p;
    }
    all.resize(kept);
    all.shrink_to_fit();

    // Channels keep their declaration order; undeclared ones go.
    std::vector<std::uint32_t> newIndex(store_.channels_.size(), UINT32_MAX);
    std::vector<GuideChannel> channels;
    // Undeclared channels keep UINT32_MAX, but no kept programme refers to them, because those
    // programmes were skipped above.
    for (std::size_t i = 0; i < store_.channels_.size(); ++i) {
        if (declared_[i]) {
            newIndex[i] = static_cast<std::uint32_t>(channels.size());
            channels.push_back(std::move(store_.channels_[i]));
        }
    }
    for (GuideProgramme& p : all) {
        p.channel = newIndex[p.channel];
    }
    // Programme groups stay in the old channel order, which the new one keeps.
    for (std::size_t i = 0; i < all.size();) {
        std::size_t j = i;
        while (j < all.size() && all[j].channel == all[i].channel) {
            ++j;
        }
        channels[all[i].channel].first = static_cast<std::uint32_t>(i);
        channels[all[i].channel].end = static_cast<std::uint32_t>(j);
        i = j;
    }
    store_.channels_ = std::move(channels);
    // The maps are rebuilt so they hold the new indexes.
    store_.byId_.clear();
    store_.byFoldedName_.clear();
    for (std::size_t i = 0; i < store_.channels_.size(); ++i) {
        const GuideChannel& c = store_.channels_[i];
        store_.byId_.emplace(c.id, static_cast<std::uint32_t>(i));
        for (const std::string& name : c.names) {
            store_.byFoldedName_.emplace(FoldChannelName(name), static_cast<std::uint32_t>(i));
        }
    }
    // counts_ is kept so that Counts reports this run; store_ is reset, leaving the builder empty.
    pooled_.clear();
    declared_.clear();
    counts_.channels = store_.channels_.size();
    counts_.programmes = all.size();
    GuideStore done = std::move(store_);
    store_ = GuideStore();
    return done;
}

}  // namespace pelnatro
