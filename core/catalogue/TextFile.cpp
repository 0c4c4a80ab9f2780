#include "core/catalogue/TextFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <random>

#include "core/catalogue/HugePageMemory.h"
#include "core/catalogue/MappedFile.h"

namespace pelnatro {

FileError::FileError(const std::filesystem::path& file, const std::string& cause)
    : std::runtime_error("\"" + file.string() + "\": " + cause), file_(file) {}

std::string JoinLinesCrLf(std::string_view text) {
    std::string out;
    // One line break in 32 bytes may grow by a byte; more only costs a reallocation.
    out.reserve(text.size() + text.size() / 32 + 2);
    AdviseHugePages(out.data(), out.capacity());
    const char* p = text.data();
    const char* const end = p + text.size();
    // The next CR and the next LF are each looked up again only once the cursor has passed
    // them, so the text is searched once for each.
    auto next = [end](const char* from, char c) {
        const void* hit = std::memchr(from, c, static_cast<std::size_t>(end - from));
        return hit ? static_cast<const char*>(hit) : end;
    };
    const char* cr = next(p, '\r');
    const char* lf = next(p, '\n');
    while (p < end) {
        if (cr < p) {
            cr = next(p, '\r');
        }
        if (lf < p) {
            lf = next(p, '\n');
        }
        const char* brk = std::min(cr, lf);
        out.append(p, brk);
        out.append("\r\n");
        if (brk == end) {
            break;
        }
        p = brk + 1;
        if (*brk == '\r' && p < end && *p == '\n') {
            ++p;
        }
    }
    return out;
}

int OpenForReading(const std::filesystem::path& file) {
    // Without O_NONBLOCK, opening a FIFO waits for a writer, for ever when none comes.
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0 && errno == EWOULDBLOCK) {
        // Another holds a write lease on the file: wait for it, as any reader would.
        fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    }
    if (fd < 0) {
        throw FileError(file, std::strerror(errno));
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) {
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    return fd;
}

std::string ReadOpenFile(int fd, const std::filesystem::path& file, std::size_t room) {
    auto readSome = [fd, &file](char* to, std::size_t size) {
        for (;;) {
            const ssize_t n = ::read(fd, to, size);
            if (n >= 0) {
                return static_cast<std::size_t>(n);
            }
            if (errno != EINTR) {
                throw FileError(file, std::strerror(errno));
            }
        }
    };
    // A regular file is read in one piece into a buffer of its size (a large catalogue then
    // never exists twice while a buffer grows); whatever else there is, and anything a
    // growing file gained meanwhile, is read to the end.
    std::string bytes;
    struct stat info {};
    std::size_t expected = 0;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        expected = static_cast<std::size_t>(info.st_size);
    }
    bytes.reserve(expected + room);
    bytes.resize(expected);
    std::size_t got = 0;
    while (got < expected) {
        const std::size_t n = readSome(bytes.data() + got, expected - got);
        if (n == 0) {
            break;
        }
        got += n;
    }
    bytes.resize(got);
    if (got == expected) {
        char piece[16 * 1024];
        while (const std::size_t n = readSome(piece, sizeof piece)) {
            bytes.append(piece, n);
        }
    }
    bytes.reserve(bytes.size() + room);
    return bytes;
}

std::string ReadFileBytes(const std::filesystem::path& file) {
    const int fd = OpenForReading(file);
    try {
        // One byte more: the document reader puts its terminator there without a copy.
        std::string bytes = ReadOpenFile(fd, file, 1);
        ::close(fd);
        return bytes;
    } catch (...) {
        ::close(fd);
        throw;
    }
}

std::string LoadTextFile(const std::filesystem::path& file) {
    // A mapped regular file is joined straight from the page cache: the text is written
    // once, and no copy of the raw bytes is made.
    const MappedFile mapped(file);
    return JoinLinesCrLf(mapped.bytes());
}

namespace {

void WriteAll(int fd, std::string_view bytes, const std::filesystem::path& file) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw FileError(file, std::strerror(errno));
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

}  // namespace

void WriteFileAtomic(const std::filesystem::path& file, std::string_view bytes) {
    AtomicFileWriter out(file);
    out.Write(bytes);
    out.Commit();
}

namespace {

constexpr std::size_t kWriteBuffer = 256 * 1024;

}  // namespace

namespace {

// What a temporary file's name adds to its file's.
constexpr std::string_view kTemporaryMark = ".tmp-";

// A temporary file unlocked and unwritten this long has no writer: a writer locks its file
// as soon as it has made it.
constexpr long long kStaleAfterSeconds = 60;

// Whether name is that of a temporary file of the file named file: the name, the mark,
// then digits and dashes.
bool IsTemporaryOf(std::string_view name, std::string_view file) {
    if (name.size() <= file.size() + kTemporaryMark.size() || !name.starts_with(file) ||
        name.substr(file.size(), kTemporaryMark.size()) != kTemporaryMark) {
        return false;
    }
    return name.substr(file.size() + kTemporaryMark.size()).find_first_not_of("0123456789-") ==
           std::string_view::npos;
}

// Whether a file with this status was last written long enough ago to count as left.
bool LongUnwritten(const struct stat& info) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec - info.st_mtim.tv_sec >= kStaleAfterSeconds;
}

}  // namespace

void RemoveStaleTemporaries(const std::filesystem::path& file) {
    const std::string name = file.filename().string();
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return;
    }
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        if (!IsTemporaryOf(entry->d_name, name)) {
            continue;
        }
        const int fd = ::openat(dirFd, entry->d_name,
                                O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        // A live writer holds its file locked; the lock of a dead one went with it. Held
        // here, the lock keeps the file from being taken while it is removed.
        struct stat info {};
        struct stat named {};
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && LongUnwritten(info) &&
            ::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_dev == info.st_dev && named.st_ino == info.st_ino) {
            ::unlinkat(dirFd, entry->d_name, 0);
        }
        ::close(fd);
    }
    ::closedir(dir);
}

AtomicFileWriter::AtomicFileWriter(const std::filesystem::path& file) : file_(file) {
    RemoveStaleTemporaries(file);
    std::random_device rd;
    temp_ = file;
    temp_ += std::string(kTemporaryMark) + std::to_string(::getpid()) + '-' + std::to_string(rd());
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        throw FileError(file, std::strerror(errno));
    }
    // Locked while it is written: a file left unlocked is a dead writer's (where the file
    // system has no locks, the file is simply never taken for one).
    ::flock(fd_, LOCK_EX);
}

AtomicFileWriter::~AtomicFileWriter() {
    if (fd_ >= 0) {
        ::close(fd_);
        ::unlink(temp_.c_str());
    }
}

void AtomicFileWriter::Write(std::string_view bytes) {
    if (buffer_.size() + bytes.size() <= kWriteBuffer) {
        buffer_.append(bytes);
        return;
    }
    Flush();
    if (bytes.size() >= kWriteBuffer) {
        WriteAll(fd_, bytes, file_);
    } else {
        buffer_.append(bytes);
    }
}

void AtomicFileWriter::Flush() {
    WriteAll(fd_, buffer_, file_);
    buffer_.clear();
}

void AtomicFileWriter::Commit() {
    Flush();
    // The replacement keeps the replaced file's permissions (a read-only catalogue stays
    // read-only); a new file gets 0644 less the umask.
    struct stat replaced {};
    if (::stat(file_.c_str(), &replaced) == 0 && ::fchmod(fd_, replaced.st_mode & 07777) != 0) {
        throw FileError(file_, std::strerror(errno));
    }
    if (::fsync(fd_) != 0) {
        throw FileError(file_, std::strerror(errno));
    }
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(temp_.c_str());
        throw FileError(file_, std::strerror(err));
    }
    if (::rename(temp_.c_str(), file_.c_str()) != 0) {
        int err = errno;
        ::unlink(temp_.c_str());
        throw FileError(file_, std::strerror(err));
    }
}

}  // namespace pelnatro
