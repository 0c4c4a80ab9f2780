#include "core/catalogue/TextFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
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

std::string ReadFileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw FileError(file, std::strerror(errno ? errno : ENOENT));
    }
    // Reading a folder (or a failing device) throws from inside the stream buffer.
    try {
        // A regular file is read in one piece into a buffer of its size (a large catalogue
        // then never exists twice while a buffer grows); whatever else there is, and
        // anything a growing file gained meanwhile, is read to the end.
        std::string bytes;
        std::error_code ec;
        std::uintmax_t size = std::filesystem::file_size(file, ec);
        if (!ec && size > 0) {
            // One byte more: the document reader puts its terminator there without a copy.
            bytes.reserve(static_cast<std::size_t>(size) + 1);
            bytes.resize(static_cast<std::size_t>(size));
            in.read(bytes.data(), static_cast<std::streamsize>(size));
            bytes.resize(static_cast<std::size_t>(in.gcount()));
        }
        if (!in.eof()) {
            bytes.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        if (in.bad()) {
            throw FileError(file, "read error");
        }
        return bytes;
    } catch (const std::ios_base::failure& e) {
        throw FileError(file, e.code() == std::io_errc::stream ? "read error" : e.code().message());
    }
}

std::string LoadTextFile(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        throw FileError(file, std::strerror(errno));
    }
    // A mapped regular file is joined straight from the page cache: the text is written
    // once, and no copy of the raw bytes is made.
    {
        MappedFile mapped(fd);
        ::close(fd);
        if (mapped.mapped()) {
            return JoinLinesCrLf(mapped.bytes());
        }
    }
    return JoinLinesCrLf(ReadFileBytes(file));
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

AtomicFileWriter::AtomicFileWriter(const std::filesystem::path& file) : file_(file) {
    std::random_device rd;
    temp_ = file;
    temp_ += ".tmp-" + std::to_string(rd());
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        throw FileError(file, std::strerror(errno));
    }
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
