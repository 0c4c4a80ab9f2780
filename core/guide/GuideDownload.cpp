#include "core/guide/GuideDownload.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include <unistd.h>

#include "core/catalogue/TextFile.h"
#include "core/guide/GuideCompleteness.h"
#include "core/guide/XmltvReader.h"
#include "core/net/HttpRequest.h"

namespace pelnatro {

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) !=
            std::tolower(static_cast<unsigned char>(prefix[i]))) {
            return false;
        }
    }
    return true;
}

std::string_view TrimmedLine(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) {
        text.remove_suffix(1);
    }
    return text;
}

// The body as it arrives: into a temporary file beside the kept guide, and through the
// check that it is whole.
struct Received {
    std::string what;
    std::uint64_t limit = 0;
    std::filesystem::path file;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> out{nullptr, &std::fclose};
    GuideCompleteness completeness;
    std::uint64_t bytes = 0;

    void Write(std::string_view piece) {
        if (!out) {
            out.reset(std::fopen(file.c_str(), "wb"));
            if (!out) {
                throw FileError(file, std::strerror(errno));
            }
        }
        if (std::fwrite(piece.data(), 1, piece.size(), out.get()) != piece.size()) {
            throw FileError(file, std::strerror(errno));
        }
        bytes += piece.size();
        completeness.Feed(piece);
        // A compressed guide too: one that would pass the limit once read is refused now,
        // not kept and refused again at every read.
        if (completeness.Uncompressed() > limit) {
            throw GuideError(what + " is larger than " + SizeLimitText(limit) +
                             " uncompressed and is refused");
        }
    }
};

}  // namespace

GuideValidators ReadGuideValidators(const std::filesystem::path& file) {
    GuideValidators v;
    std::string text;
    try {
        text = ReadFileBytes(file);
    } catch (const FileError&) {
        return v;
    }
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string_view line = std::string_view(text).substr(at, end - at);
        if (StartsWithNoCase(line, "etag:")) {
            v.etag = std::string(TrimmedLine(line.substr(5)));
        } else if (StartsWithNoCase(line, "last-modified:")) {
            v.lastModified = std::string(TrimmedLine(line.substr(14)));
        }
        at = end + 1;
    }
    return v;
}

void WriteGuideValidators(const std::filesystem::path& file, const GuideValidators& validators) {
    WriteFileAtomic(
        file, "ETag: " + validators.etag + "\nLast-Modified: " + validators.lastModified + "\n");
}

std::string GuideLinkBesideEndpoint(std::string_view endpoint) {
    std::string_view link = endpoint.substr(0, endpoint.find_first_of("?#"));
    const std::size_t scheme = link.find("://");
    const std::size_t pathStart = scheme == std::string_view::npos ? 0 : link.find('/', scheme + 3);
    if (pathStart == std::string_view::npos) {
        return std::string(link) + "/guide.xml.gz";
    }
    return std::string(link.substr(0, link.rfind('/') + 1)) + "guide.xml.gz";
}

GuideDownload::GuideDownload(std::string link, std::filesystem::path file,
                             std::filesystem::path validatorsFile)
    : link_(std::move(link)), file_(std::move(file)), validatorsFile_(std::move(validatorsFile)) {}

GuideFetchResult GuideDownload::Run() {
    const std::string what = "the guide at " + link_;
    const bool kept = std::filesystem::exists(file_);
    const GuideValidators old = kept ? ReadGuideValidators(validatorsFile_) : GuideValidators{};
    HttpRequest request(link_);
    HttpLimits limits;
    limits.connectTimeout = connectTimeout_;
    limits.stallTimeout = stallTimeout_;
    limits.totalTimeout = totalTimeout_;
    // What is received is counted as it comes; a compressed guide is measured once read.
    limits.maxBytes = sizeLimit_;
    request.SetLimits(limits);
    request.SetValidators(old.etag, old.lastModified);

    // The answer goes to a file beside the kept guide and takes its place only once whole
    // and checked.
    Received received;
    received.what = what;
    received.limit = sizeLimit_;
    received.file = file_;
    received.file += ".part";
    struct PartRemover {
        const std::filesystem::path& part;
        ~PartRemover() {
            std::error_code ec;
            std::filesystem::remove(part, ec);
        }
    } remover{received.file};

    HttpResponse answer;
    try {
        answer = request.Perform([&received](std::string_view piece) { received.Write(piece); });
    } catch (const FileError& e) {
        throw GuideError("cannot keep " + what + ": " + e.what());
    } catch (const ContentCodingError& e) {
        throw GuideError("cannot fetch " + what + ": " + e.what());
    } catch (const HttpError& e) {
        if (e.Kind() == HttpFailure::TooLarge) {
            throw GuideError(what + " is larger than " + SizeLimitText(sizeLimit_) +
                             " and is refused");
        }
        throw GuideError("cannot fetch " + what + ": " + e.what());
    }
    if (answer.status == 304 && kept) {
        return GuideFetchResult::NotModified;
    }
    if (answer.status < 200 || answer.status > 299) {
        throw GuideError(what + " answered HTTP " + std::to_string(answer.status));
    }
    if (!received.out || received.bytes == 0) {
        throw GuideError(what + " sent an empty guide");
    }
    if (std::fflush(received.out.get()) != 0 || fsync(fileno(received.out.get())) != 0) {
        throw GuideError("cannot keep " + what + ": " + received.file.string() + ": " +
                         std::strerror(errno));
    }
    received.out.reset();
    {
        // A page that is not a guide (a portal's login page, an error text) never replaces
        // the kept guide.
        GuideInput input = GuideInput::FromFile(received.file);
        if (!StartsAsXmltv(input)) {
            throw GuideError(what + " is not an XMLTV guide");
        }
    }
    // Nor does a guide that stops short: a server that closes the connection early without
    // having declared a length leaves no other trace.
    if (std::string cut = received.completeness.CutOffReason(); !cut.empty()) {
        throw GuideError("cannot fetch " + what + ": the download was cut off after " +
                         std::to_string(answer.received) + " bytes (" + cut + ")");
    }
    std::error_code ec;
    std::filesystem::rename(received.file, file_, ec);
    if (ec) {
        throw GuideError("cannot keep " + what + ": " + file_.string() + ": " + ec.message());
    }
    try {
        WriteGuideValidators(validatorsFile_, {answer.etag, answer.lastModified});
    } catch (const FileError&) {
        // Without its validators the guide is asked for whole next time.
    }
    return GuideFetchResult::Fetched;
}

}  // namespace pelnatro
