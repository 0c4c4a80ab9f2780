#include "core/sources/PlaylistFetch.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <system_error>

#include "core/catalogue/CurlLibrary.h"
#include "core/catalogue/SoapTransport.h"
#include "core/catalogue/TextFile.h"

namespace pelnatro {

namespace {

struct Transfer {
    std::string body;
    std::string etag;
    std::string lastModified;
    std::size_t maxBytes = 0;
    bool tooLarge = false;
};

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() &&
           (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) {
        s.remove_suffix(1);
    }
    return s;
}

bool HeaderIs(std::string_view line, std::string_view name) {
    if (line.size() <= name.size() || line[name.size()] != ':') {
        return false;
    }
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = line[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != name[i]) {
            return false;
        }
    }
    return true;
}

std::size_t Header(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
        // A new answer (after a redirect): its own headers only.
        t->etag.clear();
        t->lastModified.clear();
    } else if (HeaderIs(line, "etag")) {
        t->etag = std::string(Trim(line.substr(5)));
    } else if (HeaderIs(line, "last-modified")) {
        t->lastModified = std::string(Trim(line.substr(14)));
    }
    return size * count;
}

std::size_t Body(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    if (t->body.size() + size * count > t->maxBytes) {
        t->tooLarge = true;
        return 0;  // ends the transfer
    }
    t->body.append(data, size * count);
    return size * count;
}

struct CurlDeleter {
    void operator()(CURL* curl) const { CurlLibrary::Get().easy_cleanup(curl); }
};
struct HeaderListDeleter {
    void operator()(curl_slist* list) const { CurlLibrary::Get().slist_free_all(list); }
};

std::string SizeText(std::size_t bytes) {
    return std::to_string(bytes >> 20) + " MB";
}

std::string StatusText(long status) {
    switch (status) {
        case 401:
            return "the server asks for a login (HTTP 401)";
        case 403:
            return "the server refuses access (HTTP 403)";
        case 404:
            return "the server has no such playlist (HTTP 404)";
        case 410:
            return "the playlist is gone from the server (HTTP 410)";
        default:
            return "the server answered HTTP " + std::to_string(status);
    }
}

PlaylistEdition FetchLink(const PlaylistSource& source, bool conditional, const FetchLimits& limits,
                          const std::string& what) {
    const CurlLibrary& lib = [&]() -> const CurlLibrary& {
        try {
            return CurlLibrary::Get();
        } catch (const std::exception& e) {
            throw SourceError(what + ": " + e.what());
        }
    }();
    std::unique_ptr<CURL, CurlDeleter> curl(lib.easy_init());
    if (!curl) {
        throw SourceError(what + ": libcurl could not be initialised");
    }
    CURL* h = curl.get();
    curl_slist* list = nullptr;
    auto add = [&](const std::string& header) {
        curl_slist* grown = lib.slist_append(list, header.c_str());
        if (grown == nullptr) {
            throw std::bad_alloc();
        }
        list = grown;
    };
    std::unique_ptr<curl_slist, HeaderListDeleter> headers;
    if (conditional && !source.etag.empty()) {
        add("If-None-Match: " + source.etag);
    }
    if (conditional && !source.lastModified.empty()) {
        add("If-Modified-Since: " + source.lastModified);
    }
    headers.reset(list);

    Transfer t;
    t.maxBytes = limits.maxBytes;
    char error[CURL_ERROR_SIZE] = {};
    lib.easy_setopt(h, CURLOPT_URL, source.location.c_str());
    // A playlist's own address and every redirect stay on the web.
    if (lib.easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https") != CURLE_OK ||
        lib.easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") != CURLE_OK) {
        throw SourceError(what + ": this libcurl cannot be limited to http and https");
    }
    lib.easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    lib.easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    lib.easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
    lib.easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
    lib.easy_setopt(h, CURLOPT_USERAGENT, "Pelnatro");
    if (headers) {
        lib.easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    }
    lib.easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes));
    lib.easy_setopt(h, CURLOPT_HEADERFUNCTION, &Header);
    lib.easy_setopt(h, CURLOPT_HEADERDATA, &t);
    lib.easy_setopt(h, CURLOPT_WRITEFUNCTION, &Body);
    lib.easy_setopt(h, CURLOPT_WRITEDATA, &t);
    lib.easy_setopt(h, CURLOPT_ERRORBUFFER, error);
    lib.easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connectTimeout.count()));
    lib.easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    lib.easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.stallTimeout.count()));
    if (limits.totalTimeout.count() > 0) {
        lib.easy_setopt(h, CURLOPT_TIMEOUT, static_cast<long>(limits.totalTimeout.count()));
    }

    const CURLcode rc = lib.easy_perform(h);
    if (t.tooLarge || rc == CURLE_FILESIZE_EXCEEDED) {
        throw SourceError(what + ": the playlist is larger than " + SizeText(limits.maxBytes));
    }
    if (rc != CURLE_OK) {
        const std::string detail = error[0] != '\0' ? error : lib.easy_strerror(rc);
        long osError = 0;
        lib.easy_getinfo(h, CURLINFO_OS_ERRNO, &osError);
        curl_off_t connectTime = 0;
        lib.easy_getinfo(h, CURLINFO_CONNECT_TIME_T, &connectTime);
        switch (rc) {
            case CURLE_COULDNT_RESOLVE_HOST:
            case CURLE_COULDNT_RESOLVE_PROXY:
            case CURLE_COULDNT_CONNECT:
                throw SourceError(what + ": cannot reach the server: " +
                                  (osError != 0
                                       ? std::system_category().message(static_cast<int>(osError))
                                       : detail));
            case CURLE_OPERATION_TIMEDOUT:
                if (connectTime == 0) {
                    throw SourceError(what + ": the server did not answer within " +
                                      std::to_string(limits.connectTimeout.count()) + " ms");
                }
                if (limits.totalTimeout.count() > 0) {
                    throw SourceError(what + ": the playlist did not arrive within " +
                                      std::to_string(limits.totalTimeout.count()) +
                                      " s, or nothing arrived for " +
                                      std::to_string(limits.stallTimeout.count()) + " s");
                }
                throw SourceError(what + ": the transfer stalled (nothing arrived for " +
                                  std::to_string(limits.stallTimeout.count()) + " s)");
            case CURLE_TOO_MANY_REDIRECTS:
                throw SourceError(what + ": the link redirects too often");
            default:
                throw SourceError(what + ": the transfer failed: " + detail);
        }
    }
    long status = 0;
    lib.easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    PlaylistEdition edition;
    if (status == 304 && conditional) {
        edition.unchanged = true;
        edition.etag = t.etag.empty() ? source.etag : t.etag;
        edition.lastModified = t.lastModified.empty() ? source.lastModified : t.lastModified;
        return edition;
    }
    if (status < 200 || status > 299) {
        throw SourceError(what + ": " + StatusText(status));
    }
    edition.body = std::move(t.body);
    edition.etag = std::move(t.etag);
    edition.lastModified = std::move(t.lastModified);
    return edition;
}

PlaylistEdition FetchFile(const PlaylistSource& source, bool conditional, const FetchLimits& limits,
                          const std::string& what) {
    struct stat st {};
    if (::stat(source.location.c_str(), &st) != 0) {
        throw SourceError(what + ": " + std::system_category().message(errno));
    }
    if (!S_ISREG(st.st_mode)) {
        throw SourceError(what + ": not a file");
    }
    PlaylistEdition edition;
    edition.lastModified = std::to_string(st.st_mtim.tv_sec) + "." +
                           std::to_string(st.st_mtim.tv_nsec) + " " + std::to_string(st.st_size);
    if (conditional && edition.lastModified == source.lastModified) {
        edition.unchanged = true;
        return edition;
    }
    if (static_cast<std::size_t>(st.st_size) > limits.maxBytes) {
        throw SourceError(what + ": the playlist is larger than " + SizeText(limits.maxBytes));
    }
    try {
        edition.body = ReadFileBytes(source.location);
    } catch (const FileError& e) {
        throw SourceError(what + ": " + e.what());
    }
    return edition;
}

}  // namespace

std::string NotAPlaylistReason(std::string_view body) {
    std::string_view head = body.substr(0, 4096);
    if (head.starts_with("\xEF\xBB\xBF")) {
        head.remove_prefix(3);
    }
    std::size_t controls = 0;
    for (char ch : head) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == 0) {
            return "it holds binary data, not a playlist";
        }
        controls += c < 0x20 && c != '\n' && c != '\r' && c != '\t' ? 1 : 0;
    }
    if (controls * 20 > head.size()) {
        return "it holds binary data, not a playlist";
    }
    std::size_t first = head.find_first_not_of(" \t\r\n");
    if (first != std::string_view::npos && head[first] == '<') {
        return "it is a web page (HTML), not a playlist";
    }
    return "";
}

PlaylistEdition FetchPlaylist(const PlaylistSource& source, bool conditional,
                              const FetchLimits& limits) {
    const std::string what = "source \"" + source.name + "\" (" + source.location + ")";
    PlaylistEdition edition = source.IsLink() ? FetchLink(source, conditional, limits, what)
                                              : FetchFile(source, conditional, limits, what);
    if (edition.unchanged) {
        return edition;
    }
    if (edition.body.empty()) {
        throw SourceError(what + ": the playlist is empty");
    }
    if (std::string reason = NotAPlaylistReason(edition.body); !reason.empty()) {
        throw SourceError(what + ": " + reason);
    }
    return edition;
}

}  // namespace pelnatro
