#pragma once
// Which file a path names and in what state: a file replaced, written or touched is
// another one. Work derived from a file is kept under its identity and reused only while
// the file keeps it.

#include <chrono>
#include <filesystem>
#include <string>

namespace pelnatro {

struct FileIdentity {
    bool exists = false;
    unsigned long long device = 0, inode = 0, size = 0;
    // Modification and status-change times in nanoseconds; the second cannot be set back.
    unsigned long long modified = 0, changed = 0;

    bool operator==(const FileIdentity&) const = default;
    // One line naming every field ("" when the file does not exist): a cache key.
    std::string Key() const;
    // Whether work derived from the file may be kept under this identity: it was written
    // far enough in the past (2 s, the coarsest file times) that a later write cannot leave
    // its times as they are. The status-change time counts too: unlike the modification
    // time, no program can set it back.
    bool Settled() const;
    // When Settled becomes true.
    std::chrono::system_clock::time_point SettledAt() const;
};

// The identity of the file at path (exists false when it cannot be stat'ed).
FileIdentity IdentityOf(const std::filesystem::path& file);
// The identity of the file open on fd.
FileIdentity IdentityOfOpen(int fd);

}  // namespace pelnatro
