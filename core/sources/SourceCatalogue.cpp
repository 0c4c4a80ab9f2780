/*
 * Rewrites the part of a catalogue document that belongs to one playlist source, whose channel IDs
 * are the source key, a colon and more. SourceChangeReply reads the source's earlier channels and
 * genre links and the shared country, language and genre sections, gives each playlist entry a
 * kept or new ID, and writes the difference as reply documents of additions and deletions, split
 * by ReplyChunks. MergeSourceReply applies those documents to the catalogue through
 * CatalogueMerge. A removal is a change to an empty playlist, and EmptyCatalogueDocument gives a
 * catalogue with every section empty.
 */
#include "core/sources/SourceCatalogue.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/catalogue/CatalogueMerge.h"
#include "core/catalogue/DisplayText.h"
#include "core/catalogue/PlainText.h"
#include "core/channels/ChannelNumbers.h"
#include "core/sources/PlaylistRecords.h"
#include "core/sources/RegionNames.h"

namespace pelnatro {

namespace {

// Reply documents and the empty catalogue share this wrapper; the sections go inside its data
// element, which MergeSourceReply finds with FindDataRoot.
constexpr std::string_view kEnvelopeStart =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
    "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><GetAllDataXmlResponse>"
    "<GetAllDataXmlResult><data>";
constexpr std::string_view kEnvelopeEnd =
    "</data></GetAllDataXmlResult></GetAllDataXmlResponse></soap:Body></soap:Envelope>";

// Prefixes of the IDs of the countries, languages and genres playlists add.
constexpr std::array<std::string_view, 3> kSharedPrefixes = {"p:c:", "p:l:", "p:g:"};

using Fields = std::vector<std::pair<std::string_view, std::string>>;

// Appends <name>value</name>. The names are this file's own; a value is made plain first, so
// that no byte of a playlist can make the document one XML cannot read.
void AppendElement(std::string& out, std::string_view name, std::string_view value) {
    out += '<';
    out += name;
    // An empty value becomes a self-closing element, as "<logo/>".
    if (value.empty()) {
        out += "/>";
        return;
    }
    out += '>';
    // Text that is already plain is only escaped; other text goes through PlainText first.
    if (IsPlainText(value)) {
        AppendEscapedText(out, value);
    } else {
        AppendEscapedText(out, PlainText(value));
    }
    out += "</";
    out += name;
    out += '>';
}

void AppendRecord(std::string& out, const Fields& fields) {
    out += "<Record>";
    // Fields are written in their vector order, the order ReadFields reads them back in, so an
    // unchanged channel compares equal to its earlier fields.
    for (const auto& [name, value] : fields) {
        AppendElement(out, name, value);
    }
    out += "</Record>";
}

// The fields of a record, in order.
Fields ReadFields(XmlNode record) {
    Fields fields;
    // Every child element counts, empty ones included, in document order.
    for (XmlNode f = record.FirstChild(); !f.IsNull(); f = f.NextSibling()) {
        fields.emplace_back(std::string_view(f.raw().name()), ElementText(f));
    }
    return fields;
}

std::size_t NumberAfter(std::string_view id, std::string_view prefix) {
    // Only the prefix followed by 1 to 15 decimal digits gives a number: with "k:", "k:12" gives
    // 12, while "k:", "k:1a" and "j:3" give 0. Fifteen digits keep n below 10^15, which fits a
    // 64-bit std::size_t.
    if (!id.starts_with(prefix) || id.size() == prefix.size() || id.size() > prefix.size() + 15) {
        return 0;
    }
    std::size_t n = 0;
    for (char c : id.substr(prefix.size())) {
        if (c < '0' || c > '9') {
            return 0;
        }
        n = n * 10 + static_cast<std::size_t>(c - '0');
    }
    return n;
}

// A Countries, Languages or Genres section: IDs by name, and the records playlists added.
struct NameSection {
    std::string_view prefix;
    std::unordered_map<std::string, std::string> idByName;
    std::vector<std::string> shared;  // IDs with the prefix
    // The number the next added record takes, one past the highest read: after "p:c:3" it is 4.
    std::size_t next = 1;
    std::vector<std::pair<std::string, std::string>> added;  // ID, name

    // prefix must be set before Read. emplace keeps the first ID of a repeated name.
    void Read(XmlNode section) {
        for (XmlNode r = section.FirstChild(); !r.IsNull(); r = r.NextSibling()) {
            std::string id = ElementText(r.FindChild("ID"));
            idByName.emplace(ElementText(r.FindChild("name")), id);
            // A prefixed ID with no number after it still counts as shared; NumberAfter gives 0
            // for it, so next stays at least 1.
            if (id.starts_with(prefix)) {
                next = std::max(next, NumberAfter(id, prefix) + 1);
                shared.push_back(std::move(id));
            }
        }
    }

    // The ID of name ("" for no name), a new record when the catalogue has none.
    std::string IdOf(const std::string& name) {
        if (name.empty()) {
            return "";
        }
        // Names match exactly, so an existing record is found only under the spelling RegionNames
        // returns. An unknown name gets the next prefixed ID, "p:c:4" in the example above, and
        // later entries reuse it.
        auto [it, fresh] = idByName.try_emplace(name);
        if (fresh) {
            it->second = std::string(prefix) + std::to_string(next++);
            added.emplace_back(it->second, name);
        }
        return it->second;
    }
};

// Only the first item of a tvg list is used; an empty or all-blank list gives "", for which IdOf
// gives no ID.
std::string FirstItem(std::string_view list) {
    std::vector<std::string> items = ListItems(list);
    return items.empty() ? std::string() : std::move(items.front());
}

void AppendSection(std::string& out, std::string_view name, const std::string& body) {
    out += '<';
    out += name;
    out += '>';
    out += body;
    out += "</";
    out += name;
    out += '>';
}

// Records a chunk of the change holds at most: the merge then never holds a second document
// the size of the whole change beside the catalogue.
constexpr std::size_t kChunkRecords = 10000;

// A change as a series of reply documents of at most kChunkRecords records each.
class ReplyChunks {
public:
    // Each Add or Delete counts as one record of the current chunk, whatever its section.
    void Add(std::size_t section, const Fields& fields) {
        AppendRecord(Current().add[section], fields);
    }
    void Delete(std::size_t section, std::string_view id) {
        std::string& out = Current().remove[section];
        out += "<Record>";
        AppendElement(out, "ID", id);
        out += "</Record>";
    }
    // One document per chunk, ADD before DELETE, each listing every section in kCatalogueSections
    // order, even empty ones. Each part is dropped once copied. With no chunks, because nothing
    // changed, there are no documents.
    std::vector<std::string> Documents() {
        std::vector<std::string> out;
        out.reserve(chunks_.size());
        for (Chunk& c : chunks_) {
            std::string doc(kEnvelopeStart);
            doc += "<ADD>";
            for (std::size_t s = 0; s < kCatalogueSections.size(); ++s) {
                AppendSection(doc, kCatalogueSections[s], c.add[s]);
                c.add[s] = std::string();
            }
            doc += "</ADD><DELETE>";
            for (std::size_t s = 0; s < kCatalogueSections.size(); ++s) {
                AppendSection(doc, kCatalogueSections[s], c.remove[s]);
                c.remove[s] = std::string();
            }
            doc += "</DELETE><ACTIVITY/>";
            doc += kEnvelopeEnd;
            out.push_back(std::move(doc));
        }
        return out;
    }

private:
    struct Chunk {
        std::array<std::string, 5> add;
        std::array<std::string, 5> remove;
        std::size_t records = 0;
    };
    Chunk& Current() {
        // A chunk is opened when none exists or the last is full: the 10001st record opens the
        // second.
        if (chunks_.empty() || chunks_.back().records == kChunkRecords) {
            chunks_.emplace_back();
        }
        ++chunks_.back().records;
        return chunks_.back();
    }
    std::vector<Chunk> chunks_;
};

// Positions of the channel and channel-genre link sections; positions 2 to 4 are the countries,
// languages and genres SourceChangeReply reads.
constexpr std::size_t kChannels = 0;
constexpr std::size_t kLinks = 1;

}  // namespace

bool IsSourceRecordId(std::string_view id, std::string_view key) {
    // With key "k", "k:3" and "k:" belong to the source, "k" and "kk:3" do not.
    return id.size() > key.size() && id.starts_with(key) && id[key.size()] == ':';
}

std::vector<std::string> SourceChangeReply(std::string_view key, const M3uPlaylist& playlist,
                                           XmlNode catalogueRoot, SourceChanges& changes) {
    // Reset, so the counts describe this call only.
    changes = SourceChanges{};
    XmlNode add = catalogueRoot.FindChild("ADD");
    const std::string prefix = std::string(key) + ":";

    // The source's channels and links, and what the others refer to.
    std::vector<EarlierChannel> earlier;
    std::unordered_map<std::string, Fields> earlierFields;
    std::unordered_set<std::string> otherRefs;
    std::size_t nextChannel = 1;
    // This source's channels are kept with all their fields, and nextChannel passes their numbers:
    // after "k:7", new channels start at "k:8". Other channels only record the country and
    // language IDs they use, so records they still need are not deleted.
    for (XmlNode r = add.FindChild("TvChannels").FirstChild(); !r.IsNull(); r = r.NextSibling()) {
        std::string id = ElementText(r.FindChild("ID"));
        if (IsSourceRecordId(id, key)) {
            nextChannel = std::max(nextChannel, NumberAfter(id, prefix) + 1);
            earlier.push_back(
                {id, ElementText(r.FindChild("name")), ElementText(r.FindChild("link"))});
            earlierFields.emplace(std::move(id), ReadFields(r));
        } else {
            otherRefs.insert(ElementText(r.FindChild("countryID")));
            otherRefs.insert(ElementText(r.FindChild("languageID")));
        }
    }
    std::unordered_set<std::string> earlierLinks;
    // This source's links are known by ID; other links record the genres they use.
    for (XmlNode r = add.FindChild("ChannelToGenre").FirstChild(); !r.IsNull();
         r = r.NextSibling()) {
        if (IsSourceRecordId(ElementText(r.FindChild("channelID")), key)) {
            earlierLinks.insert(ElementText(r.FindChild("ID")));
        } else {
            otherRefs.insert(ElementText(r.FindChild("genreID")));
        }
    }
    std::array<NameSection, 3> tables;
    for (std::size_t t = 0; t < 3; ++t) {
        tables[t].prefix = kSharedPrefixes[t];
        // Tables 0 to 2 read sections 2 to 4 with the prefixes "p:c:", "p:l:" and "p:g:" in that
        // order.
        tables[t].Read(add.FindChild(kCatalogueSections[t + 2]));
    }
    RegionNames countries(RegionKind::Country, add.FindChild(kCatalogueSections[2]));
    RegionNames languages(RegionKind::Language, add.FindChild(kCatalogueSections[3]));

    const std::vector<M3uEntry>& entries = playlist.entries;
    std::vector<std::string> links(entries.size());
    std::vector<std::string> names(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        links[i] = entries[i].link;
        names[i] = ChannelName(entries[i]);
    }
    // ids[i] is the earlier ID entry i keeps, or "" when it needs a new one.
    std::vector<std::string> ids = MatchChannelIds(links, names, earlier);

    ReplyChunks reply;
    std::unordered_set<std::string> refs;
    std::unordered_set<std::string> newLinks;
    std::unordered_set<std::string_view> keptIds;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const M3uEntry& e = entries[i];
        const bool kept = !ids[i].empty();
        if (!kept) {
            // New IDs continue past the highest earlier number, so none is reused.
            ids[i] = prefix + std::to_string(nextChannel++);
        }
        // Example: tvg-country "DE;AT" uses only "DE"; RecordName gives the catalogue's name for
        // it and IdOf that record's ID, or a new "p:c:" record when none has the name.
        const std::string countryId = tables[0].IdOf(countries.RecordName(FirstItem(e.tvgCountry)));
        const std::string languageId =
            tables[1].IdOf(languages.RecordName(FirstItem(e.tvgLanguage)));
        refs.insert(countryId);
        refs.insert(languageId);
        Fields fields = {
            {"ID", ids[i]},
            {"name", names[i]},
            {"link", e.link},
            {"description", DescribeTitle(e.title, names[i])},
            {"typeChannel", IsRadioEntry(e) ? "1" : "0"},
            {"status", "True"},
            {"countryID", countryId},
            {"languageID", languageId},
        };
        // Kept for a guide, logos, the list's numbers and the player; the list builder does
        // not read them.
        const std::string number = ChannelNumberText(e.tvgChno);
        // Optional fields are added only when non-empty and always in this order, so an entry
        // whose values did not change gives fields equal to those read back.
        for (auto [name, value] :
             {std::pair<std::string_view, const std::string*>{"tvgID", &e.tvgId},
              {"logo", &e.tvgLogo},
              {kChannelNumberField, &number},
              {"userAgent", &e.userAgent},
              {"referrer", &e.referrer},
              {"origin", &e.origin}}) {
            if (!value->empty()) {
                fields.emplace_back(name, *value);
            }
        }
        if (kept) {
            ++changes.kept;
            keptIds.insert(ids[i]);
            auto old = earlierFields.find(ids[i]);
            // A kept channel is written again only when a field's value, presence or order differs
            // from its earlier record.
            if (old == earlierFields.end() || old->second != fields) {
                ++changes.changed;
                reply.Add(kChannels, fields);
            }
        } else {
            ++changes.added;
            reply.Add(kChannels, fields);
        }
        // Each group-title item is a genre, and the link ID joins channel and genre, as
        // "k:8/p:g:2". A genre repeated within an entry makes one link, and only links not already
        // in the catalogue are added.
        for (const std::string& genre : ListItems(e.groupTitle)) {
            const std::string genreId = tables[2].IdOf(genre);
            refs.insert(genreId);
            std::string linkId = ids[i] + "/" + genreId;
            if (!newLinks.insert(linkId).second) {
                continue;
            }
            if (!earlierLinks.contains(linkId)) {
                reply.Add(kLinks, {{"ID", linkId}, {"channelID", ids[i]}, {"genreID", genreId}});
            }
        }
    }
    // A channel no entry kept is deleted; its links go below, since every new link starts with a
    // kept or new channel ID.
    for (const EarlierChannel& c : earlier) {
        if (!keptIds.contains(c.id)) {
            ++changes.removed;
            reply.Delete(kChannels, c.id);
        }
    }
    for (const std::string& id : earlierLinks) {
        if (!newLinks.contains(id)) {
            reply.Delete(kLinks, id);
        }
    }
    // New shared records are added; a prefixed one is deleted once neither this playlist nor
    // another source's channels or links refer to it. Records without the prefix are never deleted
    // here.
    for (std::size_t t = 0; t < 3; ++t) {
        for (const auto& [id, name] : tables[t].added) {
            reply.Add(t + 2, {{"ID", id}, {"name", name}});
        }
        for (const std::string& id : tables[t].shared) {
            if (!refs.contains(id) && !otherRefs.contains(id)) {
                reply.Delete(t + 2, id);
            }
        }
    }
    changes.channels = entries.size();
    return reply.Documents();
}

// An empty playlist keeps no channel, so every channel and link of the source is deleted, with the
// prefixed records only it used; the counts are dropped.
std::vector<std::string> SourceRemovalReply(std::string_view key, XmlNode catalogueRoot) {
    SourceChanges changes;
    return SourceChangeReply(key, M3uPlaylist{}, catalogueRoot, changes);
}

// Each chunk is moved into its own parsed document, freed at the end of its iteration. Within a
// chunk, every section's additions are merged before any deletions; chunks go in the order made.
void MergeSourceReply(XmlNode catalogueRoot, std::vector<std::string> reply) {
    CatalogueMerge merge(catalogueRoot, XmlNode());
    for (std::string& chunk : reply) {
        XmlDocument doc = XmlDocument::ParseOwned(std::move(chunk), "source changes");
        merge.SetReply(FindDataRoot(doc));
        for (std::string_view section : kCatalogueSections) {
            merge.MergeSection(section, MergeMode::Add);
        }
        for (std::string_view section : kCatalogueSections) {
            merge.MergeSection(section, MergeMode::Delete);
        }
    }
}

// Uses the same ID rule as SourceChangeReply.
std::size_t SourceChannelCount(XmlNode catalogueRoot, std::string_view key) {
    std::size_t n = 0;
    for (XmlNode r = catalogueRoot.FindChild("ADD").FindChild("TvChannels").FirstChild();
         !r.IsNull(); r = r.NextSibling()) {
        n += IsSourceRecordId(ElementText(r.FindChild("ID")), key) ? 1 : 0;
    }
    return n;
}

// A zero version record, empty help, update and banner elements, and every section present but
// empty under ADD.
std::string EmptyCatalogueDocument() {
    std::string out(kEnvelopeStart);
    out += "<Versions><Record><ID>0</ID><main>0</main><minor>0</minor></Record></Versions>";
    out += "<HelpLink/><UpdateLink/><Banner/><ADD>";
    for (std::string_view section : kCatalogueSections) {
        AppendSection(out, section, "");
    }
    out += "</ADD>";
    out += kEnvelopeEnd;
    return out;
}

}  // namespace pelnatro
