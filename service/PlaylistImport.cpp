/*
 * Builds a catalogue reply document from a parsed playlist, reusing the IDs of a previous
 * catalogue. ReadPrevious parses that catalogue into one IdTable per section, keyed the way that
 * section's records are matched, and also collects the channel list used for name matching and the
 * head groups. BuildPlaylistCatalogue then writes one channel record per entry in playlist order,
 * gathers countries, languages and genres in NameTables that hand out kept or fresh IDs, and
 * writes one link record per genre of each entry. The name tables are written last, sorted, and
 * all sections go into one ADD group followed by empty DELETE groups.
 */
#include "service/PlaylistImport.h"

#include <pugixml.hpp>

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/catalogue/DisplayText.h"
#include "core/channels/Collation.h"
#include "service/BlankTrim.h"
#include "service/CatalogueDocument.h"
#include "service/CatalogueFormat.h"

namespace pelnatro::service {

namespace {

// Indices into kSectionNames and the per-section arrays; ReadPrevious and the result's counts rely
// on them following that order.
constexpr std::size_t kLinks = 1;
constexpr std::size_t kCountries = 2;
constexpr std::size_t kLanguages = 3;
constexpr std::size_t kGenres = 4;

// The first non-empty item of a ";"-separated list.
std::string FirstItem(std::string_view list) {
    std::vector<std::string> items = ListItems(list);
    return items.empty() ? std::string() : std::move(items.front());
}

// A section's records by key, and the next free number.
struct IdTable {
    // Maps a record's match key to its ID; the first record with a key wins, and later duplicates
    // are ignored.
    std::unordered_map<std::string, std::string> byKey;
    unsigned long long next = 1;

    // Later records with the same key keep the first ID but still raise next.
    void Remember(const std::string& key, const std::string& id) {
        byKey.emplace(key, id);
        Bump(id);
    }
    void Bump(std::string_view id) {
        // Only all-digit IDs of at most 18 digits take part, so stoull cannot overflow. For
        // example, IDs "7", "12" and "x" leave next at 13.
        if (id.empty() || id.size() > 18 ||
            !std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            return;
        }
        next = std::max(next, std::stoull(std::string(id)) + 1);
    }
    // Returns next and advances it, so IDs handed out in one run do not repeat.
    std::string Fresh() { return std::to_string(next++); }
};

// What the previous catalogue says about IDs, and its head groups.
struct Previous {
    std::array<IdTable, 5> tables;
    std::vector<EarlierChannel> channels;
    std::string head;
};

pugi::xml_node DataRootOf(const pugi::xml_document& doc) {
    // A bare catalogue holds ADD directly under its root; otherwise the data sits three levels
    // below the envelope's Body element.
    pugi::xml_node root = doc.document_element();
    if (root.child("ADD")) {
        return root;
    }
    pugi::xml_node body = FirstElement(root);
    while (body && LocalName(body.name()) != "Body") {
        body = body.next_sibling();
    }
    return FirstElement(FirstElement(FirstElement(body)));
}

Previous ReadPrevious(std::string_view document) {
    Previous p;
    // Without a previous catalogue, every head group is written empty and every table numbers from
    // 1.
    if (document.empty()) {
        for (std::string_view group : kHeadGroupNames) {
            AppendElement(p.head, group, "");
        }
        return p;
    }
    // Its head groups are copied as they stand, so a damaged file must not pass on its bytes.
    std::size_t bad = 0;
    if (!IsValidUtf8(document, bad)) {
        throw CatalogueError(
            "the current catalogue of the store is not UTF-8 (invalid byte at "
            "offset " +
            std::to_string(bad) + ")");
    }
    pugi::xml_document doc;
    if (!doc.load_buffer(document.data(), document.size(), pugi::parse_default,
                         pugi::encoding_utf8)) {
        throw CatalogueError("the current catalogue of the store cannot be read");
    }
    pugi::xml_node data = DataRootOf(doc);
    pugi::xml_node add = data.child("ADD");
    if (!add) {
        throw CatalogueError("the current catalogue of the store has no ADD group");
    }
    for (std::string_view group : kHeadGroupNames) {
        pugi::xml_node g = data.child(std::string(group).c_str());
        if (g) {
            // Head groups that are present are copied through and absent ones are written empty,
            // in kHeadGroupNames order.
            AppendCanonical(p.head, g);
        } else {
            AppendElement(p.head, group, "");
        }
    }
    for (std::size_t s = 0; s < kSectionNames.size(); ++s) {
        pugi::xml_node section = add.child(std::string(kSectionNames[s]).c_str());
        for (pugi::xml_node r = section.child("Record"); r; r = r.next_sibling("Record")) {
            const std::string id = r.child_value("ID");
            // Each section's records are keyed as they will later be matched: channels by link,
            // link records by channel ID and genre ID joined by a newline, and the rest by name.
            if (s == kTvChannels) {
                p.tables[s].Remember(r.child_value("link"), id);
                // Every previous channel also goes into the name-matching list, so a channel whose
                // link moved can still be found.
                p.channels.push_back({id, r.child_value("name"), r.child_value("link")});
            } else if (s == kLinks) {
                p.tables[s].Remember(
                    std::string(r.child_value("channelID")) + '\n' + r.child_value("genreID"), id);
            } else {
                p.tables[s].Remember(r.child_value("name"), id);
            }
        }
    }
    return p;
}

void AppendField(std::string& out, std::string_view name, std::string_view value) {
    if (value.empty()) {
        AppendElement(out, name, "");
        return;
    }
    out += '<';
    out += name;
    out += '>';
    AppendEscapedText(out, value);
    out += "</";
    out += name;
    out += '>';
}

// A Countries, Languages or Genres table: names to IDs, written sorted by name.
class NameTable {
public:
    NameTable(IdTable& ids, std::size_t& kept) : ids_(ids), kept_(kept) {}

    // The ID of name ("" for an empty name), given on first sight.
    const std::string& IdOf(const std::string& name) {
        // A function-local static, so the reference returned for an empty name stays valid.
        static const std::string kEmpty;
        if (name.empty()) {
            return kEmpty;
        }
        // Each name is looked up in the previous table only on first sight, so kept counts
        // distinct names, not uses. unordered_map keeps its elements in nodes, so the returned
        // reference survives later insertions.
        auto [it, added] = names_.try_emplace(name);
        if (added) {
            auto old = ids_.byKey.find(name);
            if (old != ids_.byKey.end()) {
                it->second = old->second;
                ++kept_;
            } else {
                it->second = ids_.Fresh();
            }
        }
        return it->second;
    }

    // Sorts by the collator's sort key, breaks ties by the raw name so the order is fixed, and
    // returns the number of records written.
    std::size_t Write(std::string& out, const LocaleCollator& collator) const {
        std::vector<std::pair<std::string, const std::pair<const std::string, std::string>*>> rows;
        rows.reserve(names_.size());
        for (const auto& entry : names_) {
            rows.emplace_back(collator.SortKey(entry.first), &entry);
        }
        std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
            return a.first != b.first ? a.first < b.first : a.second->first < b.second->first;
        });
        for (const auto& row : rows) {
            out += "<Record>";
            AppendField(out, "ID", row.second->second);
            AppendField(out, "name", row.second->first);
            out += "</Record>";
        }
        return rows.size();
    }

private:
    IdTable& ids_;
    std::size_t& kept_;
    std::unordered_map<std::string, std::string> names_;
};

}  // namespace

PlaylistCatalogue BuildPlaylistCatalogue(const M3uPlaylist& playlist, std::string_view previous) {
    Previous prev = ReadPrevious(previous);
    PlaylistCatalogue result;
    const std::vector<M3uEntry>& entries = playlist.entries;

    // Channel IDs: by link first, then by a name that only one previous record and one
    // unmatched entry share (a channel whose link moved).
    std::vector<std::string> links(entries.size());
    std::vector<std::string> names(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        links[i] = entries[i].link;
        names[i] = ChannelName(entries[i]);
    }
    // Holds one ID per playlist entry, empty where no previous channel matched.
    std::vector<std::string> ids = MatchChannelIds(links, names, prev.channels);
    IdTable& channelIds = prev.tables[kTvChannels];

    NameTable countries(prev.tables[kCountries], result.kept[kCountries]);
    NameTable languages(prev.tables[kLanguages], result.kept[kLanguages]);
    NameTable genres(prev.tables[kGenres], result.kept[kGenres]);
    std::string channelRecords;
    std::string linkRecords;
    channelRecords.reserve(entries.size() * 300);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const M3uEntry& e = entries[i];
        // Unmatched channels number on from past the highest numeric ID of the previous channels.
        if (ids[i].empty()) {
            ids[i] = channelIds.Fresh();
        } else {
            ++result.kept[kTvChannels];
        }
        channelRecords += "<Record>";
        AppendField(channelRecords, "ID", ids[i]);
        AppendField(channelRecords, "name", names[i]);
        AppendField(channelRecords, "link", e.link);
        AppendField(channelRecords, "description",
                    DescribeTitle(e.title, e.tvgName.empty() ? names[i] : TrimBlanks(e.tvgName)));
        AppendField(channelRecords, "typeChannel", IsRadioEntry(e) ? "1" : "0");
        AppendField(channelRecords, "status", "True");
        AppendField(channelRecords, "countryID",
                    countries.IdOf(CountryName(FirstItem(e.tvgCountry))));
        AppendField(channelRecords, "languageID",
                    languages.IdOf(LanguageName(FirstItem(e.tvgLanguage))));
        channelRecords += "</Record>";
        ++result.records[kTvChannels];

        // One link record per genre listed in the group title. A new genre gets its ID here,
        // before the link looks up its pair.
        for (const std::string& genre : ListItems(e.groupTitle)) {
            const std::string& genreId = genres.IdOf(genre);
            // Same key form as in ReadPrevious: channel ID, newline, genre ID.
            auto old = prev.tables[kLinks].byKey.find(ids[i] + '\n' + genreId);
            std::string linkId;
            if (old != prev.tables[kLinks].byKey.end()) {
                linkId = old->second;
                ++result.kept[kLinks];
            } else {
                linkId = prev.tables[kLinks].Fresh();
            }
            linkRecords += "<Record>";
            AppendField(linkRecords, "ID", linkId);
            AppendField(linkRecords, "channelID", ids[i]);
            AppendField(linkRecords, "genreID", genreId);
            linkRecords += "</Record>";
            ++result.records[kLinks];
        }
    }

    // Root order: the filter boxes that show a table unsorted then read alphabetically.
    const LocaleCollator collator("");
    std::array<std::string, 5> sections;
    sections[kTvChannels] = std::move(channelRecords);
    sections[kLinks] = std::move(linkRecords);
    // The name tables are written only now, after every entry has added its names.
    result.records[kCountries] = countries.Write(sections[kCountries], collator);
    result.records[kLanguages] = languages.Write(sections[kLanguages], collator);
    result.records[kGenres] = genres.Write(sections[kGenres], collator);

    std::string& out = result.document;
    out.reserve(prev.head.size() + sections[0].size() + sections[1].size() + 4096);
    out += ReplyPrefix();
    out += prev.head;
    out += "<ADD>";
    // Sections go out in kSectionNames order, whatever order they were filled in.
    for (std::size_t s = 0; s < kSectionNames.size(); ++s) {
        AppendElement(out, kSectionNames[s], sections[s]);
    }
    // Every section's DELETE group is written empty.
    out += "</ADD><DELETE>";
    for (std::string_view name : kSectionNames) {
        AppendElement(out, name, "");
    }
    out += "</DELETE><ACTIVITY/>";
    out += ReplySuffix();
    return result;
}

}  // namespace pelnatro::service
