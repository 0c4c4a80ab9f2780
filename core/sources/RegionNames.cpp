#include "core/sources/RegionNames.h"

#include "core/catalogue/CatalogueMerge.h"
#include "core/catalogue/TextTrim.h"

namespace pelnatro {

namespace {

// Prefix of the IDs of the records playlists added.
constexpr std::string_view kAddedPrefix = "p:";

}  // namespace

RegionNames::RegionNames(RegionKind kind, XmlNode section) : kind_(kind) {
    for (XmlNode r = section.FirstChild(); !r.IsNull(); r = r.NextSibling()) {
        records_.emplace_back(ElementText(r.FindChild("ID")), ElementText(r.FindChild("name")));
    }
}

void RegionNames::ReadNames() {
    for (const auto& [id, name] : records_) {
        if (!name.empty()) {
            (id.starts_with(kAddedPrefix) ? addedByName_ : ownByName_)
                .emplace(FoldedName(name), name);
        }
    }
    namesRead_ = true;
}

void RegionNames::ReadCodes() {
    index_.emplace(kind_);
    // A code takes the best of its records, the first of the best: the catalogue's own before
    // those playlists added, and among each those ICU's English names the code ("Irish", not
    // "Ga", for "ga").
    std::unordered_map<std::string, std::pair<int, std::string>> best;
    for (const auto& [id, name] : records_) {
        std::string code = name.empty() ? "" : index_->CodeOf(name);
        if (code.empty()) {
            continue;
        }
        const bool own = !id.starts_with(kAddedPrefix);
        const bool english = FoldedName(index_->EnglishName(code)) == FoldedName(name);
        const int rank = (own ? 0 : 2) + (english ? 0 : 1);
        auto [it, fresh] = best.try_emplace(std::move(code), rank, name);
        if (!fresh && rank < it->second.first) {
            it->second = {rank, name};
        }
    }
    for (auto& [code, choice] : best) {
        byCode_.emplace(code, std::move(choice.second));
    }
    records_.clear();
}

std::string RegionNames::RecordName(std::string_view item) {
    item = TrimBlanks(item);
    if (item.empty()) {
        return "";
    }
    auto known = answered_.find(std::string(item));
    if (known != answered_.end()) {
        return known->second;
    }
    if (!namesRead_) {
        ReadNames();
    }
    // An item written as a code means that code ("en" is English, not the language "En");
    // any other is first a name. ICU's names are read only when an item needs them.
    std::string asCode;
    if (LooksLikeCode(kind_, item)) {
        if (!index_) {
            ReadCodes();
        }
        asCode = index_->AsCode(item);
    }
    const std::string folded = asCode.empty() ? FoldedName(item) : "";
    std::string name;
    if (auto own = ownByName_.find(folded); !folded.empty() && own != ownByName_.end()) {
        name = own->second;
    } else {
        if (!index_) {
            ReadCodes();
        }
        const std::string code = asCode.empty() ? index_->CodeOf(item) : asCode;
        if (auto same = byCode_.find(code); !code.empty() && same != byCode_.end()) {
            name = same->second;
        } else if (auto added = addedByName_.find(folded);
                   !folded.empty() && added != addedByName_.end()) {
            name = added->second;
        } else {
            // A new record: a code is named in English, a name as it was written.
            name = asCode.empty() ? std::string(item) : index_->EnglishName(code);
        }
        if (!code.empty()) {
            byCode_.emplace(code, name);
        }
    }
    answered_.emplace(std::string(item), name);
    return name;
}

}  // namespace pelnatro
