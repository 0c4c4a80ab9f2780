#pragma once
// A whole file's bytes for one pass over them, without copying a large file into memory.

#include <filesystem>
#include <string>
#include <string_view>

#include "core/catalogue/FileIdentity.h"

namespace pelnatro {

// A file's bytes: a regular file is mapped read-only, anything else (or a file that
// cannot be mapped) is read into memory.
class MappedFile {
public:
    // Opens and maps (or reads) file. Throws FileError when it cannot be opened or read.
    explicit MappedFile(const std::filesystem::path& file);
    // Maps the regular file open on fd (which stays the caller's); bytes() is empty when
    // it is not a regular file or cannot be mapped.
    explicit MappedFile(int fd);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // Whether the bytes are the mapped file (and not a copy read into memory).
    bool mapped() const { return data_ != nullptr; }
    // The file's bytes; valid while this object lives.
    std::string_view bytes() const { return mapped() ? std::string_view(data_, size_) : read_; }
    // The identity of the file the bytes were taken from, as it was when opened.
    const FileIdentity& identity() const { return identity_; }

private:
    void Map(int fd);

    const char* data_ = nullptr;
    std::size_t size_ = 0;
    std::string read_;
    FileIdentity identity_;
};

}  // namespace pelnatro
