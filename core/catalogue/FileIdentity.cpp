/*
 * Fills a FileIdentity from stat or fstat, then compares it field by field, turns it into a
 * space-separated cache key and tells when its times are old enough for derived work to be kept
 * under it.
 */
#include "core/catalogue/FileIdentity.h"

#include <sys/stat.h>

#include <algorithm>

namespace pelnatro {

namespace {

unsigned long long Nanoseconds(const timespec& time) {
    // Seconds and nanoseconds folded into one count: tv_sec 3 with tv_nsec 5 gives 3000000005.
    return static_cast<unsigned long long>(time.tv_sec) * 1000000000ULL +
           static_cast<unsigned long long>(time.tv_nsec);
}

FileIdentity FromStat(const struct stat& info) {
    FileIdentity identity;
    identity.exists = true;
    identity.device = info.st_dev;
    identity.inode = info.st_ino;
    identity.size = static_cast<unsigned long long>(info.st_size);
    identity.modified = Nanoseconds(info.st_mtim);
    identity.changed = Nanoseconds(info.st_ctim);
    return identity;
}

}  // namespace

std::string FileIdentity::Key() const {
    if (!exists) {
        return {};
    }
    return std::to_string(device) + ' ' + std::to_string(inode) + ' ' + std::to_string(size) + ' ' +
           std::to_string(modified) + ' ' + std::to_string(changed);
}

std::chrono::system_clock::time_point FileIdentity::SettledAt() const {
    // File times are taken from the realtime clock, as the system clock is.
    const std::chrono::nanoseconds latest(std::max(modified, changed));
    // The later of the two times plus 2 s: modified at 100 s and changed at 101.5 s give 103.5 s.
    return std::chrono::system_clock::time_point(
               std::chrono::duration_cast<std::chrono::system_clock::duration>(latest)) +
           std::chrono::seconds(2);
}

bool FileIdentity::Settled() const {
    return exists && std::chrono::system_clock::now() >= SettledAt();
}

FileIdentity IdentityOf(const std::filesystem::path& file) {
    struct stat info {};
    // A failed stat gives the default identity: exists false and every number 0.
    return ::stat(file.c_str(), &info) == 0 ? FromStat(info) : FileIdentity();
}

FileIdentity IdentityOfOpen(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 ? FromStat(info) : FileIdentity();
}

}  // namespace pelnatro
