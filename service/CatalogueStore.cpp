/*
 * Publishes checked catalogue documents as numbered version files in a store folder and reads them
 * back. Publish parses the document first, takes an exclusive file lock, and picks a number past
 * both `current` and every version file. It then compares the new TV channels with the current
 * version through two CatalogueSnapshot indexes and refuses a large loss unless forced. The
 * version file is written before `current`, with a folder sync after each, so `current` only ever
 * names a finished file. Reading takes no lock and turns file failures into StoreError.
 */
#include "service/CatalogueStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "core/catalogue/TextFile.h"
#include "service/CanonicalReader.h"
#include "service/CatalogueDocument.h"
#include "service/CatalogueFormat.h"
#include "service/CatalogueSnapshot.h"

namespace pelnatro::service {

namespace {

// Every StoreError message here has this form: the path in double quotes, a colon, then the cause.
std::string Describe(const std::filesystem::path& file, const std::string& cause) {
    return std::string("\"").append(file.string()).append("\": ").append(cause);
}

// Holds an exclusive lock on a file for its lifetime.
class FileLock {
public:
    // The lock file is created when absent and stays in place. flock waits for any other publisher
    // and is retried when a signal interrupts it. On failure the descriptor is closed before
    // throwing, because a constructor that throws runs no destructor.
    explicit FileLock(const std::filesystem::path& file) {
        fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ < 0) {
            throw StoreError(Describe(file, std::strerror(errno)));
        }
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                int err = errno;
                ::close(fd_);
                throw StoreError(Describe(file, std::strerror(err)));
            }
        }
    }
    // Closing the descriptor releases the flock, so the lock lasts exactly as long as this object.
    ~FileLock() { ::close(fd_); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int fd_ = -1;
};

// Makes renames inside folder durable.
void SyncFolder(const std::filesystem::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The TV channels a new version adds, changes and removes against the current one.
ChannelChanges CompareChannels(const CatalogueSnapshot& current, const CatalogueSnapshot& next) {
    const SectionIndex& before = current.section(kTvChannels);
    const SectionIndex& after = next.section(kTvChannels);
    ChannelChanges c;
    c.against = current.version();
    // Only the first record of each ID is counted, so an ID repeated within a version counts once.
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (!before.IsFirstOfId(i)) {
            continue;
        }
        ++c.before;
        if (after.Find(before.Id(i), before.IdHash(i)) == SectionIndex::kNone) {
            ++c.removed;
        }
    }
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (!after.IsFirstOfId(i)) {
            continue;
        }
        // A distinct new ID missing before counts as added. One already present counts as changed
        // when SameRecordsOfId finds its records differ from the old ones.
        std::uint32_t old = before.Find(after.Id(i), after.IdHash(i));
        if (old == SectionIndex::kNone) {
            ++c.added;
        } else if (!before.SameRecordsOfId(old, after, static_cast<std::uint32_t>(i))) {
            ++c.changed;
        }
    }
    return c;
}

}  // namespace

// Reserves what fstat reports, then reads 64 KiB blocks until read returns 0, so the file is read
// to its actual end. Interrupted reads are retried, and a read error closes the file before
// throwing.
std::string ReadWholeFile(const std::filesystem::path& file) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        throw StoreError(Describe(file, std::strerror(errno)));
    }
    std::string bytes;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0) {
        bytes.reserve(static_cast<std::size_t>(st.st_size));
    }
    char buf[1 << 16];
    while (true) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            int err = errno;
            ::close(fd);
            throw StoreError(Describe(file, std::strerror(err)));
        }
        if (n == 0) {
            break;
        }
        bytes.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}

CatalogueStore::CatalogueStore(std::filesystem::path dir) : dir_(std::move(dir)) {}

bool CatalogueStore::Exists() const {
    std::error_code ec;
    return std::filesystem::is_directory(dir_ / "versions", ec) ||
           std::filesystem::exists(dir_ / "current", ec);
}

// Accepts 1 to 19 decimal digits with no leading zero, so "0", "007" and "+5" are refused and the
// text matches VersionText. Nineteen digits always fit in 64 bits, so v cannot overflow.
bool CatalogueStore::ParseVersion(std::string_view text, std::uint64_t& version) {
    if (text.empty() || text.size() > 19 || text[0] == '0') {
        return false;
    }
    std::uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        v = v * 10 + static_cast<std::uint64_t>(c - '0');
    }
    version = v;
    return true;
}

std::filesystem::path CatalogueStore::VersionFile(std::uint64_t version) const {
    return dir_ / "versions" / (VersionText(version) + ".xml");
}

// A missing file means version 0. Trailing newlines, carriage returns and spaces are trimmed, so
// "12\r\n" reads as 12; any other extra text throws.
std::uint64_t CatalogueStore::CurrentVersion() const {
    const std::filesystem::path file = dir_ / "current";
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        return 0;
    }
    std::string text;
    try {
        text = ReadFileBytes(file);
    } catch (const FileError& e) {
        throw StoreError(e.what());
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
        text.pop_back();
    }
    std::uint64_t v = 0;
    if (!ParseVersion(text, v)) {
        throw StoreError(Describe(file, "does not hold a version number"));
    }
    return v;
}

std::shared_ptr<const std::string> CatalogueStore::ReadVersion(std::uint64_t version) const {
    const std::filesystem::path file = VersionFile(version);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        return nullptr;
    }
    return std::make_shared<const std::string>(ReadWholeFile(file));
}

// Names that are not a version number plus ".xml" are ignored. Example: 3.xml, 10.xml and
// notes.txt give 10. A versions folder that cannot be listed leaves the loop empty and gives 0.
std::uint64_t CatalogueStore::HighestVersionFile() const {
    std::uint64_t highest = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir_ / "versions", ec)) {
        std::string name = entry.path().filename().string();
        std::uint64_t v = 0;
        if (name.size() > 4 && name.ends_with(".xml") &&
            ParseVersion(std::string_view(name).substr(0, name.size() - 4), v)) {
            highest = std::max(highest, v);
        }
    }
    return highest;
}

PublishResult CatalogueStore::Publish(std::string_view document, std::string_view source,
                                      const PublishOptions& options) {
    // Checked before the store is touched: a bad document changes nothing.
    CatalogueDocument doc = CatalogueDocument::Parse(document, source);

    if (!options.init && !Exists()) {
        throw StoreError(Describe(dir_,
                                  "is not a catalogue store (it has no versions folder); "
                                  "give --init to create a new store there"));
    }
    std::error_code ec;
    std::filesystem::create_directories(dir_ / "versions", ec);
    if (ec) {
        throw StoreError(Describe(dir_ / "versions", ec.message()));
    }
    FileLock lock(dir_ / ".publish.lock");

    // A version file left by a publish that stopped before updating `current` is never
    // reused: the counter moves past every file present.
    PublishResult result;
    const std::uint64_t current = CurrentVersion();
    // Example: with `current` holding 4 and a leftover 6.xml, the new version is 7. In an empty
    // store both are 0 and it is 1.
    result.version = std::max(current, HighestVersionFile()) + 1;
    const std::string text = VersionText(result.version);
    auto canonical = std::make_shared<const std::string>(doc.Canonical(text));

    // What the new version does to the channels, against the version clients now get.
    std::shared_ptr<const std::string> currentDocument =
        current == 0 ? nullptr : ReadVersion(current);
    if (currentDocument) {
        try {
            result.channels = CompareChannels(*CatalogueSnapshot::Build(current, currentDocument),
                                              *CatalogueSnapshot::Build(result.version, canonical));
        } catch (const FormatError&) {
            result.channels = ChannelChanges{};  // a damaged current version: nothing to keep
        }
    }
    const ChannelChanges& c = result.channels;
    // With a damaged current version or none at all, every count is 0 and nothing is refused.
    // Otherwise, with 10 channels before, removing 6 (12 > 10) is refused and removing 5 (10 > 10)
    // is not.
    if (!options.force && c.removed * 2 > c.before) {
        throw PublishRefused(
            "the new version removes " + std::to_string(c.removed) + " of the " +
            std::to_string(c.before) + " channels of version " + std::to_string(c.against) +
            " (adds " + std::to_string(c.added) + ", changes " + std::to_string(c.changed) +
            "), so every client would lose them on its next update; is it a partial list? "
            "Give --force to publish it anyway");
    }
    try {
        // The version folder is synced before `current` is replaced, so the new number never
        // becomes durable ahead of its file.
        WriteFileAtomic(VersionFile(result.version), *canonical);
        SyncFolder(dir_ / "versions");
        WriteFileAtomic(dir_ / "current", text + "\n");
        SyncFolder(dir_);
    } catch (const FileError& e) {
        throw StoreError(e.what());
    }
    for (std::size_t i = 0; i < result.records.size(); ++i) {
        result.records[i] = doc.RecordCount(i);
    }
    result.warnings = doc.warnings();
    return result;
}

}  // namespace pelnatro::service
