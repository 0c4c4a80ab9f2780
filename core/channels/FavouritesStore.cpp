/*
 * Keeps the favourites file as one text in memory and edits it record by record: adding copies the
 * first listed record with the name to the front, deleting cuts the first favourite with that
 * name, and ReplaceRecords rewrites records in place. Each change updates text_ first and then
 * writes the whole text through SaveFavourites as CR LF lines, so a failed write leaves memory
 * ahead of the file.
 */
#include "core/channels/FavouritesStore.h"

#include <optional>
#include <system_error>
#include <utility>

#include "core/catalogue/CatalogueText.h"
#include "core/catalogue/TextFile.h"

namespace pelnatro {

namespace {

std::string NameElement(std::string_view name) {
    // "ABC" gives "<name>ABC</name>", the closed element a favourite of exactly that name holds.
    std::string element = "<name>";
    element += name;
    element += "</name>";
    return element;
}

// The first record of text that holds the closed name element, or nullopt.
std::optional<std::string> FirstRecordNamed(std::string_view text, std::string_view name) {
    RecordScanner scanner(text);
    std::string_view record;
    while (scanner.Next(record)) {
        if (HasValue(record, "name", name)) {
            return std::string(record);
        }
    }
    return std::nullopt;
}

}  // namespace

FavouritesStore::FavouritesStore(std::filesystem::path file) : file_(std::move(file)) {
    std::error_code ec;
    if (std::filesystem::status(file_, ec).type() != std::filesystem::file_type::not_found) {
        // Any other outcome of the status check, an error included, goes on to read the file.
        text_ = LoadTextFile(file_);
    }
}

bool FavouritesStore::HoldsWebPage() const {
    // The same test that playback makes on a record: the kind's text, without its end tag.
    return text_.find("<typeChannel>2") != std::string::npos;
}

std::vector<std::string> FavouritesStore::Names() const {
    std::vector<std::string> names;
    RecordScanner scanner(text_);
    std::string_view record;
    while (scanner.Next(record)) {
        names.emplace_back(FieldValue(record, "name"));
    }
    return names;
}

FavouritesStore::AddResult FavouritesStore::AddToFavourites(std::string_view name,
                                                            std::string_view listedRecords) {
    std::optional<std::string> record = FirstRecordNamed(listedRecords, name);
    if (!record) {
        return AddResult::NotListed;
    }
    // A duplicate is found by the name element anywhere in the favourites text, not only inside a
    // record.
    if (text_.find(NameElement(name)) != std::string::npos) {
        return AddResult::AlreadyThere;
    }
    // Newest first: the record goes before all the others.
    text_.insert(0, *record);
    SaveFavourites();
    return AddResult::Added;
}

bool FavouritesStore::DeleteFromFavourites(std::string_view name) {
    bool removed = false;
    if (std::optional<std::string> record = FirstRecordNamed(text_, name)) {
        // The record text is found again by its bytes to learn where to cut it.
        std::size_t at = text_.find(*record);
        if (at != std::string::npos) {
            text_.erase(at, record->size());
            removed = true;
        }
    }
    // The file is written even when nothing was removed.
    SaveFavourites();
    return removed;
}

std::size_t FavouritesStore::ReplaceRecords(
    const std::function<std::optional<std::string>(std::string_view record)>& replacement) {
    constexpr std::string_view kStart = "<Record>";
    constexpr std::string_view kEnd = "</Record>";
    std::string out;
    std::size_t changed = 0;
    std::size_t done = 0;
    while (true) {
        const std::size_t start = text_.find(kStart, done);
        // A "<Record>" with no end after it stops the scan; its bytes and the rest are copied
        // unchanged after the loop.
        const std::size_t end = start == std::string::npos ? start : text_.find(kEnd, start);
        if (end == std::string::npos) {
            break;
        }
        const std::size_t stop = end + kEnd.size();
        std::string_view record = std::string_view(text_).substr(start, stop - start);
        std::optional<std::string> other = replacement(record);
        out.append(text_, done, start - done);
        // A replacement equal to the record is not counted, so giving the record back unchanged
        // saves nothing.
        if (other && *other != record) {
            out += *other;
            ++changed;
        } else {
            out += record;
        }
        done = stop;
    }
    // With no change, text_ stays as it was and the file is not written.
    if (changed == 0) {
        return 0;
    }
    out.append(text_, done, std::string::npos);
    text_ = std::move(out);
    SaveFavourites();
    return changed;
}

void FavouritesStore::DeleteAll() {
    text_.clear();
    SaveFavourites();
}

void FavouritesStore::SaveFavourites() const {
    WriteFileAtomic(file_, JoinLinesCrLf(text_));
}

}  // namespace pelnatro
