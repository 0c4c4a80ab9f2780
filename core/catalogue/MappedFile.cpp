#include "core/catalogue/MappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/catalogue/TextFile.h"

namespace pelnatro {

MappedFile::MappedFile(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        throw FileError(file, std::strerror(errno));
    }
    Map(fd);
    ::close(fd);
    if (!mapped()) {
        read_ = ReadFileBytes(file);
    }
}

MappedFile::MappedFile(int fd) {
    Map(fd);
}

MappedFile::~MappedFile() {
    if (data_ != nullptr) {
        ::munmap(const_cast<char*>(data_), size_);
    }
}

void MappedFile::Map(int fd) {
    identity_ = IdentityOfOpen(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) {
        return;
    }
    const auto size = static_cast<std::size_t>(info.st_size);
    void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (data == MAP_FAILED) {
        return;
    }
    data_ = static_cast<const char*>(data);
    size_ = size;
}

}  // namespace pelnatro
