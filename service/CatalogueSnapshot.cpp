/*
 * Indexes one stored canonical catalogue without building a tree. Build streams tags with
 * CanonicalTagReader and tracks depth with a stack of open element names. Along the way it copies
 * the four head groups and records each record of the first ADD group as a view into the document,
 * together with its ID and the offsets of its status element. After the scan each SectionIndex
 * builds a hash table over IDs, chaining records that share an ID in document order, for lookups
 * and record-by-record comparison with another snapshot's index. The views stay valid because the
 * snapshot takes ownership of the document at the end of Build.
 */
#include "service/CatalogueSnapshot.h"

#include <bit>
#include <functional>

#include "service/CanonicalReader.h"
#include "service/CatalogueFormat.h"

namespace pelnatro::service {

namespace {

// Element depths (open elements around a tag) of the catalogue's levels: envelope 0,
// body 1, reply 2, result 3, data root 4, groups 5, sections 6, records 7, fields 8.
constexpr std::size_t kGroupDepth = 5;
// Depth is the size of the open stack before a start tag is pushed or after an end tag is popped,
// which is why the Close case compares depth - 1 with these constants.
constexpr std::size_t kSectionDepth = 6;
constexpr std::size_t kRecordDepth = 7;
constexpr std::size_t kFieldDepth = 8;

// The record being read.
struct OpenRecord {
    // Offset of the record's start tag in the document.
    std::size_t begin = 0;
    // Text of the first ID field; it stays empty when that field is "<ID/>" or when there is none.
    std::string_view id;
    bool haveId = false;
    // Document offsets spanning the whole status element, tags included.
    std::size_t statusBegin = 0;
    std::size_t statusEnd = 0;
    // Count of status fields; Add keeps the status offsets only when this is exactly one.
    std::size_t statusFields = 0;
    // The field now open: its name, the offset of its start tag and the offset just past that tag,
    // where its content begins.
    std::string_view fieldName;
    std::size_t fieldBegin = 0;
    std::size_t contentBegin = 0;
};

// An unknown name gives kSectionNames.size(), which Build uses to mean "not inside an indexed
// section".
std::size_t SectionNumber(std::string_view name) {
    for (std::size_t i = 0; i < kSectionNames.size(); ++i) {
        if (name == kSectionNames[i]) {
            return i;
        }
    }
    return kSectionNames.size();
}

}  // namespace

// std::hash values are only meaningful within one process, so they are used for in-memory lookup
// only.
std::uint64_t SectionIndex::HashId(std::string_view id) {
    return std::hash<std::string_view>{}(id);
}

// "<status>2</status>" gives open = 8 and rfind("</") = 9, so the result is "2"; "<status/>" gives
// an empty view.
std::string_view SectionIndex::StatusText(std::size_t i) const {
    std::string_view e = StatusElement(i);
    if (e.ends_with("/>")) {
        return {};
    }
    std::size_t open = e.find('>') + 1;
    return e.substr(open, e.rfind("</") - open);
}

// statusAt is relative to the record's start and is narrowed to 32 bits; any count other than one
// stores kNone with length 0.
void SectionIndex::Add(std::string_view record, std::string_view id, std::size_t statusAt,
                       std::size_t statusLength, std::size_t statusFields) {
    records_.push_back(record);
    ids_.push_back(id);
    const bool single = statusFields == 1;
    statusAt_.push_back(single ? static_cast<std::uint32_t>(statusAt) : kNone);
    statusLength_.push_back(single ? static_cast<std::uint32_t>(statusLength) : 0);
}

// The table is a power of two of at least 2n + 2 slots, so it stays under half full and every
// probe ends at an empty slot; n = 5 gives 16 slots and mask 15. Only the first record of each ID
// enters the table, and later ones are linked after it through nextSameId_.
void SectionIndex::BuildLookup() {
    const std::size_t n = records_.size();
    idHashes_.resize(n);
    nextSameId_.assign(n, kNone);
    firstOfId_.assign(n, 0);
    table_.assign(std::bit_ceil(2 * n + 2), kNone);
    const std::size_t mask = table_.size() - 1;
    std::vector<std::uint32_t> lastOfId(n, kNone);  // for the first record of each ID
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint64_t h = HashId(ids_[i]);
        idHashes_[i] = h;
        std::size_t slot = h & mask;
        // Linear probing that compares the IDs themselves, so two different IDs with equal hashes
        // get separate slots.
        while (table_[slot] != kNone && ids_[table_[slot]] != ids_[i]) {
            slot = (slot + 1) & mask;
        }
        if (table_[slot] == kNone) {
            table_[slot] = i;
            firstOfId_[i] = 1;
            lastOfId[i] = i;
        } else {
            // lastOfId tracks each chain's tail, so appending is constant time and the chain keeps
            // document order.
            const std::uint32_t first = table_[slot];
            nextSameId_[lastOfId[first]] = i;
            lastOfId[first] = i;
        }
    }
}

// Walks both chains in step; true only when they have the same length and equal record bytes in
// the same order, which works because canonical records that are equal are equal byte for byte.
bool SectionIndex::SameRecordsOfId(std::uint32_t i, const SectionIndex& other,
                                   std::uint32_t j) const {
    while (i != kNone && j != kNone) {
        if (Record(i) != other.Record(j)) {
            return false;
        }
        i = NextSameId(i);
        j = other.NextSameId(j);
    }
    return i == kNone && j == kNone;
}

// The stored hash is checked first to skip most string comparisons; the index returned is the
// chain head, the first record with that ID.
std::uint32_t SectionIndex::Find(std::string_view id, std::uint64_t hash) const {
    const std::size_t mask = table_.size() - 1;
    for (std::size_t slot = hash & mask; table_[slot] != kNone; slot = (slot + 1) & mask) {
        const std::uint32_t i = table_[slot];
        if (idHashes_[i] == hash && ids_[i] == id) {
            return i;
        }
    }
    return kNone;
}

std::shared_ptr<const CatalogueSnapshot> CatalogueSnapshot::Build(
    std::uint64_t version, std::shared_ptr<const std::string> document) {
    // The constructor is private, so the object is created with new and wrapped directly.
    std::shared_ptr<CatalogueSnapshot> s(new CatalogueSnapshot());
    s->version_ = version;
    const std::string_view text = *document;

    std::vector<std::string_view> open;  // names of the open elements
    std::array<std::string_view, kHeadGroupNames.size()> head{};
    std::size_t groupBegin = 0;
    bool inAdd = false;
    // sawAdd becomes true once an ADD group has closed or was empty; inAdd is set only for the
    // first ADD, so later ADD groups are not indexed.
    bool sawAdd = false;
    // This value means records met at record depth are skipped.
    std::size_t section = kSectionNames.size();
    std::array<bool, kSectionNames.size()> sectionSeen{};
    OpenRecord rec;

    CanonicalTagReader tags(text);
    CanonicalTag tag;
    while (tags.Next(tag)) {
        const std::size_t depth = open.size();
        switch (tag.kind) {
            case CanonicalTag::Kind::Open:
                // The start offset of every group is kept so that a head group can be copied whole
                // when it closes.
                if (depth == kGroupDepth) {
                    groupBegin = tag.begin;
                    inAdd = tag.name == "ADD" && !sawAdd;
                } else if (depth == kSectionDepth && inAdd) {
                    section = SectionNumber(tag.name);
                    // A repeated section name is ignored, so its records are not indexed.
                    if (section < sectionSeen.size() && sectionSeen[section]) {
                        section = kSectionNames.size();  // only the first of a name counts
                    }
                    if (section < sectionSeen.size()) {
                        sectionSeen[section] = true;
                    }
                } else if (depth == kRecordDepth && section < kSectionNames.size()) {
                    // Only inside an indexed section must every child be a Record; children of
                    // other groups or unknown sections are not checked.
                    if (tag.name != "Record") {
                        throw FormatError("section " + std::string(kSectionNames[section]) +
                                          " holds <" + std::string(tag.name) + ">");
                    }
                    // Reset for each record so that the ID and status of the previous record
                    // cannot carry over.
                    rec = OpenRecord{};
                    rec.begin = tag.begin;
                } else if (depth == kFieldDepth && section < kSectionNames.size()) {
                    rec.fieldName = tag.name;
                    rec.fieldBegin = tag.begin;
                    rec.contentBegin = tag.end;
                }
                open.push_back(tag.name);
                break;
            case CanonicalTag::Kind::Empty:
                // An empty head group such as "<Banner/>" is copied as is, and "<ADD/>" counts as
                // an ADD group that holds no records.
                if (depth == kGroupDepth) {
                    for (std::size_t i = 0; i < head.size(); ++i) {
                        if (tag.name == kHeadGroupNames[i] && head[i].empty()) {
                            head[i] = text.substr(tag.begin, tag.end - tag.begin);
                        }
                    }
                    sawAdd = sawAdd || tag.name == "ADD";
                } else if (depth == kRecordDepth && section < kSectionNames.size()) {
                    throw FormatError("an empty record at byte " + std::to_string(tag.begin));
                } else if (depth == kFieldDepth && section < kSectionNames.size()) {
                    // "<ID/>" marks the ID as found with empty text, so a later ID field in the
                    // same record is ignored.
                    if (tag.name == "ID" && !rec.haveId) {
                        rec.haveId = true;
                    } else if (tag.name == "status") {
                        rec.statusBegin = tag.begin;
                        rec.statusEnd = tag.end;
                        ++rec.statusFields;
                    }
                }
                break;
            case CanonicalTag::Kind::Close:
                // Every end tag must close the innermost open element, so badly nested input stops
                // the build with a FormatError.
                if (depth == 0 || open.back() != tag.name) {
                    throw FormatError("mismatched end tag </" + std::string(tag.name) +
                                      "> at byte " + std::to_string(tag.begin));
                }
                open.pop_back();
                if (depth - 1 == kFieldDepth && section < kSectionNames.size()) {
                    if (tag.name == "ID" && !rec.haveId) {
                        // The content is taken as the stored bytes between the tags, still
                        // escaped.
                        rec.id = text.substr(rec.contentBegin, tag.begin - rec.contentBegin);
                        rec.haveId = true;
                    } else if (tag.name == "status") {
                        // The span runs from the status start tag to the end of its end tag.
                        rec.statusBegin = rec.fieldBegin;
                        rec.statusEnd = tag.end;
                        ++rec.statusFields;
                    }
                } else if (depth - 1 == kRecordDepth && section < kSectionNames.size()) {
                    // Offsets passed for a record whose status count is not one are not stored by
                    // Add.
                    s->sections_[section].Add(text.substr(rec.begin, tag.end - rec.begin), rec.id,
                                              rec.statusBegin - rec.begin,
                                              rec.statusEnd - rec.statusBegin, rec.statusFields);
                } else if (depth - 1 == kSectionDepth && inAdd) {
                    // Leaving a section, so records seen later in ADD count only after a new known
                    // section opens.
                    section = kSectionNames.size();
                } else if (depth - 1 == kGroupDepth) {
                    // The first closing group of each head name is copied whole, tags included.
                    for (std::size_t i = 0; i < head.size(); ++i) {
                        if (tag.name == kHeadGroupNames[i] && head[i].empty()) {
                            head[i] = text.substr(groupBegin, tag.end - groupBegin);
                        }
                    }
                    sawAdd = sawAdd || tag.name == "ADD";
                    inAdd = false;
                } else if (depth - 1 == 1 && tag.name != "soap:Body") {
                    throw FormatError("no soap:Body");
                }
                break;
        }
    }
    // A document that stops with elements still open, such as a truncated file, is rejected.
    if (!open.empty()) {
        throw FormatError("the document ends inside <" + std::string(open.back()) + ">");
    }
    // An ADD group is required but may be empty.
    if (!sawAdd) {
        throw FormatError("the data root has no ADD group");
    }
    // A missing head group is written as an empty element, so head_ always holds all four groups
    // in kHeadGroupNames order.
    for (std::size_t i = 0; i < head.size(); ++i) {
        if (head[i].empty()) {
            AppendElement(s->head_, kHeadGroupNames[i], "");
        } else {
            s->head_ += head[i];
        }
    }
    // Built only after every record has been added, because the table size depends on the record
    // count.
    for (SectionIndex& index : s->sections_) {
        index.BuildLookup();
    }
    // Moving the shared_ptr leaves the string itself in place, so every view taken above stays
    // valid for the snapshot's lifetime.
    s->document_ = std::move(document);
    return s;
}

}  // namespace pelnatro::service
