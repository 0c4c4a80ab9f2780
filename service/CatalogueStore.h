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

// What a publish stored.
struct PublishResult {
    std::uint64_t version = 0;
    std::array<std::size_t, 5> records{};
    std::vector<std::string> warnings;
};

// The bytes of a file, read in large blocks. Throws StoreError.
std::string ReadWholeFile(const std::filesystem::path& file);

// Access to one store folder. Reading needs no lock: every file is replaced atomically.
class CatalogueStore {
public:
    explicit CatalogueStore(std::filesystem::path dir);

    const std::filesystem::path& dir() const { return dir_; }

    // The newest published version; 0 when nothing was published yet. Throws StoreError.
    std::uint64_t CurrentVersion() const;
    // Version's stored document; null when the store does not hold that version.
    // Throws StoreError when the file exists but cannot be read.
    std::shared_ptr<const std::string> ReadVersion(std::uint64_t version) const;

    // Checks a catalogue document and stores it as the next version with its Versions ID set
    // to that version. Creates the store folder when missing. Throws CatalogueError for a
    // document that cannot be published, StoreError when the store cannot be written.
    PublishResult Publish(std::string_view document, std::string_view source);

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
