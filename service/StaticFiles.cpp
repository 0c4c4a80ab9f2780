/*
 * Serves the regular files under one folder. Answer turns a decoded request path into a file
 * through PathInsideFolder, opens it and parses the Range header with ByteRange. It then returns
 * an HttpReply whose body is a FileStream, which reads the chosen span with pread in pieces of at
 * most 256 KiB while the reply is sent. Once the FileStream is made it owns the open descriptor
 * and closes it when destroyed; every earlier exit closes the descriptor itself. ContentType picks
 * the reply's type from the extension table.
 */
#include "service/StaticFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <utility>

namespace pelnatro::service {

namespace {

// Upper bound on one pread, so buffer_ never holds more than this many bytes at a time.
constexpr std::size_t kReadBytes = 256 * 1024;

// A part of an open file, read step by step.
class FileStream : public ReplyStream {
public:
    // The stream takes over fd, which the destructor closes; from is the first byte offset and
    // length the number of bytes still to deliver.
    FileStream(int fd, std::uint64_t from, std::uint64_t length)
        : fd_(fd), at_(from), left_(length) {}
    ~FileStream() override { ::close(fd_); }
    // A copy would close the same descriptor a second time.
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    // The returned view points into buffer_ and stays valid only until the next call, which
    // resizes and overwrites it; an empty piece ends the stream.
    Piece Next() override {
        if (left_ == 0) {
            return {};
        }
        buffer_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(left_, kReadBytes)));
        // pread at an explicit offset, so the descriptor's own file position is never used or
        // moved.
        const ssize_t n = ::pread(fd_, buffer_.data(), buffer_.size(), static_cast<off_t>(at_));
        if (n <= 0) {
            left_ = 0;  // the file shrank or failed: the connection ends short
            return {};
        }
        at_ += static_cast<std::uint64_t>(n);
        left_ -= static_cast<std::uint64_t>(n);
        return {std::string_view(buffer_.data(), static_cast<std::size_t>(n)), {}};
    }

private:
    const int fd_;
    std::uint64_t at_;
    std::uint64_t left_;
    std::string buffer_;
};

// The whole text must be decimal digits: "", "12a", " 5", "+5" or a value beyond uint64 all give
// none.
std::optional<std::uint64_t> Number(std::string_view text) {
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// A Range header's one range over size bytes as [first, last]: none for a header that asks
// for no single range (served whole); first > last for a range the file cannot satisfy.
std::optional<std::pair<std::uint64_t, std::uint64_t>> ByteRange(std::string_view header,
                                                                 std::uint64_t size) {
    // A header without the "bytes=" unit, or with several ranges (a comma), is not honoured, and
    // the whole file is sent instead.
    constexpr std::string_view kUnit = "bytes=";
    if (!header.starts_with(kUnit) || header.find(',') != std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view spec = header.substr(kUnit.size());
    const std::size_t dash = spec.find('-');
    if (dash == std::string_view::npos) {
        return std::nullopt;
    }
    const auto first = Number(spec.substr(0, dash));
    const auto last = Number(spec.substr(dash + 1));
    // Suffix form "-N" asks for the last N bytes: with size 1000, "bytes=-300" gives [700, 999]
    // and "bytes=-5000" is clamped to [0, 999]; "-0", a bare "-" or an empty file cannot be
    // satisfied.
    if (!first) {
        if (!last || *last == 0 || size == 0) {
            return std::make_pair(std::uint64_t{1}, std::uint64_t{0});
        }
        return std::make_pair(size - std::min(*last, size), size - 1);
    }
    // Text after the dash that is not a number, as in "bytes=5-x", makes the header ignored rather
    // than unsatisfiable.
    if (dash + 1 < spec.size() && !last) {
        return std::nullopt;
    }
    // A start at or past the end, or an end before the start, cannot be satisfied; an end past the
    // file is clamped, so with size 1000 both "bytes=500-5000" and "bytes=500-" give [500, 999].
    if (*first >= size || (last && *last < *first)) {
        return std::make_pair(std::uint64_t{1}, std::uint64_t{0});
    }
    return std::make_pair(*first, last ? std::min(*last, size - 1) : size - 1);
}

}  // namespace

// Takes the text after the last dot, lowercases it and looks it up in the table, so "Clip.MP4"
// gives video/mp4; no dot or an unknown extension gives application/octet-stream.
std::string StaticFiles::ContentType(std::string_view fileName) {
    static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
        {"html", "text/html; charset=utf-8"},
        {"htm", "text/html; charset=utf-8"},
        {"txt", "text/plain; charset=utf-8"},
        {"css", "text/css"},
        {"js", "text/javascript"},
        {"json", "application/json"},
        {"xml", "text/xml; charset=utf-8"},
        {"m3u8", "application/vnd.apple.mpegurl"},
        {"m3u", "audio/x-mpegurl"},
        {"ts", "video/mp2t"},
        {"mp4", "video/mp4"},
        {"m4v", "video/mp4"},
        {"mkv", "video/x-matroska"},
        {"webm", "video/webm"},
        {"mp3", "audio/mpeg"},
        {"aac", "audio/aac"},
        {"m4a", "audio/mp4"},
        {"ogg", "audio/ogg"},
        {"oga", "audio/ogg"},
        {"opus", "audio/ogg"},
        {"flac", "audio/flac"},
        {"wav", "audio/wav"},
        {"png", "image/png"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"gif", "image/gif"},
        {"svg", "image/svg+xml"},
        {"ico", "image/x-icon"},
    };
    const std::size_t dot = fileName.rfind('.');
    if (dot != std::string_view::npos) {
        std::string ext(fileName.substr(dot + 1));
        std::transform(ext.begin(), ext.end(), ext.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        for (const auto& [name, type] : kTypes) {
            if (ext == name) {
                return std::string(type);
            }
        }
    }
    return "application/octet-stream";
}

// relative_path drops any root, so "/a/b" becomes "a/b"; a ".." component anywhere in the path
// rejects it, while "." components pass.
std::optional<std::filesystem::path> PathInsideFolder(std::string_view path) {
    if (path.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    std::filesystem::path rel = std::filesystem::path(path).relative_path();
    for (const auto& part : rel) {
        if (part == "..") {
            return std::nullopt;
        }
    }
    return rel;
}

std::optional<HttpReply> StaticFiles::Answer(const std::string& path,
                                             std::string_view range) const {
    const std::optional<std::filesystem::path> rel = PathInsideFolder(path);
    if (!rel) {
        return std::nullopt;
    }
    // A folder stands for its index.html; ec absorbs stat errors, so a missing path simply fails
    // at open below.
    std::filesystem::path file = dir_ / *rel;
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) {
        file /= "index.html";
    }
    // O_CLOEXEC keeps the descriptor out of any child process.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    // Type and size come from the open descriptor, so they describe the very file that is read
    // later; anything but a regular file is answered as absent.
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    const auto size = static_cast<std::uint64_t>(info.st_size);
    HttpReply reply;
    // Sent on full and 206 replies alike.
    reply.headers.emplace_back("Accept-Ranges", "bytes");
    std::uint64_t first = 0;
    std::uint64_t length = size;
    // Without a honoured Range header, first stays 0 and length the whole size, with the status
    // HttpReply starts with.
    if (const auto asked = ByteRange(range, size)) {
        if (asked->first > asked->second) {
            ::close(fd);
            // No FileStream takes the descriptor on this path, so it is closed here; assigning the
            // TextReply also discards the Accept-Ranges header added above.
            reply = TextReply(416, "416 Range Not Satisfiable\n", "text/plain; charset=utf-8");
            reply.headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
            return reply;
        }
        first = asked->first;
        // The bounds are inclusive: [700, 999] over 1000 bytes is 300 bytes, sent as "bytes
        // 700-999/1000".
        length = asked->second - asked->first + 1;
        reply.status = 206;
        reply.headers.emplace_back("Content-Range", "bytes " + std::to_string(first) + "-" +
                                                        std::to_string(asked->second) + "/" +
                                                        std::to_string(size));
    }
    reply.contentType = ContentType(file.filename().string());
    // From here the FileStream owns fd; streamLength gives the sender the body length before any
    // byte is read.
    reply.stream = std::make_shared<FileStream>(fd, first, length);
    reply.streamLength = length;
    return reply;
}

}  // namespace pelnatro::service
