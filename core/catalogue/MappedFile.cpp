#include "core/catalogue/MappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/catalogue/FileLease.h"
#include "core/catalogue/HugePageMemory.h"
#include "core/catalogue/TextFile.h"

namespace pelnatro {

namespace {

std::size_t PageSize() {
    return static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

}  // namespace

MappedFile::MappedFile(const std::filesystem::path& file, std::size_t room) : room_(room) {
    file_.fd = OpenForReading(file);
    struct stat info {};
    if (::fstat(file_.fd, &info) != 0) {
        throw FileError(file, std::strerror(errno));
    }
    if (!S_ISREG(info.st_mode)) {
        throw FileError(file, S_ISDIR(info.st_mode) ? std::strerror(EISDIR) : "not a regular file");
    }
    if (info.st_size > 0) {
        // The lease is taken on its thread while the file is mapped here; the mapping is
        // read only once the lease holds and the file is found unchanged since it was
        // mapped (a cut in between would show in its times).
        lease_ = std::make_unique<FileLease>(file_.fd, [this] { LeaseBroken(); });
        if (lease_->tried()) {
            const FileIdentity before = IdentityOfOpen(file_.fd);
            Map(before, room);
            const bool held = lease_->held();
            std::lock_guard<std::mutex> lock(mutex_);
            if (held && mapped() && !leaseBroken_ && IdentityOfOpen(file_.fd) == before) {
                identity_ = before;
                verified_ = true;
                return;
            }
            Unmap();
        }
        lease_.reset();
    }
    identity_ = IdentityOfOpen(file_.fd);
    read_ = ReadOpenFile(file_.fd, file, room);
    bytes_ = read_;
    file_.Close();
}

MappedFile::~MappedFile() {
    lease_.reset();
}

void MappedFile::Map(const FileIdentity& identity, std::size_t room) {
    if (!identity.exists || identity.size == 0) {
        return;
    }
    const auto size = static_cast<std::size_t>(identity.size);
    const std::size_t page = PageSize();
    // The file, then room, in whole pages: reserved as private anonymous memory and the file
    // mapped over its start, so the bytes after the file's end can be written even when the
    // file ends on a page boundary. The file starts on a huge-page boundary, which makes
    // the first reading of the mapping quicker.
    const std::size_t length = (size + room + page - 1) / page * page;
    char* const start = MapHugePageAligned(length);
    if (start == nullptr) {
        return;
    }
    void* data =
        ::mmap(start, size, PROT_READ, MAP_PRIVATE | MAP_FIXED | MAP_POPULATE, file_.fd, 0);
    if (data == MAP_FAILED) {
        ::munmap(start, length);
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    area_.data = static_cast<char*>(data);
    area_.size = length;
    bytes_ = {area_.data, size};
}

void MappedFile::Unmap() {
    if (area_.data != nullptr) {
        ::munmap(area_.data, area_.size);
        area_.data = nullptr;
        area_.size = 0;
    }
    bytes_ = {};
}

std::string_view MappedFile::Extend(std::string_view tail) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (extended_ != 0 || tail.size() > room_) {
        return {};
    }
    if (!mapped()) {
        // Room was reserved: the bytes stay where they are.
        read_.append(tail);
        extended_ = tail.size();
        return read_;
    }
    // The bytes past the file's end are private zeros, made writable for its last page
    // alone (a writable mapping of the whole file would be copied page by page as it is
    // read in).
    const std::size_t size = bytes_.size();
    char* last = area_.data + size / PageSize() * PageSize();
    if (!private_ && ::mprotect(last, static_cast<std::size_t>(area_.data + area_.size - last),
                                PROT_READ | PROT_WRITE) != 0) {
        return {};
    }
    if (private_ && ::mprotect(area_.data, area_.size, PROT_READ | PROT_WRITE) != 0) {
        return {};
    }
    std::memcpy(area_.data + size, tail.data(), tail.size());
    extended_ = tail.size();
    return {area_.data, size + extended_};
}

bool MappedFile::CopyOverLocked() {
    if (!mapped() || private_) {
        return true;
    }
    // The copy is made aside and then moved over the mapping in one step: a reader meets
    // either the file's pages or the copy's, with the same bytes.
    char* const copy = MapHugePageAligned(area_.size);
    if (copy == nullptr) {
        return false;
    }
    // The whole range, so that it stays one mapping: older kernels move only one at a time.
    ::madvise(copy, area_.size, MADV_HUGEPAGE);
    std::memcpy(copy, area_.data, bytes_.size() + extended_);
    void* moved = ::mremap(copy, area_.size, area_.size, MREMAP_MAYMOVE | MREMAP_FIXED, area_.data);
    if (moved == MAP_FAILED) {
        ::munmap(copy, area_.size);
        return false;
    }
    ::mprotect(area_.data, area_.size, PROT_READ);
    private_ = true;
    return true;
}

bool MappedFile::MakePrivate() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!CopyOverLocked()) {
            return false;
        }
    }
    // Nothing reads the file any more: its lease and descriptor go.
    if (lease_) {
        lease_->Release();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    file_.Close();
    return true;
}

void MappedFile::LeaseBroken() {
    std::lock_guard<std::mutex> lock(mutex_);
    leaseBroken_ = true;
    // A mapping not yet found whole is not read: it is dropped for a reading of the file.
    // Without the memory for a copy nothing more can be done: the writer waits out the
    // lease-break time.
    if (verified_) {
        CopyOverLocked();
    }
}

MappedFile::Descriptor::~Descriptor() {
    Close();
}

void MappedFile::Descriptor::Close() {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

MappedFile::Area::~Area() {
    if (data != nullptr) {
        ::munmap(data, size);
    }
}

}  // namespace pelnatro
