/*
 * Stores a CatalogueOutline as a keyed cache record and reads it back. SaveOutline writes a flag
 * word, then the version id, then each text view as an offset and length into the catalogue text.
 * LoadOutline reads them in the same order and rebuilds views that point into the caller's text.
 * Both build the same key from the format, program version, file identity and text length. Only
 * offsets are stored, so the caller must pass the same text the outline was made from.
 */
#include "core/catalogue/OutlineCache.h"

#include <cstdint>
#include <string>

#include "core/ProgramVersion.h"
#include "core/catalogue/CacheReader.h"
#include "core/catalogue/CacheWriter.h"

namespace pelnatro {

namespace {

// Raised whenever OutlineCatalogue or this record changes.
constexpr std::string_view kFormat = "catalogue outline 1";

// The text size is part of the key. A text saved at 1000 bytes and loaded at 1002 gets another key
// even when the identity key matches, and ReadView still checks each span against the text.
std::string Key(const FileIdentity& identity, std::string_view text) {
    return std::string(kFormat) + '\n' + std::string(kProgramVersion) + '\n' + identity.Key() +
           '\n' + std::to_string(text.size());
}

// An empty view is kept as an empty span and read back as an empty view.
void AddView(CacheWriter& out, std::string_view text, std::string_view view) {
    // The offset is the view's distance from text.data(), so a non-empty view must point into
    // text. An empty view may point anywhere, so its offset is written as 0.
    out.Add(view.empty() ? 0 : static_cast<std::uint64_t>(view.data() - text.data()));
    out.Add(static_cast<std::uint64_t>(view.size()));
}

bool ReadView(CacheReader& in, std::string_view text, std::string_view& view) {
    std::uint64_t at = 0;
    std::uint64_t size = 0;
    // Rejects spans outside text. The size is compared with text.size() - at rather than at +
    // size, which cannot overflow. With a 100-byte text, at 90 and size 20 fail because 20 > 10.
    if (!in.Read(at) || !in.Read(size) || at > text.size() || size > text.size() - at) {
        return false;
    }
    // An empty span gives a default view, not one into text, matching what AddView wrote.
    view = size == 0 ? std::string_view() : text.substr(at, size);
    return true;
}

}  // namespace

void SaveOutline(const std::filesystem::path& cacheFile, const FileIdentity& identity,
                 std::string_view text, const CatalogueOutline& outline) {
    CacheWriter out(Key(identity, text));
    // Five flags are packed into one word: bit 0 is wellFormed and bit 4 is whether versionId is
    // set. LoadOutline tests the same bits as 1, 2, 4, 8 and 16.
    out.Add(static_cast<std::uint64_t>(outline.wellFormed) |
            static_cast<std::uint64_t>(outline.canonical) << 1 |
            static_cast<std::uint64_t>(outline.hasDataRoot) << 2 |
            static_cast<std::uint64_t>(outline.hasAdd) << 3 |
            static_cast<std::uint64_t>(outline.versionId.has_value()) << 4);
    // The id is written even when absent, as an empty string, so the layout is fixed. Bit 4 tells
    // an empty id from none.
    out.Add(outline.versionId.value_or(std::string()));
    for (std::string_view view :
         {outline.versions, outline.helpLink, outline.lastChild, outline.childBeforeLast}) {
        AddView(out, text, view);
    }
    // The count comes first, so LoadOutline knows how many views follow.
    out.Add(static_cast<std::uint64_t>(outline.addSections.size()));
    for (std::string_view section : outline.addSections) {
        AddView(out, text, section);
    }
    out.Save(cacheFile);
}

std::optional<CatalogueOutline> LoadOutline(const std::filesystem::path& cacheFile,
                                            const FileIdentity& identity, std::string_view text) {
    // A file that did not exist has no identity to match, so the cache file is not opened.
    if (!identity.exists) {
        return std::nullopt;
    }
    std::optional<CacheReader> in = CacheReader::Open(cacheFile, Key(identity, text));
    if (!in) {
        return std::nullopt;
    }
    CatalogueOutline outline;
    std::uint64_t flags = 0;
    std::string_view versionId;
    std::uint64_t sections = 0;
    // The read order must match SaveOutline's write order exactly.
    if (!in->Read(flags) || !in->Read(versionId) || !ReadView(*in, text, outline.versions) ||
        !ReadView(*in, text, outline.helpLink) || !ReadView(*in, text, outline.lastChild) ||
        !ReadView(*in, text, outline.childBeforeLast) || !in->Read(sections)) {
        return std::nullopt;
    }
    outline.wellFormed = (flags & 1) != 0;
    outline.canonical = (flags & 2) != 0;
    outline.hasDataRoot = (flags & 4) != 0;
    outline.hasAdd = (flags & 8) != 0;
    // Copied into an owned string; only the text views stay as views into text.
    if ((flags & 16) != 0) {
        outline.versionId = std::string(versionId);
    }
    // The count comes from the record itself. Each view is read and bounds-checked in turn, and
    // the first failed read gives nullopt.
    for (std::uint64_t i = 0; i < sections; ++i) {
        std::string_view section;
        if (!ReadView(*in, text, section)) {
            return std::nullopt;
        }
        outline.addSections.push_back(section);
    }
    // Bytes left over mean the record does not have the layout SaveOutline writes, so it is
    // rejected.
    if (!in->AtEnd()) {
        return std::nullopt;
    }
    return outline;
}

}  // namespace pelnatro
