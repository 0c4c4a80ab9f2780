#pragma once
// The user's favourites: whole catalogue records, newest first, kept in favourites.xml
// as CR LF lines of the record bytes (no root element).

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelnatro {

class FavouritesStore {
public:
    // Reads file when it exists (LoadTextFile); a missing file is an empty store.
    // Throws FileError when the file exists but cannot be read.
    explicit FavouritesStore(std::filesystem::path file);

    // The favourites text.
    const std::string& Text() const { return text_; }
    const std::filesystem::path& File() const { return file_; }
    // Names of the favourites in text order (stored form).
    std::vector<std::string> Names() const;
    // True when a favourite is a web page (typeChannel 2): no list offers web pages, so a
    // run whose favourites hold none at start never shows one.
    bool HoldsWebPage() const;

    enum class AddResult { Added, AlreadyThere, NotListed };
    // Copies the first record of listedRecords named name to the front and saves.
    AddResult AddToFavourites(std::string_view name, std::string_view listedRecords);
    // Removes the first favourite named name (if any) and saves; true when one was removed.
    bool DeleteFromFavourites(std::string_view name);
    // Replaces each favourite record ("<Record>" to the next "</Record>") for which
    // replacement gives a record text, and saves when any changed. Returns how many changed.
    // Throws FileError; the text in memory then holds the changes.
    std::size_t ReplaceRecords(
        const std::function<std::optional<std::string>(std::string_view record)>& replacement);
    // Empties the store and saves an empty file.
    void DeleteAll();
    // Writes the text as CR LF lines, atomically. Throws FileError; the text in memory stays.
    void SaveFavourites() const;

private:
    std::filesystem::path file_;
    std::string text_;
};

}  // namespace pelnatro
