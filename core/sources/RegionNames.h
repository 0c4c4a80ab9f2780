#pragma once
// Which country or language record of the catalogue a playlist's tvg-country or
// tvg-language names: "DE", "Germany" and "Allemagne" all take the catalogue's
// "Deutschland", "de", "deu" and "German" its "Deutsch". A record is new only for a region
// the catalogue has none of.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/catalogue/XmlDom.h"
#include "core/sources/LocaleNameIndex.h"

namespace pelnatro {

// The records of one Countries or Languages section, by ISO code and by folded name.
class RegionNames {
public:
    // Reads the section's records (ID, name); ICU's names are read when an item needs them.
    RegionNames(RegionKind kind, XmlNode section);

    // The name of the record item stands for ("" for ""). An item written as a code ("DE",
    // "deu"): the catalogue's record of that code (its own before those playlists added,
    // whose IDs start with "p:"; among each, one ICU's English names the code), else the name
    // an earlier item of that code got here, else ICU's English name ("Germany"). Any other
    // item: the catalogue's own record of that name (as FoldedName compares), else its
    // record of the code the name stands for, as above, else a playlist-added record of that
    // name, else item as written. Blanks around item are dropped.
    std::string RecordName(std::string_view item);

private:
    void ReadNames();
    void ReadCodes();

    RegionKind kind_;
    std::vector<std::pair<std::string, std::string>> records_;  // ID, name; read once indexed
    bool namesRead_ = false;
    std::optional<LocaleNameIndex> index_;  // read at the first item that is no own name
    std::unordered_map<std::string, std::string> byCode_;
    std::unordered_map<std::string, std::string> ownByName_;    // folded name: own records
    std::unordered_map<std::string, std::string> addedByName_;  // ... records playlists added
    std::unordered_map<std::string, std::string> answered_;     // item as given
};

}  // namespace pelnatro
