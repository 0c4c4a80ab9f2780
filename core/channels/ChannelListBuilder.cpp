#include "core/channels/ChannelListBuilder.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "core/catalogue/CatalogueText.h"
#include "core/catalogue/DisplayText.h"
#include "core/catalogue/HugePageMemory.h"
#include "core/catalogue/TextFile.h"
#include "core/catalogue/TextSearch.h"

// Every test here is the byte-exact "contains" of the catalogue's text form, applied to the
// same texts in the same order as a scan from the start would. Where that scan would be
// repeated per record, the values it could match are collected once into hash sets; the
// collection keeps the exact meaning of "text contains <F>v</F>" (see ForEachClosedValue).

namespace pelnatro {

namespace {

std::string Element(std::string_view name, std::string_view value) {
    std::string element;
    element.reserve(2 * name.size() + value.size() + 5);
    element.append("<").append(name).append(">").append(value);
    element.append("</").append(name).append(">");
    return element;
}

bool Contains(std::string_view text, std::string_view needle) {
    return ContainsBytes(text, needle);
}

// Calls found(v) for every v such that text contains "<F>" + v + "</F>" and v holds no
// "</F>": one per start tag, the value reaching to the first end tag after it. The end tag
// has no overlap with itself, so these are all such v. Linear: the end tag found for one
// start tag also serves the following start tags that stand before it.
template <typename Found>
void ForEachClosedValue(std::string_view text, std::string_view open, std::string_view close,
                        Found&& found) {
    std::size_t end = 0;
    bool endKnown = false;
    for (std::size_t s = FindBytes(text, open); s != std::string_view::npos;
         s = FindBytes(text, open, s + 1)) {
        std::size_t from = s + open.size();
        if (!endKnown || (end != std::string_view::npos && end < from)) {
            end = FindBytes(text, close, from);
            endKnown = true;
        }
        if (end == std::string_view::npos) {
            return;
        }
        found(text.substr(from, end - from));
    }
}

// The ID of the last record of the section whose text contains "<name>" + name + "</name>";
// "" when none does.
std::string LookUpId(std::string_view catalogueText, std::string_view section,
                     std::string_view name) {
    std::string id;
    const std::string needle = Element("name", name);
    RecordScanner records(SectionText(catalogueText, section).text);
    std::string_view record;
    while (records.Next(record)) {
        if (Contains(record, needle)) {
            id = FieldValue(record, "ID");
        }
    }
    return id;
}

// A text made of elements "<F>v</F>", each added at the front once. Contains(v) answers
// whether the text contains "<F>" + v + "</F>": v is one of the values, or a value ends
// with "<F>" + v (values never hold "</F>"). Values() is the order of the text.
class ElementSet {
public:
    explicit ElementSet(std::string_view field) : open_("<" + std::string(field) + ">") {}

    bool Contains(std::string_view v) const { return matches_.count(std::string(v)) > 0; }

    void AddAtFront(std::string_view v) {
        values_.emplace_back(v);
        matches_.emplace(v);
        for (std::size_t at = FindBytes(v, open_); at != std::string_view::npos;
             at = FindBytes(v, open_, at + 1)) {
            matches_.emplace(v.substr(at + open_.size()));
        }
    }

    // The values in text order: the latest addition first.
    std::vector<std::string> Values() const { return {values_.rbegin(), values_.rend()}; }

private:
    std::string open_;
    std::vector<std::string> values_;  // in order of addition
    std::unordered_set<std::string> matches_;
};

// The names of a Countries, Languages or Genres section, found by "contains <ID>v</ID>".
class NamesById {
public:
    NamesById(std::string_view catalogueText, std::string_view section) {
        RecordScanner scanner(SectionText(catalogueText, section).text);
        std::string_view record;
        while (scanner.Next(record)) {
            const std::size_t index = records_.size();
            records_.emplace_back(record);
            ForEachClosedValue(record, "<ID>", "</ID>", [&](std::string_view v) {
                std::vector<std::size_t>& hits = byId_[std::string(v)];
                if (hits.empty() || hits.back() != index) {
                    hits.push_back(index);
                }
            });
        }
    }

    // Appends the name of every record containing "<ID>" + id + "</ID>", in section order.
    void AppendNames(std::string_view id, std::vector<std::string>& names) const {
        if (Contains(id, "</ID>")) {
            const std::string needle = Element("ID", id);
            for (const std::string& record : records_) {
                if (Contains(record, needle)) {
                    names.emplace_back(FieldValue(record, "name"));
                }
            }
            return;
        }
        auto hits = byId_.find(std::string(id));
        if (hits == byId_.end()) {
            return;
        }
        for (std::size_t index : hits->second) {
            names.emplace_back(FieldValue(records_[index], "name"));
        }
    }

private:
    std::vector<std::string> records_;
    std::unordered_map<std::string, std::vector<std::size_t>> byId_;
};

// piece itself when it lies in text, else a copy kept in storage: a scanner's view of a
// record that a cut made lasts only until its next step.
std::string_view Lasting(std::string_view piece, std::string_view text,
                         std::deque<std::string>& storage) {
    const std::less<const char*> before;
    if (before(piece.data(), text.data()) ||
        before(text.data() + text.size(), piece.data() + piece.size())) {
        return storage.emplace_back(piece);
    }
    return piece;
}

// Whether "<channelID>" + ID + "</channelID>" stands in links, for the IDs of records.
class LinkedChannels {
public:
    explicit LinkedChannels(std::string_view links) : links_(links) {
        ForEachClosedValue(links, "<channelID>", "</channelID>",
                           [this](std::string_view v) { linked_.insert(v); });
    }
    bool operator()(std::string_view record) const {
        std::string_view id = FieldValue(record, "ID");
        if (Contains(id, "</channelID>")) {
            return Contains(links_, Element("channelID", id));
        }
        return linked_.count(id) > 0;
    }

private:
    std::string_view links_;
    std::unordered_set<std::string_view> linked_;
};

std::vector<std::string> FieldValues(std::string_view text, std::string_view name) {
    std::vector<std::string> values;
    FieldValueScanner scanner(text, name);
    std::string_view value;
    while (scanner.Next(value)) {
        values.emplace_back(value);
    }
    return values;
}

// The text strictly between the TvChannels tags; empty when they are missing.
std::string_view ChannelsText(std::string_view catalogueText) {
    constexpr std::string_view kOpen = "<TvChannels>";
    const std::size_t s = FindBytes(catalogueText, kOpen);
    if (s == std::string_view::npos) {
        return {};
    }
    const std::size_t from = s + kOpen.size();
    const std::size_t e = FindBytes(catalogueText, "</TvChannels>", from);
    return e == std::string_view::npos ? std::string_view{} : catalogueText.substr(from, e - from);
}

// Calls found(record, name) for each TV channels record of kind and status "True" that
// passes the filters, in catalogue order. The record is a view into the catalogue text, or
// into joined for a record that only a cut made.
template <typename Found>
void Select(std::string_view catalogueText, ChannelKind kind, const ChannelFilters& filters,
            std::deque<std::string>& joined, Found&& found) {
    // The filters are a conjunction of tests on each record, so they are all applied in the
    // one pass over the channels, while each record is at hand; the IDs and links they test
    // against come first.
    const std::string kindNeedle = Element("typeChannel", kind == ChannelKind::Radio ? "1" : "0");
    constexpr std::string_view kStatusNeedle = "<status>True</status>";
    std::string languageNeedle;
    if (filters.language != kAllLanguages) {
        languageNeedle =
            Element("languageID", LookUpId(catalogueText, "Languages", filters.language));
    }
    std::string countryNeedle;
    if (filters.country != kAllCountries) {
        countryNeedle = Element("countryID", LookUpId(catalogueText, "Countries", filters.country));
    }
    std::string links;
    std::optional<LinkedChannels> linked;
    if (filters.genre != kAllGenres) {
        const std::string needle =
            Element("genreID", LookUpId(catalogueText, "Genres", filters.genre));
        RecordScanner records(SectionText(catalogueText, "ChannelToGenre").text);
        std::string_view record;
        while (records.Next(record)) {
            if (Contains(record, needle)) {
                links.append(record);
            }
        }
        linked.emplace(links);
    }
    auto wanted = [&](std::string_view record) {
        return Contains(record, kindNeedle) && Contains(record, kStatusNeedle) &&
               (languageNeedle.empty() || Contains(record, languageNeedle)) &&
               (countryNeedle.empty() || Contains(record, countryNeedle)) &&
               (!linked || (*linked)(record));
    };

    const std::string_view channels = ChannelsText(catalogueText);
    RecordScanner records(channels);
    std::string_view record;
    while (records.Next(record)) {
        if (wanted(record)) {
            record = Lasting(record, channels, joined);
            found(record, FieldValue(record, "name"));
        }
    }
}

}  // namespace

ChannelList BuildChannelList(std::string_view catalogueText, ChannelKind kind,
                             const ChannelFilters& filters, const LocaleCollator& collator,
                             std::vector<TextPiece>* pieces) {
    std::vector<std::string_view> records;
    std::vector<std::string_view> names;
    std::deque<std::string> joined;
    Select(catalogueText, kind, filters, joined,
           [&](std::string_view record, std::string_view name) {
               records.push_back(record);
               names.push_back(name);
           });
    ChannelList list;
    std::size_t size = 0;
    for (std::string_view record : records) {
        size += record.size();
    }
    list.listedRecords.reserve(size);
    AdviseHugePages(list.listedRecords.data(), list.listedRecords.capacity());
    for (std::string_view record : records) {
        list.listedRecords.append(record);
    }
    if (pieces != nullptr) {
        pieces->clear();
        const std::less<const char*> before;
        for (std::string_view record : records) {
            TextPiece piece{TextPiece::kNotInText, record.size()};
            if (!before(record.data(), catalogueText.data()) &&
                !before(catalogueText.data() + catalogueText.size(),
                        record.data() + record.size())) {
                piece.offset = static_cast<std::size_t>(record.data() - catalogueText.data());
            }
            if (!pieces->empty() && piece.offset != TextPiece::kNotInText &&
                pieces->back().offset != TextPiece::kNotInText &&
                pieces->back().offset + pieces->back().size == piece.offset) {
                pieces->back().size += piece.size;
            } else {
                pieces->push_back(piece);
            }
        }
    }
    const CollatedNames sorted(names, collator);
    list.names.reserve(sorted.size());
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        list.names.emplace_back(sorted.Name(i));
    }
    return list;
}

CollatedNames BuildChannelNames(std::string_view catalogueText, ChannelKind kind,
                                const ChannelFilters& filters, const LocaleCollator& collator) {
    std::vector<std::string_view> names;
    std::deque<std::string> joined;
    Select(catalogueText, kind, filters, joined,
           [&names](std::string_view, std::string_view name) { names.push_back(name); });
    return CollatedNames(names, collator);
}

std::vector<std::string> FillCountries(std::string_view catalogueText) {
    std::vector<std::string> items{std::string(kAllCountries)};
    for (std::string& name : FieldValues(SectionText(catalogueText, "Countries").text, "name")) {
        items.push_back(std::move(name));
    }
    return items;
}

std::vector<std::string> FillGenres(std::string_view catalogueText, std::string_view listedRecords,
                                    std::string_view countryText, const LocaleCollator& collator) {
    std::vector<std::string> items{std::string(kAllGenres)};
    if (countryText == kAllCountries) {
        for (std::string& name : FieldValues(SectionText(catalogueText, "Genres").text, "name")) {
            items.push_back(std::move(name));
        }
        return items;
    }

    // The IDs of the listed channels of the country.
    const std::string countryNeedle =
        Element("countryID", LookUpId(catalogueText, "Countries", countryText));
    std::unordered_set<std::string_view> channelIds;
    std::deque<std::string> joined;
    RecordScanner listed(listedRecords);
    std::string_view record;
    while (listed.Next(record)) {
        if (Contains(record, countryNeedle)) {
            channelIds.insert(Lasting(FieldValue(record, "ID"), listedRecords, joined));
        }
    }

    // Their genres, each once; the latest found comes first.
    ElementSet genres("genreID");
    RecordScanner links(SectionText(catalogueText, "ChannelToGenre").text);
    while (links.Next(record)) {
        if (channelIds.count(FieldValue(record, "channelID")) > 0) {
            std::string_view genre = FieldValue(record, "genreID");
            if (!genres.Contains(genre)) {
                genres.AddAtFront(genre);
            }
        }
    }

    std::vector<std::string> names;
    const NamesById genreNames(catalogueText, "Genres");
    for (const std::string& id : genres.Values()) {
        genreNames.AppendNames(id, names);
    }
    SortNames(names, collator);
    items.insert(items.end(), std::make_move_iterator(names.begin()),
                 std::make_move_iterator(names.end()));
    return items;
}

std::vector<std::string> FillLanguages(std::string_view catalogueText,
                                       std::string_view listedRecords,
                                       const LocaleCollator& collator) {
    ElementSet languages("languageID");
    FieldValueScanner values(listedRecords, "languageID");
    std::string_view value;
    while (values.Next(value)) {
        if (!languages.Contains(value)) {
            languages.AddAtFront(value);
        }
    }

    std::vector<std::string> names;
    const NamesById languageNames(catalogueText, "Languages");
    for (const std::string& id : languages.Values()) {
        languageNames.AppendNames(id, names);
    }
    SortNames(names, collator);
    std::vector<std::string> items{std::string(kAllLanguages)};
    items.insert(items.end(), std::make_move_iterator(names.begin()),
                 std::make_move_iterator(names.end()));
    return items;
}

int FindRowByName(const std::vector<std::string>& rows, std::string_view name, bool byName,
                  std::string_view playingName) {
    if (name.empty() && !byName) {
        name = playingName;
    }
    for (std::size_t i = rows.size(); i > 0; --i) {
        if (rows[i - 1] == name) {
            return static_cast<int>(i - 1);
        }
    }
    return -1;
}

void SortNames(std::vector<std::string>& names, const LocaleCollator& collator) {
    const CollatedNames order(std::vector<std::string_view>(names.begin(), names.end()), collator);
    std::vector<std::string> sorted;
    sorted.reserve(names.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        sorted.push_back(std::move(names[order.Position(i)]));
    }
    names = std::move(sorted);
}

}  // namespace pelnatro
