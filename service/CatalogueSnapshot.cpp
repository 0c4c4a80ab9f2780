#include "service/CatalogueSnapshot.h"

#include "service/CanonicalReader.h"
#include "service/CatalogueFormat.h"

namespace pelnatro::service {

namespace {

// FNV-1a over 128 bits: the multiplication by the prime 2^88 + 315 is a shift and a small
// product.
class Fnv128 {
public:
    void Add(std::string_view bytes) {
        unsigned __int128 h = h_;
        for (unsigned char c : bytes) {
            h ^= c;
            h = (h << 88) + h * 315u;
        }
        h_ = h;
    }
    Digest128 Value() const {
        return {static_cast<std::uint64_t>(h_ >> 64), static_cast<std::uint64_t>(h_)};
    }

private:
    unsigned __int128 h_ =
        (static_cast<unsigned __int128>(0x6c62272e07bb0142ull) << 64) | 0x62b821756295c58dull;
};

struct FieldsOfRecord {
    std::string_view id;
    std::string_view statusWhole;
    std::string_view statusContent;
    std::size_t statusFields = 0;
};

FieldsOfRecord ReadFields(const CanonicalElement& record) {
    FieldsOfRecord f;
    CanonicalReader fields(record.content);
    CanonicalElement e;
    bool haveId = false;
    while (fields.Next(e)) {
        if (e.name == "ID" && !haveId) {
            f.id = e.content;
            haveId = true;
        } else if (e.name == "status") {
            f.statusWhole = e.whole;
            f.statusContent = e.content;
            ++f.statusFields;
        }
    }
    return f;
}

RecordDigest DigestOf(std::string_view record, const FieldsOfRecord& f, bool statusMatters) {
    RecordDigest d;
    Fnv128 h;
    if (statusMatters && f.statusFields == 1) {
        // The status field sits at a unique place, so hashing the record with an empty
        // status and then the status itself identifies both parts.
        std::size_t at = static_cast<std::size_t>(f.statusWhole.data() - record.data());
        h.Add(record.substr(0, at));
        h.Add("<status/>");
        h.Add(record.substr(at + f.statusWhole.size()));
        d.withoutStatus = h.Value();
        d.singleStatus = true;
        h.Add(std::string_view("\0", 1));
        h.Add(f.statusWhole);
    } else {
        h.Add(record);
    }
    d.full = h.Value();
    return d;
}

}  // namespace

std::uint32_t SectionIndex::Find(std::string_view id) const {
    auto it = firstById_.find(id);
    return it == firstById_.end() ? kNone : it->second;
}

void SectionIndex::BuildLookup() {
    nextSameId_.assign(ids_.size(), kNone);
    firstById_.reserve(ids_.size());
    std::unordered_map<std::string_view, std::uint32_t> lastById;
    for (std::uint32_t i = 0; i < ids_.size(); ++i) {
        auto [it, inserted] = firstById_.try_emplace(ids_[i], i);
        if (!inserted) {
            auto last = lastById.try_emplace(ids_[i], it->second).first;
            nextSameId_[last->second] = i;
            last->second = i;
        }
    }
}

std::shared_ptr<const CatalogueSnapshot> CatalogueSnapshot::Build(
    std::uint64_t version, std::shared_ptr<const std::string> document, bool keepRecords) {
    std::shared_ptr<CatalogueSnapshot> s(new CatalogueSnapshot());
    s->version_ = version;
    CanonicalElement data = CanonicalDataRoot(*document);

    std::array<std::string_view, kHeadGroupNames.size()> head{};
    CanonicalElement add;
    bool haveAdd = false;
    CanonicalReader groups(data.content);
    CanonicalElement g;
    while (groups.Next(g)) {
        for (std::size_t i = 0; i < kHeadGroupNames.size(); ++i) {
            if (g.name == kHeadGroupNames[i] && head[i].empty()) {
                head[i] = g.whole;
            }
        }
        if (g.name == "ADD" && !haveAdd) {
            add = g;
            haveAdd = true;
        }
    }
    if (!haveAdd) {
        throw FormatError("the data root has no ADD group");
    }
    if (keepRecords) {
        for (std::size_t i = 0; i < head.size(); ++i) {
            if (head[i].empty()) {
                AppendElement(s->head_, kHeadGroupNames[i], "");
            } else {
                s->head_ += head[i];
            }
        }
    }

    CanonicalReader sections(add.content);
    CanonicalElement section;
    while (sections.Next(section)) {
        std::size_t si = 0;
        while (si < kSectionNames.size() && section.name != kSectionNames[si]) {
            ++si;
        }
        if (si == kSectionNames.size() || !s->sections_[si].ids_.empty()) {
            continue;
        }
        SectionIndex& index = s->sections_[si];
        const bool statusMatters = si == kTvChannels;
        CanonicalReader records(section.content);
        CanonicalElement rec;
        while (records.Next(rec)) {
            if (rec.name != "Record") {
                throw FormatError("section " + std::string(section.name) + " holds <" +
                                  std::string(rec.name) + ">");
            }
            FieldsOfRecord f = ReadFields(rec);
            index.ids_.push_back(f.id);
            index.digests_.push_back(DigestOf(rec.whole, f, statusMatters));
            if (keepRecords) {
                index.records_.push_back(rec.whole);
                if (statusMatters) {
                    index.statuses_.push_back(f.statusContent);
                }
            }
        }
    }

    if (keepRecords) {
        s->document_ = std::move(document);
    } else {
        // The IDs move into one owned block; the document itself is let go.
        std::size_t total = 0;
        for (const SectionIndex& index : s->sections_) {
            for (std::string_view id : index.ids_) {
                total += id.size();
            }
        }
        s->idArena_.reserve(total);
        for (SectionIndex& index : s->sections_) {
            for (std::string_view& id : index.ids_) {
                std::size_t at = s->idArena_.size();
                s->idArena_ += id;
                id = std::string_view(s->idArena_).substr(at, id.size());
            }
        }
    }
    for (SectionIndex& index : s->sections_) {
        index.BuildLookup();
    }
    return s;
}

}  // namespace pelnatro::service
