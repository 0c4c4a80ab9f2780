/*
 * Builds incremental and empty replies from two indexed catalogue snapshots. ComputeChanges
 * compares each section of newest with older one ID group at a time, and collects per-section ADD
 * records, DELETE IDs and ACTIVITY status entries. AssembleReply then writes newest's head and
 * these parts between ReplyPrefix and ReplySuffix. Records go into ADD as the bytes Record
 * returns, unchanged.
 */
#include "service/CatalogueDiff.h"

#include <vector>

#include "service/CatalogueFormat.h"

namespace pelnatro::service {

namespace {

using Index = std::uint32_t;
constexpr Index kNone = SectionIndex::kNone;

// Whether two records differ in nothing but the text of their one status field.
bool DifferOnlyInStatus(const SectionIndex& o, Index oi, const SectionIndex& n, Index ni) {
    // With no status field, or more than one, the records cannot differ in a single status.
    if (!o.HasSingleStatus(oi) || !n.HasSingleStatus(ni)) {
        return false;
    }
    std::string_view a = o.Record(oi);
    std::string_view b = n.Record(ni);
    std::string_view as = o.StatusElement(oi);
    std::string_view bs = n.StatusElement(ni);
    // Offsets of the status element inside each record. These rest on StatusElement being a slice
    // of the Record text.
    std::size_t aAt = static_cast<std::size_t>(as.data() - a.data());
    std::size_t bAt = static_cast<std::size_t>(bs.data() - b.data());
    // The status must sit at the same offset, with equal bytes before and after it. For example,
    // "<ID>7</ID><status>on</status>" and "<ID>7</ID><status>off</status>" qualify.
    return aAt == bAt && a.substr(0, aAt) == b.substr(0, bAt) &&
           a.substr(aAt + as.size()) == b.substr(bAt + bs.size());
}

// Whether the records of one ID differ only in their status, and all now carry one status
// text (one ACTIVITY entry sets every record of the ID).
bool OnlyStatusChanged(const SectionIndex& o, Index oi, const SectionIndex& n, Index ni) {
    // Every new record of the ID must carry the first record's status text, since one ACTIVITY
    // entry sets them all.
    if (!n.HasSingleStatus(ni)) {
        return false;
    }
    std::string_view status = n.StatusText(ni);
    while (oi != kNone && ni != kNone) {
        if (!DifferOnlyInStatus(o, oi, n, ni) || n.StatusText(ni) != status) {
            return false;
        }
        oi = o.NextSameId(oi);
        ni = n.NextSameId(ni);
    }
    // Chains of different length mean a record was added or removed, which a status entry cannot
    // express.
    return oi == kNone && ni == kNone;
}

std::string AssembleReply(std::string_view head, const std::string* add, const std::string* del,
                          std::string_view activity) {
    // An estimate of the reply's length, reserved up front so the appends below rarely reallocate.
    std::size_t size = ReplyPrefix().size() + head.size() + activity.size() + 256;
    for (std::size_t i = 0; i < kSectionNames.size(); ++i) {
        size += add[i].size() + del[i].size() + 2 * kSectionNames[i].size() + 5;
    }
    std::string out;
    out.reserve(size + ReplySuffix().size());
    out += ReplyPrefix();
    out += head;
    out += "<ADD>";
    // Every section is written in kSectionNames order, even when it is empty.
    for (std::size_t i = 0; i < kSectionNames.size(); ++i) {
        AppendElement(out, kSectionNames[i], add[i]);
    }
    out += "</ADD><DELETE>";
    for (std::size_t i = 0; i < kSectionNames.size(); ++i) {
        AppendElement(out, kSectionNames[i], del[i]);
    }
    out += "</DELETE>";
    AppendElement(out, "ACTIVITY", activity);
    out += ReplySuffix();
    return out;
}

}  // namespace

ChangeReply ComputeChanges(const CatalogueSnapshot& older, const CatalogueSnapshot& newest) {
    ChangeReply reply;
    // One accumulator per section, indexed like kSectionNames and passed to AssembleReply as
    // arrays.
    std::string add[kSectionNames.size()];
    std::string del[kSectionNames.size()];
    std::string activity;

    for (std::size_t s = 0; s < kSectionNames.size(); ++s) {
        const SectionIndex& o = older.section(s);
        const SectionIndex& n = newest.section(s);
        for (Index i = 0; i < n.size(); ++i) {
            // Comparison starts only at the first record of an ID; the chain through NextSameId
            // covers the rest.
            if (!n.IsFirstOfId(i)) {
                continue;  // sent with the first record of its ID
            }
            std::string_view id = n.Id(i);
            Index oi = o.Find(id, n.IdHash(i));
            if (oi != kNone) {
                // The ID's records are byte for byte the same in both versions, so nothing is
                // sent.
                if (o.SameRecordsOfId(oi, n, i)) {
                    continue;
                }
                // Only the TV channel section uses ACTIVITY. A changed status in any other section
                // resends the records in ADD.
                if (s == kTvChannels && OnlyStatusChanged(o, oi, n, i)) {
                    // Stored texts are escaped as element text: back to the values, then
                    // escaped as attributes.
                    activity += "<Channel ID=\"";
                    AppendEscapedAttribute(activity, DisplayForm(id));
                    activity += "\" status=\"";
                    AppendEscapedAttribute(activity, DisplayForm(n.StatusText(i)));
                    activity += "\"/>";
                    ++reply.statusChanges;
                    continue;
                }
            }
            // For a new ID or a changed one, every record of it goes to ADD in chain order and
            // each is counted.
            for (Index k = i; k != kNone; k = n.NextSameId(k)) {
                add[s] += n.Record(k);
                ++reply.added;
            }
        }
        for (Index i = 0; i < o.size(); ++i) {
            // An ID of older that newest lacks is listed once in DELETE, by its ID alone.
            if (o.IsFirstOfId(i) && n.Find(o.Id(i), o.IdHash(i)) == kNone) {
                del[s] += "<Record><ID>";
                del[s] += o.Id(i);
                del[s] += "</ID></Record>";
                ++reply.deleted;
            }
        }
    }
    reply.body = AssembleReply(newest.head(), add, del, activity);
    return reply;
}

// The same layout, with every section empty and an empty ACTIVITY.
std::string NoChanges(const CatalogueSnapshot& newest) {
    std::string none[kSectionNames.size()];
    return AssembleReply(newest.head(), none, none, "");
}

}  // namespace pelnatro::service
