#include "core/channels/CollatedNames.h"

#include <algorithm>
#include <future>

#include "core/catalogue/DisplayText.h"
#include "core/catalogue/HugePageMemory.h"
#include "core/catalogue/TextFile.h"

namespace pelnatro {

namespace {

// Below this many names one core keys them sooner than two can start.
constexpr std::size_t kTwoCores = 16384;

}  // namespace

CollatedNames::CollatedNames(const std::vector<std::string_view>& names,
                             const LocaleCollator& collator) {
    const std::size_t half = names.size() >= kTwoCores ? names.size() / 2 : names.size();
    if (half < names.size()) {
        // The second half on a collator of its own: one serves one thread at a time. (On
        // this thread when no thread can be started.)
        std::future<Part> second = std::async(std::launch::async | std::launch::deferred,
                                              [&names, half, copy = LocaleCollator(collator)] {
                                                  return MakePart(names, half, names.size(), copy);
                                              });
        // Should this half throw, the future waits for the other as it goes.
        Part first = MakePart(names, 0, half, collator);
        parts_.push_back(std::move(first));
        parts_.push_back(second.get());
    } else {
        parts_.push_back(MakePart(names, 0, names.size(), collator));
    }

    order_.reserve(names.size());
    if (parts_.size() == 1) {
        for (std::uint32_t i = 0; i < parts_[0].entries.size(); ++i) {
            order_.push_back({0, i});
        }
        return;
    }
    // The two sorted halves merged; of equal names the first half's comes first.
    const Part& a = parts_[0];
    const Part& b = parts_[1];
    std::uint32_t i = 0;
    std::uint32_t j = 0;
    while (i < a.entries.size() && j < b.entries.size()) {
        if (Less(b, b.entries[j], a, a.entries[i])) {
            order_.push_back({1, j++});
        } else {
            order_.push_back({0, i++});
        }
    }
    for (; i < a.entries.size(); ++i) {
        order_.push_back({0, i});
    }
    for (; j < b.entries.size(); ++j) {
        order_.push_back({1, j});
    }
}

std::string_view CollatedNames::Name(std::size_t i) const {
    const Part& part = parts_[order_[i].part];
    return part.Name(part.entries[order_[i].entry]);
}

std::size_t CollatedNames::Position(std::size_t i) const {
    return parts_[order_[i].part].entries[order_[i].entry].position;
}

bool CollatedNames::Less(const Part& pa, const Entry& a, const Part& pb, const Entry& b) {
    if (a.head[0] != b.head[0]) {
        return a.head[0] < b.head[0];
    }
    if (a.head[1] != b.head[1]) {
        return a.head[1] < b.head[1];
    }
    const int byKey = pa.Key(a).compare(pb.Key(b));
    return byKey != 0 ? byKey < 0 : pa.Name(a) < pb.Name(b);
}

CollatedNames::Part CollatedNames::MakePart(const std::vector<std::string_view>& names,
                                            std::size_t from, std::size_t to,
                                            const LocaleCollator& collator) {
    Part part;
    std::size_t bytes = 0;
    for (std::size_t i = from; i < to; ++i) {
        bytes += names[i].size();
    }
    // A key is rarely longer than twice its name. A large part lies on huge pages, which
    // its memory fills with far fewer faults.
    part.buffer.reserve(3 * bytes + 8 * (to - from));
    AdviseHugePages(part.buffer.data(), part.buffer.capacity());
    part.entries.reserve(to - from);
    AdviseHugePages(reinterpret_cast<char*>(part.entries.data()),
                    part.entries.capacity() * sizeof(Entry));
    std::string shown;
    // The names lie scattered through the catalogue: each is asked for a few names ahead.
    constexpr std::size_t kAhead = 8;
    for (std::size_t i = from; i < to; ++i) {
        if (i + kAhead < to) {
            __builtin_prefetch(names[i + kAhead].data());
        }
        const std::string_view name = names[i];
        const std::size_t at = part.buffer.size();
        if (name.find('&') == std::string_view::npos) {
            collator.AppendSortKey(name, part.buffer);
        } else {
            shown.clear();
            AppendDisplayForm(shown, name);
            collator.AppendSortKey(shown, part.buffer);
        }
        const std::size_t keySize = part.buffer.size() - at;
        part.buffer.append(name);
        Entry entry{{0, 0},
                    static_cast<std::uint32_t>(at),
                    static_cast<std::uint32_t>(keySize),
                    static_cast<std::uint32_t>(name.size()),
                    static_cast<std::uint32_t>(i)};
        for (std::size_t k = 0; k < 16; ++k) {
            const unsigned byte =
                k < keySize ? static_cast<unsigned char>(part.buffer[at + k]) : 0u;
            entry.head[k / 8] = entry.head[k / 8] << 8 | byte;
        }
        part.entries.push_back(entry);
    }
    std::sort(part.entries.begin(), part.entries.end(),
              [&part](const Entry& a, const Entry& b) { return Less(part, a, part, b); });
    // The keys and names rewritten in their order, so that merging and reading them walks
    // the buffer from start to end.
    std::string ordered;
    ordered.reserve(part.buffer.size());
    AdviseHugePages(ordered.data(), ordered.capacity());
    for (Entry& entry : part.entries) {
        const std::size_t at = ordered.size();
        ordered.append(part.buffer, entry.at, entry.keySize + entry.nameSize);
        entry.at = static_cast<std::uint32_t>(at);
    }
    part.buffer = std::move(ordered);
    return part;
}

}  // namespace pelnatro
