#pragma once
// The store folder of published catalogue versions:
//   DIR/versions/N.xml  version N, stored as the full reply the service sends for it
//   DIR/current         the newest published version number, one line
//   DIR/.publish.lock   held while publishing, so that publishers take turns
// A version file is complete before `current` names it; both are replaced atomically.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pelnatro::service {

// A store that cannot be read or written; what() names the file and the cause.
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A publish refused because it would remove more than half of the channels; what() says
// how many and how to publish anyway.
class PublishRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How a new version's TV channels differ from the current version's, counted by ID.
struct ChannelChanges {
    std::uint64_t against = 0;  // the current version compared with; 0 when there was none
    std::size_t before = 0;     // channel IDs of that version
    std::size_t added = 0;
    std::size_t changed = 0;
    std::size_t removed = 0;
};

// What publishing may do beyond adding a version to an existing store.
struct PublishOptions {
    bool init = false;   // create the store when the folder holds none
    bool force = false;  // store a version that removes more than half of the channels
};

// What a publish stored.
struct PublishResult {
    std::uint64_t version = 0;
    std::array<std::size_t, 5> records{};
    std::vector<std::string> warnings;
    ChannelChanges channels;
};

// The bytes of a file, read in large blocks. Throws StoreError.
std::string ReadWholeFile(const std::filesystem::path& file);

// Access to one store folder. Reading needs no lock: every file is replaced atomically.
class CatalogueStore {
public:
    explicit CatalogueStore(std::filesystem::path dir);

    const std::filesystem::path& dir() const { return dir_; }

    // Whether the folder holds a store (its versions folder or its current file).
    bool Exists() const;
    // The newest published version; 0 when nothing was published yet. Throws StoreError.
    std::uint64_t CurrentVersion() const;
    // Version's stored document; null when the store does not hold that version.
    // Throws StoreError when the file exists but cannot be read.
    std::shared_ptr<const std::string> ReadVersion(std::uint64_t version) const;

    // Checks a catalogue document and stores it as the next version with its Versions ID set
    // to that version. A missing store is created only with options.init; a version removing
    // more than half of the current channels is stored only with options.force. Throws
    // CatalogueError for a document that cannot be published, PublishRefused, and StoreError
    // when the store is missing or cannot be written.
    PublishResult Publish(std::string_view document, std::string_view source,
                          const PublishOptions& options = {});

    // The decimal text of a version number.
    static std::string VersionText(std::uint64_t version) { return std::to_string(version); }
    // Reads a version number written as VersionText; false for anything else.
    static bool ParseVersion(std::string_view text, std::uint64_t& version);

private:
    std::filesystem::path VersionFile(std::uint64_t version) const;
    std::uint64_t HighestVersionFile() const;

    std::filesystem::path dir_;
};

}  // namespace pelnatro::service
