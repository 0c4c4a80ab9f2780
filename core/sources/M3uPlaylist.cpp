/*
 * Turns the text of an extended M3U playlist into entries plus a list of what was left out.
 * ParseM3uPlaylist first drops a byte-order mark and, when IsUtf8Text refuses the text, rereads
 * all of it through Windows1252ToUtf8. It then walks the lines once, carrying across them a
 * pending entry from ReadExtinf, the last #EXTGRP and the #EXTVLCOPT headers that ReadVlcOption
 * gathers. A link line closes an entry: the entry takes that state, TakeLinkOptions strips the
 * link's "|" suffix, MakePlain cleans every text, and only then is the link resolved against base
 * and tested as a network stream.
 */
#include "core/sources/M3uPlaylist.h"
#include "core/guide/GuideUpdate.h"

#include <unicode/utf8.h>

#include <cstdint>
#include <optional>

#include "core/catalogue/PercentDecoding.h"
#include "core/catalogue/PlainText.h"
#include "core/catalogue/StreamLink.h"
#include "core/sources/LinkReference.h"

namespace pelnatro {

namespace {

// No '\n' here, since lines are already split on it; '\r' counts as blank so that Trim drops the
// CR of a CR LF line end.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && IsBlank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// Only ASCII letters compare without case, so "#extinf:" matches "#EXTINF:"; every other byte must
// be equal.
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

// Lowers ASCII letters only; the bytes of UTF-8 sequences pass through unchanged.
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
    // An optional sign, then a run of digits and dots; a sign alone is no duration. On false, s is
    // left as it was; on success, "-1 tvg-id=..." leaves " tvg-id=...".
    std::size_t i = 0;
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

// Keys match in any case ("TVG-ID" too). A repeated key overwrites the earlier value, and keys not
// listed here are dropped. radio is true for "true" in any case and false for any other value.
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
    } else if (k == "tvg-logo") {
        e.tvgLogo = std::move(value);
    } else if (k == "tvg-chno") {
        e.tvgChno = std::move(value);
    } else if (k == "group-title") {
        e.groupTitle = std::move(value);
    } else if (k == "radio") {
        e.radio = Lower(value) == "true";
    } else if (k == "user-agent" || k == "http-user-agent") {
        e.userAgent = std::move(value);
    } else if (k == "referrer" || k == "http-referrer" || k == "referer" || k == "http-referer") {
        e.referrer = std::move(value);
    } else if (k == "http-origin") {
        e.origin = std::move(value);
    }
}

// Reads the part of an #EXTINF line after "#EXTINF:". The title is everything after the
// first comma outside a quoted value, commas included. Empty reason on success.
std::optional<M3uEntry> ReadExtinf(std::string_view s, std::string& reason) {
    // Each pass of the loop below skips blanks, then either meets the comma that starts the title
    // or reads one key=value pair. For -1 tvg-id="a.b" group-title="News, World",BBC One the
    // passes give tvg-id a.b, then group-title News, World (the quoted comma does not end it),
    // then the title BBC One.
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
        // A key ends at the first '=', comma or blank. When a comma or blank comes first, as in
        // "-1 foo,Title", the word has no '=' and the whole line is refused.
        std::size_t eq = s.find_first_of("=, \t");
        if (eq == std::string_view::npos || s[eq] != '=') {
            reason = "the #EXTINF line has a word that is not key=\"value\"";
            return std::nullopt;
        }
        std::string_view key = s.substr(0, eq);
        s.remove_prefix(eq + 1);
        std::string value;
        if (!s.empty() && s.front() == '"') {
            // A quoted value runs to the next quote; there is no escape, so a value cannot hold
            // '"'.
            std::size_t close = s.find('"', 1);
            if (close == std::string_view::npos) {
                reason = "the #EXTINF line has an unterminated quote";
                return std::nullopt;
            }
            value = std::string(s.substr(1, close - 1));
            s.remove_prefix(close + 1);
        } else {
            // An unquoted value stops before a comma or blank and leaves the comma for the next
            // pass: radio=true,Jazz gives radio true and the title Jazz.
            std::size_t end = s.find_first_of(", \t");
            end = end == std::string_view::npos ? s.size() : end;
            value = std::string(s.substr(0, end));
            s.remove_prefix(end);
        }
        SetAttribute(e, key, std::move(value));
    }
}

// The request headers of #EXTVLCOPT lines.
struct RequestHeaders {
    std::string userAgent;
    std::string referrer;
    std::string origin;
};

// Splits "link|User-Agent=A&Referer=B" into the link and its request headers. Their values
// are percent-decoded: a CR LF decoded from "%0D%0A" is left out with the entry's other
// control characters (MakePlain).
void TakeLinkOptions(M3uEntry& e) {
    // Everything after the first '|' is options, split on '&'. An option without '=' is ignored,
    // and keys match in any case. The link is cut at the '|' even when no option was recognised.
    std::size_t bar = e.link.find('|');
    if (bar == std::string::npos) {
        return;
    }
    std::string_view options = std::string_view(e.link).substr(bar + 1);
    while (!options.empty()) {
        std::size_t amp = options.find('&');
        std::string_view option = options.substr(0, amp);
        // With no '&' left, this option is the last one and the loop ends after it.
        options = amp == std::string_view::npos ? std::string_view() : options.substr(amp + 1);
        std::size_t eq = option.find('=');
        if (eq == std::string_view::npos) {
            continue;
        }
        const std::string key = Lower(Trim(option.substr(0, eq)));
        std::string value = PercentDecoded(Trim(option.substr(eq + 1)));
        if (key == "user-agent") {
            e.userAgent = std::move(value);
        } else if (key == "referer" || key == "referrer") {
            e.referrer = std::move(value);
        } else if (key == "origin") {
            e.origin = std::move(value);
        }
    }
    e.link.erase(bar);
    e.link = std::string(Trim(e.link));
}

// Takes the request header an "#EXTVLCOPT:" line sets, if it sets one.
void ReadVlcOption(std::string_view option, RequestHeaders& headers) {
    // A line without '=' sets nothing. Double quotes are removed only when they stand at both ends
    // of the value. Unlike the link's options, the value is not percent-decoded.
    std::size_t eq = option.find('=');
    if (eq == std::string_view::npos) {
        return;
    }
    const std::string key = Lower(Trim(option.substr(0, eq)));
    std::string value(Trim(option.substr(eq + 1)));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
    }
    if (key == "http-user-agent") {
        headers.userAgent = std::move(value);
    } else if (key == "http-referrer" || key == "http-referer") {
        headers.referrer = std::move(value);
    } else if (key == "http-origin") {
        headers.origin = std::move(value);
    }
}

// Calls PlainText only for text that IsPlainText refuses; text that is already plain stays as it
// is.
void MakePlain(std::string& text) {
    if (!IsPlainText(text)) {
        text = PlainText(text);
    }
}

// Every text of the entry made plain.
void MakePlain(M3uEntry& e) {
    // Lists every text field of M3uEntry. A text field added to the struct must be added here too,
    // or it escapes the plain-text rule the header promises.
    for (std::string* text :
         {&e.title, &e.tvgId, &e.tvgName, &e.tvgCountry, &e.tvgLanguage, &e.tvgLogo, &e.tvgChno,
          &e.groupTitle, &e.link, &e.userAgent, &e.referrer, &e.origin}) {
        MakePlain(*text);
    }
}

}  // namespace

// ASCII bytes are stepped over directly. Any other byte goes to ICU's U8_NEXT, which moves i past
// one sequence and gives a negative c for an ill-formed or cut-off one. Empty text counts as
// UTF-8.
bool IsUtf8Text(std::string_view s) {
    const auto n = static_cast<std::int64_t>(s.size());
    for (std::int64_t i = 0; i < n;) {
        if (static_cast<unsigned char>(s[static_cast<std::size_t>(i)]) < 0x80) {
            ++i;
            continue;
        }
        UChar32 c = 0;
        U8_NEXT(s.data(), i, n, c);
        if (c < 0) {
            return false;
        }
    }
    return true;
}

// Bytes below 0x80 pass unchanged, 0xA0 to 0xFF become the code point of the same number, and 0x80
// to 0x9F take theirs from kHigh. Code points below 0x800 take two bytes and the rest three, which
// covers every char16_t. For example, 0xE9 gives 0xC3 (0xC0 | 0xE9 >> 6), then 0xA9 (0x80 | 0xE9 &
// 0x3F).
std::string Windows1252ToUtf8(std::string_view text) {
    // 0x80 to 0x9F; the unassigned ones keep their own number.
    static constexpr char16_t kHigh[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (char ch : text) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x80) {
            out += ch;
            continue;
        }
        const unsigned c = b < 0xA0 ? kHigh[b - 0x80] : b;
        if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        }
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

M3uPlaylist ParseM3uPlaylist(std::string_view text, std::string_view base) {
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    // The mark is removed before the UTF-8 test so that the first line can start with #EXTM3U.
    if (text.starts_with(kBom)) {
        text.remove_prefix(kBom.size());
    }
    M3uPlaylist out;
    std::string decoded;
    // decoded owns the converted bytes and text only views them, so decoded must outlive the loop
    // below.
    if (!IsUtf8Text(text)) {
        decoded = Windows1252ToUtf8(text);
        text = decoded;
        out.decoded = true;
    }
    // The first line runs up to the first '\n', and Trim drops its CR; a text without any '\n' is
    // all first line.
    const std::string_view firstLine = Trim(text.substr(0, text.find('\n')));
    out.hasHeader = StartsWithNoCase(firstLine, "#EXTM3U");
    if (out.hasHeader) {
        out.guideLinks = PlaylistGuideLinks(PlainText(firstLine));
    }
    // Only a text that says it is a playlist has relative links: in any other text, each
    // line would be one.
    const bool resolve = !base.empty() && out.hasHeader;
    std::optional<M3uEntry> pending;
    bool skipNextLink = false;  // the link of a broken #EXTINF goes with it
    std::string groupLine;      // an #EXTGRP for the pending entry
    RequestHeaders vlcOptions;  // #EXTVLCOPT lines since the last link
    std::size_t lineNo = 0;
    std::size_t pos = 0;
    // Each pass takes one line and moves pos past its '\n' or to the end. lineNo counts blank
    // lines too, so the numbers in entries and skipped match the text.
    while (pos < text.size()) {
        std::size_t eol = text.find('\n', pos);
        std::string_view line =
            text.substr(pos, eol == std::string_view::npos ? std::string_view::npos : eol - pos);
        pos = eol == std::string_view::npos ? text.size() : eol + 1;
        ++lineNo;
        line = Trim(line);
        if (line.empty()) {
            continue;
        }
        // A new #EXTINF while one is pending means the earlier one never got a link. A broken
        // #EXTINF sets skipNextLink, so its link is dropped instead of becoming a bare entry. An
        // #EXTGRP seen before this line is dropped; gathered #EXTVLCOPT headers are kept and go to
        // the next link.
        if (StartsWithNoCase(line, "#EXTINF:")) {
            if (pending) {
                out.skipped.push_back({pending->line, "the entry has no link"});
            }
            std::string reason;
            pending = ReadExtinf(line.substr(8), reason);
            skipNextLink = !pending;
            groupLine.clear();
            if (pending) {
                pending->line = lineNo;
            } else {
                out.skipped.push_back({lineNo, reason});
            }
            continue;
        }
        if (StartsWithNoCase(line, "#EXTGRP:")) {
            groupLine = std::string(Trim(line.substr(8)));
            continue;
        }
        if (StartsWithNoCase(line, "#EXTVLCOPT:")) {
            ReadVlcOption(line.substr(11), vlcOptions);
            continue;
        }
        // This test comes after the directives above, because they also start with '#'.
        if (line.front() == '#') {
            continue;  // #EXTM3U and other directives
        }
        // The link of a broken #EXTINF is dropped along with the headers gathered for it. The
        // #EXTINF line is already listed in skipped, so nothing more is added.
        if (skipNextLink) {
            skipNextLink = false;
            vlcOptions = RequestHeaders();
            continue;
        }
        // A link without an #EXTINF still makes an entry, numbered by its own line and with an
        // empty title.
        M3uEntry e;
        if (pending) {
            e = std::move(*pending);
            pending.reset();
        } else {
            e.line = lineNo;
        }
        // A group-title attribute wins over #EXTGRP.
        if (e.groupTitle.empty()) {
            e.groupTitle = std::move(groupLine);
        }
        groupLine.clear();
        // #EXTVLCOPT headers replace the #EXTINF attributes only when they are set.
        // TakeLinkOptions runs afterwards and replaces both, so this order decides which source
        // wins.
        for (auto [option, header] : {std::pair{&vlcOptions.userAgent, &e.userAgent},
                                      {&vlcOptions.referrer, &e.referrer},
                                      {&vlcOptions.origin, &e.origin}}) {
            if (!option->empty()) {
                *header = std::move(*option);
            }
        }
        vlcOptions = RequestHeaders();
        e.link = std::string(line);
        TakeLinkOptions(e);
        // The link is made plain before it is resolved, so the link quoted in a skip reason below
        // is plain as well.
        MakePlain(e);
        if (resolve && !e.link.empty() && !HasScheme(e.link)) {
            e.link = ResolveReference(base, e.link);
        }
        // Relative links that were not resolved end here as well. The quoted link is cut to 80
        // bytes.
        if (!IsNetworkStreamLink(e.link)) {
            out.skipped.push_back(
                {e.line, "the link \"" + e.link.substr(0, 80) + "\" is not a network stream"});
            continue;
        }
        out.entries.push_back(std::move(e));
    }
    // An #EXTINF at the end of the text with no link after it.
    if (pending) {
        out.skipped.push_back({pending->line, "the entry has no link"});
    }
    return out;
}

}  // namespace pelnatro
