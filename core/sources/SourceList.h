#pragma once
// sources.xml: the playlists the catalogue takes channels from, each a local file or an
// http(s) link under a name of the user's choice, with what its last refresh found.

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pelnatro {

// A source that cannot be added, found, fetched or read; what() names the source and the
// cause, ready to be shown to the user.
class SourceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One playlist source.
struct PlaylistSource {
    std::string key;   // short and unique ("s1"): its catalogue records' IDs start with key + ":"
    std::string name;  // the user's name for it
    std::string location;  // an http(s) link or an absolute file path
    // Validators of the edition in the catalogue: ETag and Last-Modified of a link, the
    // modification time and size of a file.
    std::string etag;
    std::string lastModified;
    std::string checked;         // when it was last refreshed (UTC, "2026-12-13 10:42:00")
    std::size_t channels = 0;    // its channels in the catalogue
    std::size_t skipped = 0;     // entries of the last edition left out
    std::string error;           // why the last refresh failed; "" when it went through
    std::size_t shrunkTo = 0;    // channels of a shrunken edition waiting for confirmation
    bool shrinkPending = false;  // such an edition waits for the user's confirmation
    // Programme guide links: the playlist's own (its #EXTM3U line's, as of its edition in the
    // catalogue) and one the user set ("" for none).
    std::vector<std::string> playlistGuides;
    std::string guideLink;

    // True when location is an http or https link.
    bool IsLink() const;
};

// The sources file of a folder.
class SourceList {
public:
    // Reads folder/sources.xml when it exists. Throws XmlError or FileError naming the file.
    explicit SourceList(std::filesystem::path folder);

    const std::vector<PlaylistSource>& Sources() const { return sources_; }
    // The source named name, or null.
    PlaylistSource* Find(std::string_view name);
    const PlaylistSource* Find(std::string_view name) const;

    // Adds a source for location (an http(s) link, a file:// link or a file path, made
    // absolute) under name (made from the location when empty, numbered on when taken).
    // Throws SourceError for a location that is neither, a file that does not exist, a
    // location already listed or a name already taken.
    PlaylistSource& Add(std::string_view location, std::string_view name);
    // Removes the source named name; false when there is none.
    bool Remove(std::string_view name);
    // Renames a source. Throws SourceError when there is none or newName is empty or taken.
    void Rename(std::string_view name, std::string_view newName);

    // Writes sources.xml atomically. Throws FileError.
    void Save() const;

    const std::filesystem::path& File() const { return file_; }

private:
    std::filesystem::path folder_;
    std::filesystem::path file_;
    std::vector<PlaylistSource> sources_;
};

// The location a source is added with: http(s) links as they are, file:// links and paths as
// absolute paths. Throws SourceError for anything else and for a file that does not exist.
std::string SourceLocation(std::string_view given);

// A name for a source at location: a file's or link's last path part without its extension,
// else the link's host.
std::string NameOfLocation(std::string_view location);

}  // namespace pelnatro
