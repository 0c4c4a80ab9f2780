/*
 * Builds, writes and reads back the cached start lists. StartListsKey joins four newline-separated
 * lines: the format tag, the program version, the catalogue file's key and the collator's
 * identity. A change in any of them gives a different key, and a load under a different key is not
 * taken. StartListsRecord writes the fields in one fixed order, and LoadStartLists reads them back
 * in that same order, so any change to one must be matched in the other. Record pieces found in
 * the catalogue text are kept as an offset and a length. Pieces not in the text carry their own
 * bytes.
 */
#include "core/channels/StartListsCache.h"

#include <cstdint>

#include "core/ProgramVersion.h"
#include "core/catalogue/CacheReader.h"

namespace pelnatro {

namespace {

// Raised whenever the lists' rules or this record change.
constexpr std::string_view kFormat = "start lists 1";

}  // namespace

std::string StartListsKey(const FileIdentity& catalogueFile, const LocaleCollator& collator) {
    return std::string(kFormat) + '\n' + std::string(kProgramVersion) + '\n' + catalogueFile.Key() +
           '\n' + collator.Identity();
}

// The text's size goes first so that a load against a catalogue text of another length is refused
// before anything else is read.
CacheWriter StartListsRecord(std::string_view key, std::string_view text, const StartLists& lists) {
    CacheWriter out(key);
    out.Add(static_cast<std::uint64_t>(text.size()));
    out.Add(static_cast<std::uint64_t>(lists.kind));
    out.Add(lists.filters.country);
    out.Add(lists.filters.genre);
    out.Add(lists.filters.language);
    out.Add(static_cast<std::uint64_t>(lists.recordPieces.size()));
    // at advances by every piece's size, so the records' text is the pieces laid end to end. For
    // example, pieces {kNotInText,3}, {100,5}, {kNotInText,2} take own bytes 0..3, then 3..8, then
    // own bytes 8..10.
    std::size_t at = 0;  // where the piece stands in listedRecords
    const std::string& records = lists.listedRecords->Text();
    for (const TextPiece& piece : lists.recordPieces) {
        out.Add(static_cast<std::uint64_t>(piece.offset));
        // The marker offset is followed by the piece's own bytes. A piece found in the text is
        // followed by its length only.
        if (piece.offset == TextPiece::kNotInText) {
            out.Add(std::string_view(records).substr(at, piece.size));
        } else {
            out.Add(static_cast<std::uint64_t>(piece.size));
        }
        at += piece.size;
    }
    out.Add(*lists.names);
    out.Add(lists.countries);
    out.Add(lists.genreCountry);
    out.Add(lists.genres);
    out.Add(lists.languages);
    out.Add(lists.helpName);
    out.Add(lists.helpLink);
    return out;
}

std::optional<StartLists> LoadStartLists(const std::filesystem::path& cacheFile,
                                         std::string_view key, const SharedText& shared) {
    std::optional<CacheReader> in = CacheReader::Open(cacheFile, key);
    if (!in) {
        return std::nullopt;
    }
    const std::string_view text = shared.view();
    StartLists lists;
    std::uint64_t size = 0;
    std::uint64_t kind = 0;
    std::string_view country, genre, language;
    std::uint64_t count = 0;
    // The short-circuit order means each Read runs only after the previous one succeeded. Any kind
    // above Radio is refused before the cast below.
    if (!in->Read(size) || size != text.size() || !in->Read(kind) ||
        kind > static_cast<std::uint64_t>(ChannelKind::Radio) || !in->Read(country) ||
        !in->Read(genre) || !in->Read(language) || !in->Read(count)) {
        return std::nullopt;
    }
    lists.kind = static_cast<ChannelKind>(kind);
    lists.filters = ChannelFilters{std::string(country), std::string(genre), std::string(language)};
    std::vector<TextPiece> pieces;
    std::string ownBytes;
    // count comes from the file, so the loop ends early through a failed Read if the record is
    // shorter than count claims.
    for (std::uint64_t i = 0; i < count; ++i) {
        std::uint64_t offset = 0;
        if (!in->Read(offset)) {
            return std::nullopt;
        }
        if (offset == TextPiece::kNotInText) {
            std::string_view own;
            if (!in->Read(own)) {
                return std::nullopt;
            }
            // Own bytes are appended in piece order, which rebuilds the same end-to-end layout
            // that StartListsRecord wrote from.
            ownBytes.append(own);
            pieces.push_back({TextPiece::kNotInText, own.size()});
        } else {
            std::uint64_t length = 0;
            // offset is checked first so that text.size() - offset cannot wrap. For example, with
            // a text of 100 bytes, offset 90 and length 20 are refused because 20 > 10.
            if (!in->Read(length) || offset > text.size() || length > text.size() - offset) {
                return std::nullopt;
            }
            pieces.push_back({offset, length});
        }
    }
    std::vector<std::string> names;
    std::string_view genreCountry, helpName, helpLink;
    // Bytes left after helpLink also make the record count as damaged.
    if (!in->Read(names) || !in->Read(lists.countries) || !in->Read(genreCountry) ||
        !in->Read(lists.genres) || !in->Read(lists.languages) || !in->Read(helpName) ||
        !in->Read(helpLink) || !in->AtEnd()) {
        return std::nullopt;
    }
    // These assignments copy the views returned by the reader into strings that the lists own.
    lists.genreCountry = genreCountry;
    lists.helpName = helpName;
    lists.helpLink = helpLink;
    lists.names = std::make_shared<const std::vector<std::string>>(std::move(names));
    lists.listedRecords =
        std::make_shared<const ListedRecords>(shared, std::move(pieces), std::move(ownBytes));
    return lists;
}

}  // namespace pelnatro
