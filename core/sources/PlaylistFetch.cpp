/*
 * Gets the bytes of one playlist, from a web link or a local file, and refuses what cannot be a
 * playlist. FetchPlaylist calls FetchLink when the source's IsLink is true and FetchFile
 * otherwise. With conditional set, each compares the source's stored etag and lastModified with
 * the current ones and, when they match, returns an edition marked unchanged. A changed body must
 * be non-empty and pass NotAPlaylistReason; a body from the web must also pass
 * PlaylistCutOffReason. Each failure is a SourceError whose message starts with the source's name
 * and location.
 */
#include "core/sources/PlaylistFetch.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <system_error>

#include "core/catalogue/TextFile.h"
#include "core/net/HttpRequest.h"

namespace pelnatro {

namespace {

// Whole mebibytes, rounded down: 1,572,864 bytes gives "1 MB", and a limit below 1 MiB gives "0
// MB".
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

// Validators are sent only for a conditional fetch. A transfer that is too large or times out gets
// its own message naming the limit; any other HttpError passes on its text.
PlaylistEdition FetchLink(const PlaylistSource& source, bool conditional, const FetchLimits& limits,
                          const std::string& what) {
    HttpRequest request(source.location);
    HttpLimits http;
    http.connectTimeout = limits.connectTimeout;
    http.stallTimeout = limits.stallTimeout;
    http.totalTimeout = limits.totalTimeout;
    http.maxBytes = limits.maxBytes;
    request.SetLimits(http);
    if (conditional) {
        request.SetValidators(source.etag, source.lastModified);
    }
    std::string body;
    HttpResponse answer;
    try {
        answer = request.Perform(body);
    } catch (const HttpError& e) {
        switch (e.Kind()) {
            case HttpFailure::TooLarge:
                throw SourceError(what + ": the playlist is larger than " +
                                  SizeText(limits.maxBytes));
            case HttpFailure::TimedOut:
                throw SourceError(what + ": the playlist did not arrive within " +
                                  std::to_string(limits.totalTimeout.count()) + " s");
            default:
                throw SourceError(what + ": " + e.what());
        }
    }
    PlaylistEdition edition;
    // A 304 counts only when validators were sent, and the stored validators are kept when the
    // server leaves them out. A 304 to an unconditional request fails below as a status outside
    // 2xx.
    if (answer.status == 304 && conditional) {
        edition.unchanged = true;
        edition.etag = answer.etag.empty() ? source.etag : answer.etag;
        edition.lastModified =
            answer.lastModified.empty() ? source.lastModified : answer.lastModified;
        return edition;
    }
    if (answer.status < 200 || answer.status > 299) {
        throw SourceError(what + ": " + StatusText(answer.status));
    }
    // An empty body is left for FetchPlaylist to refuse; a non-empty one that ends inside an
    // #EXTINF entry is treated as a broken transfer.
    if (!body.empty()) {
        if (std::string cut = PlaylistCutOffReason(body); !cut.empty()) {
            throw SourceError(what + ": the download was cut off after " +
                              std::to_string(answer.received) + " bytes (" + cut + ")");
        }
    }
    edition.body = std::move(body);
    edition.etag = std::move(answer.etag);
    edition.lastModified = std::move(answer.lastModified);
    edition.link = std::move(answer.link);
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
    // A file has no ETag, so its validator is "seconds.nanoseconds size" (100.5 2048, say), and a
    // change to either part counts as a new edition. This comparison comes before the size limit,
    // so an unchanged file is never measured against it.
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

// Walks the lines from the end. Blank lines and '#' lines are passed over, and the first line
// without '#' is a link, which ends the search with "". So "#EXTINF:-1,News" followed only by '#'
// lines counts as cut off, but only "#EXTINF" in all capitals or all small letters is matched.
std::string PlaylistCutOffReason(std::string_view body) {
    // From the end back to the last link line: an #EXTINF met first is an entry whose link
    // never came (the text stops inside it or right after it).
    std::size_t end = body.size();
    while (end > 0) {
        std::size_t start = body.rfind('\n', end - 1);
        start = start == std::string_view::npos ? 0 : start + 1;
        std::string_view line = body.substr(start, end - start);
        end = start == 0 ? 0 : start - 1;
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
            line.remove_prefix(1);
        }
        while (!line.empty() &&
               (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
            line.remove_suffix(1);
        }
        if (line.empty()) {
            continue;
        }
        if (line.front() != '#') {
            return "";
        }
        if (line.size() >= 7 &&
            (line.substr(0, 7) == "#EXTINF" || line.substr(0, 7) == "#extinf")) {
            return "it ends inside an #EXTINF entry";
        }
    }
    return "";
}

// Controls are counted only in the first 4096 bytes after a byte-order mark. Control bytes other
// than tab, CR and LF mark binary data when they are more than one byte in 20. In a 4096-byte
// head, 205 of them do (4100 > 4096) and 204 do not.
std::string NotAPlaylistReason(std::string_view body) {
    // A text playlist never holds a NUL, wherever it comes.
    if (const std::size_t nul = body.find('\0'); nul != std::string_view::npos) {
        return "it holds binary data (a NUL byte at byte " + std::to_string(nul + 1) +
               "), not a playlist";
    }
    std::string_view head = body.substr(0, 4096);
    if (head.starts_with("\xEF\xBB\xBF")) {
        head.remove_prefix(3);
    }
    std::size_t controls = 0;
    for (char ch : head) {
        const auto c = static_cast<unsigned char>(ch);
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

// An unchanged edition returns before the content checks, since it has no body to check.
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
