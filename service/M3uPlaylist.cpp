/*
 * Reads an M3U channel list into entries with their links and attributes, plus a list of lines
 * skipped with the reason. ParseM3uPlaylist walks the text line by line: an #EXTINF line is parsed
 * by ReadExtinf into a pending entry, an #EXTGRP line sets a group for it, and the next line that
 * is no directive is its link, which must be UTF-8 and a network stream. A skipped entry is
 * reported at the line of its #EXTINF, or at the line of its link when it has no #EXTINF.
 */
#include "service/M3uPlaylist.h"

#include <unicode/utf8.h>

#include <cstdint>
#include <optional>

#include "core/catalogue/StreamLink.h"
#include "service/BlankTrim.h"

namespace pelnatro::service {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view Trim(std::string_view s) {
    return TrimBlanks(s, " \t\r\f\v");
}

// True when s is well-formed UTF-8, as every text of a catalogue must be.
bool IsUtf8(std::string_view s) {
    const auto n = static_cast<std::int64_t>(s.size());
    for (std::int64_t i = 0; i < n;) {
        UChar32 c = 0;
        // U8_NEXT moves i past one code point and sets c negative for an ill-formed or truncated
        // sequence.
        U8_NEXT(s.data(), i, n, c);
        if (c < 0) {
            return false;
        }
    }
    return true;
}

// Only ASCII letters are folded; every other byte must match exactly.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char a = s[i];
        char b = prefix[i];
        if (a >= 'a' && a <= 'z') {
            a = static_cast<char>(a - 'a' + 'A');
        }
        if (b >= 'a' && b <= 'z') {
            b = static_cast<char>(b - 'a' + 'A');
        }
        if (a != b) {
            return false;
        }
    }
    return true;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

// Takes a duration ("-1", "0", "123.5") from the front of s; false when there is none.
bool TakeDuration(std::string_view& s) {
    std::size_t i = 0;
    // A sign followed by digits and dots in any mix is accepted, so "-1" and even "1.2.3" pass
    // while a lone "-" or a word is refused; the value itself is not kept.
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
        ++i;
    }
    std::size_t digits = 0;
    while (i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == '.')) {
        ++i;
        ++digits;
    }
    if (digits == 0) {
        return false;
    }
    s.remove_prefix(i);
    return true;
}

// Unknown keys are ignored, a repeated key keeps its last value, and radio is true only for "true"
// in any case.
void SetAttribute(M3uEntry& e, std::string_view key, std::string value) {
    const std::string k = Lower(key);
    if (k == "tvg-id") {
        e.tvgId = std::move(value);
    } else if (k == "tvg-name") {
        e.tvgName = std::move(value);
    } else if (k == "tvg-country") {
        e.tvgCountry = std::move(value);
    } else if (k == "tvg-language") {
        e.tvgLanguage = std::move(value);
    } else if (k == "group-title") {
        e.groupTitle = std::move(value);
    } else if (k == "radio") {
        e.radio = Lower(value) == "true";
    }
}

// Reads the part of an #EXTINF line after "#EXTINF:". The title is everything after the
// first comma outside a quoted value, commas included. Empty reason on success.
std::optional<M3uEntry> ReadExtinf(std::string_view s, std::string& reason) {
    M3uEntry e;
    s = Trim(s);
    if (!TakeDuration(s)) {
        reason = "the #EXTINF line has no duration";
        return std::nullopt;
    }
    while (true) {
        while (!s.empty() && IsBlank(s.front())) {
            s.remove_prefix(1);
        }
        if (s.empty()) {
            reason = "the #EXTINF line has no comma before its title";
            return std::nullopt;
        }
        if (s.front() == ',') {
            e.title = std::string(Trim(s.substr(1)));
            return e;
        }
        // A word must reach '=' before any comma or blank, so a bare word stops the parse here.
        std::size_t eq = s.find_first_of("=, \t");
        if (eq == std::string_view::npos || s[eq] != '=') {
            reason = "the #EXTINF line has a word that is not key=\"value\"";
            return std::nullopt;
        }
        std::string_view key = s.substr(0, eq);
        s.remove_prefix(eq + 1);
        std::string value;
        // A quoted value runs to the next quote with no escapes and may hold commas and blanks; an
        // unquoted one ends at a comma or blank.
        if (!s.empty() && s.front() == '"') {
            std::size_t close = s.find('"', 1);
            if (close == std::string_view::npos) {
                reason = "the #EXTINF line has an unterminated quote";
                return std::nullopt;
            }
            value = std::string(s.substr(1, close - 1));
            s.remove_prefix(close + 1);
        } else {
            std::size_t end = s.find_first_of(", \t");
            end = end == std::string_view::npos ? s.size() : end;
            value = std::string(s.substr(0, end));
            s.remove_prefix(end);
        }
        SetAttribute(e, key, std::move(value));
    }
}

}  // namespace

M3uPlaylist ParseM3uPlaylist(std::string_view text) {
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    if (text.starts_with(kBom)) {
        text.remove_prefix(kBom.size());
    }
    M3uPlaylist out;
    std::optional<M3uEntry> pending;
    bool skipNextLink = false;  // the link of a broken #EXTINF goes with it
    std::string groupLine;      // an #EXTGRP for the pending entry
    std::size_t lineNo = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t eol = text.find('\n', pos);
        std::string_view line =
            text.substr(pos, eol == std::string_view::npos ? std::string_view::npos : eol - pos);
        pos = eol == std::string_view::npos ? text.size() : eol + 1;
        // Every line is counted, blank ones included, so the reported numbers match the text.
        ++lineNo;
        line = Trim(line);
        if (line.empty()) {
            continue;
        }
        if (StartsWithNoCase(line, "#EXTINF:")) {
            // A second #EXTINF before any link records the first one as having no link.
            if (pending) {
                out.skipped.push_back({pending->line, "the entry has no link"});
            }
            std::string reason;
            if (IsUtf8(line)) {
                pending = ReadExtinf(line.substr(8), reason);
            } else {
                pending.reset();
                reason = "the #EXTINF line is not UTF-8";
            }
            // A broken #EXTINF also drops its link, so that link is not taken as a bare entry
            // without attributes.
            skipNextLink = !pending;
            // Each #EXTINF clears the group, so an #EXTGRP applies only when it follows its
            // #EXTINF.
            groupLine.clear();
            if (pending) {
                pending->line = lineNo;
            } else {
                out.skipped.push_back({lineNo, reason});
            }
            continue;
        }
        if (StartsWithNoCase(line, "#EXTGRP:")) {
            // A group that is not UTF-8 is left out like an unknown directive.
            groupLine = IsUtf8(line) ? std::string(Trim(line.substr(8))) : std::string();
            continue;
        }
        // Directives between an #EXTINF and its link leave the pending entry in place.
        if (line.front() == '#') {
            continue;  // #EXTM3U, #EXTVLCOPT and other directives
        }
        if (skipNextLink) {
            skipNextLink = false;
            continue;
        }
        M3uEntry e;
        if (pending) {
            e = std::move(*pending);
            pending.reset();
        } else {
            // A link without an #EXTINF becomes an entry with an empty title, numbered by its own
            // line.
            e.line = lineNo;
        }
        // A group-title attribute wins over #EXTGRP.
        if (e.groupTitle.empty()) {
            e.groupTitle = std::move(groupLine);
        }
        groupLine.clear();
        if (!IsUtf8(line)) {
            out.skipped.push_back({e.line, "the link is not UTF-8"});
            continue;
        }
        e.link = std::string(line);
        if (!IsNetworkStreamLink(e.link)) {
            out.skipped.push_back(
                {e.line, "the link \"" + e.link.substr(0, 80) + "\" is not a network stream"});
            continue;
        }
        out.entries.push_back(std::move(e));
    }
    // An #EXTINF at the end of the text never got its link.
    if (pending) {
        out.skipped.push_back({pending->line, "the entry has no link"});
    }
    return out;
}

}  // namespace pelnatro::service
