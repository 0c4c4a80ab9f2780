#pragma once
// A whole file's bytes, without copying a large file into memory: the file is mapped, and the
// mapping is kept whole whatever happens to the file meanwhile.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "core/catalogue/FileIdentity.h"

namespace pelnatro {

class FileLease;

// A regular file's bytes, mapped read-only under a read lease (FileLease): before the file
// can be opened for writing or cut short, by this process or another, the mapping is made
// private (MakePrivate), so that reading it never meets a page the file no longer has.
// Where no lease can be had, the file is read into memory instead.
class MappedFile {
public:
    // Opens file and maps (or reads) it, with room bytes after its end for Extend. Throws
    // FileError when it cannot be opened or read, also when it is not a regular file (a
    // FIFO is refused at once, not waited on).
    explicit MappedFile(const std::filesystem::path& file, std::size_t room = 0);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // Whether the bytes are the file's mapping (and not a copy read into memory).
    bool mapped() const { return area_.data != nullptr; }
    // The file's bytes; valid while this object lives.
    std::string_view bytes() const { return bytes_; }
    // The identity of the file the bytes were taken from, as it was when they were taken.
    const FileIdentity& identity() const { return identity_; }

    // Writes tail (at most room bytes) right after the bytes, once, and returns the bytes
    // with it (valid while this object lives; bytes() stays as it is). Empty when the
    // mapping cannot be written.
    std::string_view Extend(std::string_view tail);

    // Puts a copy of the mapping in its place, at the same addresses, and lets go of the
    // file: bytes() keeps its view, and other threads may read it meanwhile. False (the
    // mapping and its lease stay) when the memory cannot be had; true for bytes read into
    // memory.
    bool MakePrivate();

private:
    // Maps the open file, of identity, with room after it; not mapped when it cannot be.
    void Map(const FileIdentity& identity, std::size_t room);
    // Drops the mapping (the lock held).
    void Unmap();
    // Copies the mapping over itself (the lock held); false when the memory cannot be had.
    bool CopyOverLocked();
    // Run when the lease is broken: the mapping becomes private before the file changes.
    void LeaseBroken();

    struct Descriptor {
        int fd = -1;
        Descriptor() = default;
        Descriptor(const Descriptor&) = delete;
        Descriptor& operator=(const Descriptor&) = delete;
        ~Descriptor();
        void Close();
    };
    // The mapped area (the file, then private zeros up to whole pages and the room).
    struct Area {
        char* data = nullptr;
        std::size_t size = 0;
        Area() = default;
        Area(const Area&) = delete;
        Area& operator=(const Area&) = delete;
        ~Area();
    };

    std::mutex mutex_;  // the mapping's state, against the lease's thread
    Descriptor file_;
    Area area_;
    std::string_view bytes_;
    std::size_t extended_ = 0;  // bytes written after the file's by Extend
    std::size_t room_ = 0;
    std::string read_;  // the bytes of a file that is not mapped
    FileIdentity identity_;
    bool private_ = false;
    bool leaseBroken_ = false;
    bool verified_ = false;  // the mapping was found whole under the lease
    // Declared last: let go first, before the mapping goes.
    std::unique_ptr<FileLease> lease_;
};

}  // namespace pelnatro
