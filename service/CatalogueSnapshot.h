#pragma once
// The index of one stored catalogue version: its stored document, and per section every
// record's bytes, ID and status field, with a lookup by ID. Records are slices of the
// stored document, so two versions' records compare byte for byte.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pelnatro::service {

// The records of one section, in document order.
class SectionIndex {
public:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

    std::size_t size() const { return records_.size(); }
    // The record's canonical bytes.
    std::string_view Record(std::size_t i) const { return records_[i]; }
    // The record's ID as written (escaped); "" when it has none.
    std::string_view Id(std::size_t i) const { return ids_[i]; }
    // The hash of Id(i), usable with Find on any SectionIndex.
    std::uint64_t IdHash(std::size_t i) const { return idHashes_[i]; }
    // True when no earlier record has the same ID.
    bool IsFirstOfId(std::size_t i) const { return firstOfId_[i] != 0; }
    // The next record after i with the same ID, or kNone.
    std::uint32_t NextSameId(std::size_t i) const { return nextSameId_[i]; }
    // Whether the record has exactly one status field.
    bool HasSingleStatus(std::size_t i) const { return statusAt_[i] != kNone; }
    // The whole status field element ("<status>...</status>" or "<status/>") inside
    // Record(i); only when HasSingleStatus(i).
    std::string_view StatusElement(std::size_t i) const {
        return records_[i].substr(statusAt_[i], statusLength_[i]);
    }
    // The status text as written (escaped); only when HasSingleStatus(i).
    std::string_view StatusText(std::size_t i) const;

    // The first record whose ID is id (escaped form; hash from HashId), or kNone.
    std::uint32_t Find(std::string_view id, std::uint64_t hash) const;
    // Whether the records of one ID, from record i here and from record j of other on, are
    // the same, one by one.
    bool SameRecordsOfId(std::uint32_t i, const SectionIndex& other, std::uint32_t j) const;
    // The hash Find expects.
    static std::uint64_t HashId(std::string_view id);

private:
    friend class CatalogueSnapshot;
    void Add(std::string_view record, std::string_view id, std::size_t statusAt,
             std::size_t statusLength, std::size_t statusFields);
    void BuildLookup();

    std::vector<std::string_view> records_;
    std::vector<std::string_view> ids_;
    std::vector<std::uint64_t> idHashes_;
    std::vector<std::uint32_t> statusAt_;
    std::vector<std::uint32_t> statusLength_;
    std::vector<std::uint32_t> nextSameId_;
    std::vector<std::uint8_t> firstOfId_;
    std::vector<std::uint32_t> table_;  // open addressing: record indexes, kNone when free
};

// One indexed catalogue version. Immutable once built; shared between request threads.
class CatalogueSnapshot {
public:
    // Indexes a stored canonical document. Throws FormatError when it is not one.
    static std::shared_ptr<const CatalogueSnapshot> Build(
        std::uint64_t version, std::shared_ptr<const std::string> document);

    std::uint64_t version() const { return version_; }
    // The stored document, which is the full reply for this version.
    const std::shared_ptr<const std::string>& document() const { return document_; }
    // The groups before ADD (Versions, HelpLink, UpdateLink, Banner) as written.
    std::string_view head() const { return head_; }
    const SectionIndex& section(std::size_t i) const { return sections_[i]; }

private:
    CatalogueSnapshot() = default;

    std::uint64_t version_ = 0;
    std::shared_ptr<const std::string> document_;
    std::string head_;
    std::array<SectionIndex, 5> sections_;
};

}  // namespace pelnatro::service
