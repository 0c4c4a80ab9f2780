#include "core/guide/GuideDownload.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include <unistd.h>

#include "core/catalogue/CurlLibrary.h"
#include "core/catalogue/TextFile.h"
#include "core/guide/XmltvReader.h"

namespace pelnatro {

namespace {

struct CurlDeleter {
    void operator()(CURL* curl) const { CurlLibrary::Get().easy_cleanup(curl); }
};
struct HeaderListDeleter {
    void operator()(curl_slist* list) const { CurlLibrary::Get().slist_free_all(list); }
};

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

// The answer as it arrives: its status line's validators, the body into a temporary file.
struct Transfer {
    std::filesystem::path file;
    std::uint64_t limit = 0;
    std::uint64_t received = 0;
    bool tooLarge = false;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> out{nullptr, &std::fclose};
    GuideValidators validators;
    std::string writeError;

    static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        std::string_view line(data, size * count);
        if (StartsWithNoCase(line, "HTTP/")) {
            // A new answer (after a redirect): its own headers count.
            t->validators = {};
        } else if (StartsWithNoCase(line, "etag:")) {
            t->validators.etag = std::string(TrimmedLine(line.substr(5)));
        } else if (StartsWithNoCase(line, "last-modified:")) {
            t->validators.lastModified = std::string(TrimmedLine(line.substr(14)));
        }
        return size * count;
    }

    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const std::size_t n = size * count;
        t->received += n;
        if (t->received > t->limit) {
            t->tooLarge = true;
            return 0;
        }
        if (!t->out) {
            t->out.reset(std::fopen(t->file.c_str(), "wb"));
            if (!t->out) {
                t->writeError = t->file.string() + ": " + std::strerror(errno);
                return 0;
            }
        }
        if (std::fwrite(data, 1, n, t->out.get()) != n) {
            t->writeError = t->file.string() + ": " + std::strerror(errno);
            return 0;
        }
        return n;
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
    const CurlLibrary& lib = CurlLibrary::Get();
    std::unique_ptr<CURL, CurlDeleter> curl(lib.easy_init());
    if (!curl) {
        throw GuideError("cannot fetch " + what + ": libcurl could not be initialised");
    }
    CURL* h = curl.get();
    const bool kept = std::filesystem::exists(file_);
    const GuideValidators old = kept ? ReadGuideValidators(validatorsFile_) : GuideValidators{};
    curl_slist* list = nullptr;
    auto add = [&](const std::string& header) {
        curl_slist* grown = lib.slist_append(list, header.c_str());
        if (grown == nullptr) {
            lib.slist_free_all(list);
            throw std::bad_alloc();
        }
        list = grown;
    };
    if (!old.etag.empty()) {
        add("If-None-Match: " + old.etag);
    }
    if (!old.lastModified.empty()) {
        add("If-Modified-Since: " + old.lastModified);
    }
    std::unique_ptr<curl_slist, HeaderListDeleter> headers(list);

    Transfer transfer;
    // The answer goes to a file beside the kept guide and takes its place only once whole
    // and checked.
    transfer.file = file_;
    transfer.file += ".part";
    struct PartRemover {
        const std::filesystem::path& part;
        ~PartRemover() {
            std::error_code ec;
            std::filesystem::remove(part, ec);
        }
    } remover{transfer.file};
    transfer.limit = sizeLimit_;
    char error[CURL_ERROR_SIZE] = {};
    lib.easy_setopt(h, CURLOPT_URL, link_.c_str());
    if (lib.easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https") != CURLE_OK ||
        lib.easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") != CURLE_OK) {
        throw GuideError("cannot fetch " + what +
                         ": this libcurl cannot be limited to http and https");
    }
    lib.easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    lib.easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    lib.easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
    if (headers) {
        lib.easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    }
    lib.easy_setopt(h, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
    lib.easy_setopt(h, CURLOPT_HEADERDATA, &transfer);
    lib.easy_setopt(h, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
    lib.easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
    lib.easy_setopt(h, CURLOPT_ERRORBUFFER, error);
    lib.easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectTimeout_.count()));
    lib.easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    lib.easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(stallTimeout_.count()));

    const CURLcode rc = lib.easy_perform(h);
    if (transfer.tooLarge) {
        throw GuideError(what + " is larger than " + std::to_string(sizeLimit_ >> 20) +
                         " MB and is refused");
    }
    if (!transfer.writeError.empty()) {
        throw GuideError("cannot keep " + what + ": " + transfer.writeError);
    }
    if (rc != CURLE_OK) {
        throw GuideError("cannot fetch " + what + ": " +
                         (error[0] != '\0' ? std::string(error) : lib.easy_strerror(rc)));
    }
    long status = 0;
    lib.easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    if (status == 304 && kept) {
        return GuideFetchResult::NotModified;
    }
    if (status < 200 || status > 299) {
        throw GuideError(what + " answered HTTP " + std::to_string(status));
    }
    if (!transfer.out || transfer.received == 0) {
        throw GuideError(what + " sent an empty guide");
    }
    if (std::fflush(transfer.out.get()) != 0 || fsync(fileno(transfer.out.get())) != 0) {
        throw GuideError("cannot keep " + what + ": " + transfer.file.string() + ": " +
                         std::strerror(errno));
    }
    transfer.out.reset();
    {
        // A page that is not a guide (a portal's login page, an error text) never replaces
        // the kept guide.
        GuideInput received = GuideInput::FromFile(transfer.file);
        if (!StartsAsXmltv(received)) {
            throw GuideError(what + " is not an XMLTV guide");
        }
    }
    std::error_code ec;
    std::filesystem::rename(transfer.file, file_, ec);
    if (ec) {
        throw GuideError("cannot keep " + what + ": " + file_.string() + ": " + ec.message());
    }
    try {
        WriteGuideValidators(validatorsFile_, transfer.validators);
    } catch (const FileError&) {
        // Without its validators the guide is asked for whole next time.
    }
    return GuideFetchResult::Fetched;
}

}  // namespace pelnatro
