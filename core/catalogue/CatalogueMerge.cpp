/*
 * Finds the data root of a catalogue document and merges a reply's data root into the catalogue's.
 * CatalogueMerge indexes each target section once, in a multimap keyed by the text of each
 * record's ID, and keeps that index in step with every removal and append. The indexes therefore
 * stay valid across MergeSection calls and across replies given by SetReply. ElementText supplies
 * the IDs of both source and target records.
 */
#include "core/catalogue/CatalogueMerge.h"

#include <unordered_map>

namespace pelnatro {

std::string ElementText(XmlNode node) {
    if (node.IsNull()) {
        return {};
    }
    // The node's own value comes first, then its text and CDATA children in order. For example,
    // <ID>12<b/>3</ID> gives "123" because the element b is skipped.
    std::string text = node.raw().value();  // leading text stored in the element itself
    for (pugi::xml_node c = node.raw().first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
            text += c.value();
        }
    }
    return text;
}

XmlNode FindDataRoot(const XmlDocument& document, std::string* missing) {
    XmlNode node = document.DocumentElement();
    if (node.IsNull()) {
        if (missing) {
            *missing = "a document element";
        }
        return {};
    }
    node = node.FindChild("soap:Body");
    if (node.IsNull()) {
        if (missing) {
            *missing = "the element soap:Body";
        }
        return {};
    }
    static constexpr const char* kLevels[] = {"the reply element inside soap:Body",
                                              "the result element inside the reply element",
                                              "the data root inside the result element"};
    // Each of the three levels takes the first child, whatever its name is.
    for (const char* level : kLevels) {
        node = node.FirstChild();
        if (node.IsNull()) {
            if (missing) {
                *missing = level;
            }
            return {};
        }
    }
    return node;
}

// One target section with its records by ID. Duplicate IDs of the stored catalogue are
// kept, so a replacement removes every one of them.
class CatalogueMerge::SectionIndex {
public:
    SectionIndex(std::string_view name, XmlNode section) : name_(name), section_(section) {
        for (XmlNode r = section.FirstChild(); !r.IsNull(); r = r.NextSibling()) {
            // A record without an ID is indexed under "", because ElementText gives "" for the
            // null node.
            records_.emplace(ElementText(r.FindChild("ID")), r);
        }
    }

    const std::string& name() const { return name_; }

    // Removes every record whose ID is id; returns how many there were.
    std::size_t Remove(const std::string& id) {
        // Each matching record is removed from the document first, and then all of them are
        // dropped from the index in a single erase.
        auto [first, last] = records_.equal_range(id);
        std::size_t removed = 0;
        for (auto it = first; it != last; ++it, ++removed) {
            section_.RemoveChild(it->second);
        }
        records_.erase(first, last);
        return removed;
    }

    // Appends a copy of record under id.
    void Append(const std::string& id, XmlNode record) {
        // The index holds the appended copy and not the reply's record, so a later Remove takes
        // the copy out of the catalogue.
        records_.emplace(id, section_.AppendCopy(record));
    }

    // Calls f for every record whose ID is id.
    template <typename F>
    void ForEach(const std::string& id, F f) const {
        auto [first, last] = records_.equal_range(id);
        for (auto it = first; it != last; ++it) {
            f(it->second);
        }
    }

private:
    std::string name_;
    XmlNode section_;
    std::unordered_multimap<std::string, XmlNode> records_;
};

CatalogueMerge::CatalogueMerge(XmlNode catalogueRoot, XmlNode replyRoot)
    : catalogueRoot_(catalogueRoot), replyRoot_(replyRoot) {}

CatalogueMerge::~CatalogueMerge() = default;

CatalogueMerge::SectionIndex& CatalogueMerge::IndexOf(std::string_view section) {
    for (auto& index : indexes_) {
        if (index->name() == section) {
            return *index;
        }
    }
    XmlNode target = catalogueRoot_.Child("ADD").Child(section);
    // Each index is held by unique_ptr, so the references that IndexOf returns stay valid when the
    // vector grows.
    indexes_.push_back(std::make_unique<SectionIndex>(section, target));
    return *indexes_.back();
}

SectionChanges CatalogueMerge::MergeSection(std::string_view section, MergeMode mode) {
    SectionChanges changes;
    changes.section = std::string(section);
    XmlNode source =
        replyRoot_.FindChild(mode == MergeMode::Add ? "ADD" : "DELETE").FindChild(section);
    // An empty source section changes no records, so building an index for it would be wasted
    // work.
    if (source.FirstChild().IsNull()) {
        // Nothing to apply: the target section is only made sure of, not indexed.
        catalogueRoot_.Child("ADD").Child(section);
        return changes;
    }
    SectionIndex& target = IndexOf(section);
    for (XmlNode record = source.FirstChild(); !record.IsNull(); record = record.NextSibling()) {
        std::string id = ElementText(record.FindChild("ID"));
        // Removal runs in both modes. For example, with two stored records of ID 7 and one source
        // record of ID 7, mode Add removes both and appends one copy, counting one replaced; mode
        // Delete adds 2 to deleted.
        std::size_t removed = target.Remove(id);
        if (mode == MergeMode::Add) {
            target.Append(id, record);
            ++(removed > 0 ? changes.replaced : changes.added);
        } else {
            changes.deleted += removed;
        }
    }
    return changes;
}

std::size_t CatalogueMerge::ApplyActivity() {
    // The TvChannels section is made sure of and indexed before ACTIVITY is looked for, so this
    // happens even when the reply has no ACTIVITY.
    SectionIndex& channels = IndexOf("TvChannels");
    std::size_t changed = 0;
    XmlNode activity = replyRoot_.FindChild("ACTIVITY");
    if (activity.IsNull()) {
        return changed;
    }
    for (XmlNode entry = activity.FirstChild(); !entry.IsNull(); entry = entry.NextSibling()) {
        // An entry without both attributes says nothing about any channel; setting an
        // empty status would silently unlist it.
        if (!entry.HasAttribute("ID") || !entry.HasAttribute("status")) {
            continue;
        }
        std::string status = entry.Attribute("status");
        // Every record with the ID gets the status, and changed counts records rather than
        // entries.
        channels.ForEach(entry.Attribute("ID"), [&](XmlNode record) {
            record.Child("status").SetText(status);
            ++changed;
        });
    }
    return changed;
}

void CatalogueMerge::ReplaceVersionsAndHelpLink() {
    for (std::string_view group : {std::string_view("Versions"), std::string_view("HelpLink")}) {
        XmlNode old = catalogueRoot_.FindChild(group);
        if (!old.IsNull()) {
            catalogueRoot_.RemoveChild(old);
        }
        // Versions is appended first and HelpLink after it, both at the end of the root.
        catalogueRoot_.AppendCopy(replyRoot_.Child(group));
    }
}

}  // namespace pelnatro
