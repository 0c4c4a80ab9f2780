#pragma once
// Names put in the order a person of the collator's locale expects, made fast for lists of
// many thousands: each name's key is made once, and a long list is keyed and sorted in two
// halves on two cores and then merged.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/channels/Collation.h"

namespace pelnatro {

class CollatedNames {
public:
    // Orders names (stored form) by the collation of their display form, equal keys by
    // bytes. The names need to stay valid only while this runs.
    CollatedNames(const std::vector<std::string_view>& names, const LocaleCollator& collator);

    std::size_t size() const { return order_.size(); }
    // The i-th name in order, viewing into this object.
    std::string_view Name(std::size_t i) const;
    // Where the i-th name in order stood in the names given.
    std::size_t Position(std::size_t i) const;

private:
    struct Entry {
        std::uint64_t head[2];  // the key's first sixteen bytes: most comparisons end here
        std::uint32_t at;       // the key's offset in the part's buffer; the name follows it
        std::uint32_t keySize;
        std::uint32_t nameSize;
        std::uint32_t position;
    };
    // Names from one stretch of the list, keyed and sorted.
    struct Part {
        std::string buffer;
        std::vector<Entry> entries;

        std::string_view Key(const Entry& entry) const {
            return std::string_view(buffer).substr(entry.at, entry.keySize);
        }
        std::string_view Name(const Entry& entry) const {
            return std::string_view(buffer).substr(entry.at + entry.keySize, entry.nameSize);
        }
    };
    struct Ref {
        std::uint32_t part;
        std::uint32_t entry;
    };

    static Part MakePart(const std::vector<std::string_view>& names, std::size_t from,
                         std::size_t to, const LocaleCollator& collator);
    static bool Less(const Part& pa, const Entry& a, const Part& pb, const Entry& b);

    std::vector<Part> parts_;
    std::vector<Ref> order_;
};

}  // namespace pelnatro
