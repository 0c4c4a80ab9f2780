#pragma once
// The index of one stored catalogue version: per section, every record's ID and a digest of
// its canonical bytes, with a lookup by ID. The newest version also keeps its records (slices
// of the stored document) to write replies from; older versions keep only IDs and digests.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pelnatro::service {

// A 128-bit digest of a record's canonical bytes.
struct Digest128 {
    std::uint64_t hi = 0;
    std::uint64_t lo = 0;
    bool operator==(const Digest128&) const = default;
};

// What the change computation knows about one record.
struct RecordDigest {
    // Digest of the whole record.
    Digest128 full;
    // Digest of the record with its status field emptied; only when it has exactly one.
    Digest128 withoutStatus;
    bool singleStatus = false;
};

// The records of one section.
class SectionIndex {
public:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

    std::size_t size() const { return ids_.size(); }
    // The record's ID as written (escaped).
    std::string_view Id(std::size_t i) const { return ids_[i]; }
    // The record's canonical bytes; only in snapshots that keep records.
    std::string_view Record(std::size_t i) const { return records_[i]; }
    // The record's status text as written (escaped); only in snapshots that keep records.
    std::string_view Status(std::size_t i) const { return statuses_[i]; }
    const RecordDigest& DigestAt(std::size_t i) const { return digests_[i]; }
    // The first record whose ID is id (escaped form), or kNone.
    std::uint32_t Find(std::string_view id) const;
    // The next record after i with the same ID, or kNone.
    std::uint32_t NextSameId(std::size_t i) const { return nextSameId_[i]; }

private:
    friend class CatalogueSnapshot;
    void BuildLookup();

    std::vector<std::string_view> ids_;
    std::vector<std::string_view> records_;
    std::vector<std::string_view> statuses_;
    std::vector<RecordDigest> digests_;
    std::vector<std::uint32_t> nextSameId_;
    std::unordered_map<std::string_view, std::uint32_t> firstById_;
};

// One indexed catalogue version. Immutable once built; shared between request threads.
class CatalogueSnapshot {
public:
    // Indexes a stored canonical document. With keepRecords the document stays in memory and
    // records, statuses and head are available; without, only IDs and digests remain.
    // Throws FormatError when the document is not canonical.
    static std::shared_ptr<const CatalogueSnapshot> Build(
        std::uint64_t version, std::shared_ptr<const std::string> document, bool keepRecords);

    std::uint64_t version() const { return version_; }
    // The stored document (the full reply); null without keepRecords.
    const std::shared_ptr<const std::string>& document() const { return document_; }
    // The groups before ADD (Versions, HelpLink, UpdateLink, Banner) as written.
    std::string_view head() const { return head_; }
    const SectionIndex& section(std::size_t i) const { return sections_[i]; }

private:
    CatalogueSnapshot() = default;

    std::uint64_t version_ = 0;
    std::shared_ptr<const std::string> document_;
    std::string head_;
    std::string idArena_;
    std::array<SectionIndex, 5> sections_;
};

}  // namespace pelnatro::service
