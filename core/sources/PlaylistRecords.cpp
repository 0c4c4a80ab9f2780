/*
 * Turns one M3U entry into the parts of a catalogue record: a channel name from tvg-name or the
 * title, a description from the bracketed groups the title adds beyond that name, radio or not
 * from the flag or the link's extension, and English country and language names from ICU.
 * MatchChannelIds carries earlier IDs into a new edition, first by link and then by a name that is
 * unambiguous on both sides.
 */
#include "core/sources/PlaylistRecords.h"

#include <unicode/uloc.h>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "core/catalogue/TextTrim.h"

namespace pelnatro {

namespace {

// Splits trailing "(...)" and "[...]" groups off a title: "News (720p) [Not 24/7]" gives
// "News" and {"720p", "Not 24/7"}.
std::string_view TrailingGroups(std::string_view title, std::vector<std::string_view>& groups) {
    // Groups are gathered right to left, then reversed into the order written; groups is
    // overwritten, not appended to. A closing bracket with no opening one of its kind ends the
    // loop and stays in the base.
    std::vector<std::string_view> found;
    std::string_view base = TrimBlanks(title);
    while (!base.empty() && (base.back() == ')' || base.back() == ']')) {
        const char open = base.back() == ')' ? '(' : '[';
        std::size_t at = base.rfind(open);
        if (at == std::string_view::npos) {
            break;
        }
        // at + 1 skips the opening bracket and size - at - 2 drops both brackets: for "News
        // (720p)", at is 5 and the group is "720p".
        found.push_back(TrimBlanks(base.substr(at + 1, base.size() - at - 2)));
        base = TrimBlanks(base.substr(0, at));
    }
    groups.assign(found.rbegin(), found.rend());
    return base;
}

// A resolution tag is one or more digits and then 'p' or 'i', as "720p" or "1080i"; "p" alone or
// "HDp" is not one.
bool IsQuality(std::string_view s) {
    if (s.size() < 2 || (s.back() != 'p' && s.back() != 'i')) {
        return false;
    }
    return std::all_of(s.begin(), s.end() - 1, [](char c) { return c >= '0' && c <= '9'; });
}

bool AllLetters(std::string_view s, char first, char last) {
    return std::all_of(s.begin(), s.end(), [&](char c) { return c >= first && c <= last; });
}

// ICU's English display name of the locale id, or "" when ICU does not know the part asked.
std::string EnglishName(const std::string& localeId, bool country) {
    // A name longer than 128 units makes ICU report a buffer overflow, which U_FAILURE catches, so
    // the result is "".
    UChar buffer[128];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = country
                          ? uloc_getDisplayCountry(localeId.c_str(), "en", buffer, 128, &status)
                          : uloc_getDisplayLanguage(localeId.c_str(), "en", buffer, 128, &status);
    // A code ICU does not know comes back as itself, with a warning.
    if (U_FAILURE(status) || status == U_USING_DEFAULT_WARNING || n <= 0) {
        return "";
    }
    std::string out;
    // ICU returns UTF-16, written here as UTF-8 by hand with one to four bytes per code point:
    // U+00E9 gives 0xC3 0xA9. A high surrogate joins the unit after it into one code point above
    // U+FFFF.
    for (int32_t i = 0; i < n; ++i) {
        UChar32 c = buffer[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n) {
            c = 0x10000 + ((c - 0xD800) << 10) + (buffer[++i] - 0xDC00);
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace

std::string ChannelName(const M3uEntry& e) {
    std::string_view name = TrimBlanks(e.tvgName);
    if (!name.empty()) {
        return std::string(name);
    }
    std::vector<std::string_view> groups;
    std::string_view base = TrailingGroups(e.title, groups);
    // A title made only of groups, as "(720p)", leaves an empty base, so the whole trimmed title
    // is the name.
    if (base.empty()) {
        base = TrimBlanks(e.title);
    }
    return std::string(base.empty() ? std::string_view(e.link) : base);
}

bool IsAudioLink(std::string_view link) {
    // The query and fragment are cut first, so "live/Stream.MP3?x=1" is judged by its path, and
    // its extension, lowered to "mp3", matches. A slash after the last dot means the last path
    // part has no extension.
    std::size_t end = link.find_first_of("?#");
    std::string_view path = link.substr(0, end);
    std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos || path.find('/', dot) != std::string_view::npos) {
        return false;
    }
    std::string ext(path.substr(dot + 1));
    for (char& c : ext) {
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    for (std::string_view audio : {"mp3", "aac", "m4a", "ogg", "oga", "opus", "flac", "wav"}) {
        if (ext == audio) {
            return true;
        }
    }
    return false;
}

bool IsRadioEntry(const M3uEntry& entry) {
    return entry.radio || IsAudioLink(entry.link);
}

std::string DescribeTitle(std::string_view title, std::string_view name) {
    title = TrimBlanks(title);
    // The title must begin with the name exactly, case included, or nothing is said; an empty name
    // matches every title.
    if (!title.starts_with(name)) {
        return "";
    }
    std::string_view rest = TrimBlanks(title.substr(name.size()));
    std::vector<std::string_view> groups;
    // Example: "News (720p) [Not 24/7]" under "News" leaves "(720p) [Not 24/7]", all groups,
    // giving "Quality: 720p. Note: Not 24/7."; a rest of "HD" is returned as "HD", an empty rest
    // gives "".
    if (!TrailingGroups(rest, groups).empty()) {
        return std::string(rest);  // not made of (...) and [...] groups: said as it stands
    }
    std::string out;
    for (std::string_view g : groups) {
        if (g.empty()) {
            continue;
        }
        out += out.empty() ? "" : " ";
        out += IsQuality(g) ? "Quality: " : "Note: ";
        out += g;
        out += '.';
    }
    return out;
}

std::vector<std::string> ListItems(std::string_view list) {
    std::vector<std::string> out;
    // "News; ;Sports;News" gives {"News", "Sports"}: the blank item is dropped and the second News
    // equals the first exactly.
    while (true) {
        std::size_t semi = list.find(';');
        std::string item(TrimBlanks(list.substr(0, semi)));
        if (!item.empty() && std::find(out.begin(), out.end(), item) == out.end()) {
            out.push_back(std::move(item));
        }
        if (semi == std::string_view::npos) {
            return out;
        }
        list.remove_prefix(semi + 1);
    }
}

std::string CountryName(std::string_view item) {
    item = TrimBlanks(item);
    // Only two letters, all capital or all small, count as a code: "Br" or "BRA" stays as written,
    // and so does a code ICU cannot name, in its own case.
    if (item.size() != 2 || !(AllLetters(item, 'A', 'Z') || AllLetters(item, 'a', 'z'))) {
        return std::string(item);
    }
    std::string code(item);
    for (char& c : code) {
        c = static_cast<char>(c >= 'a' ? c - 'a' + 'A' : c);
    }
    if (code == "ZZ") {
        return std::string(item);  // the code of an unknown region
    }
    if (code == "UK") {
        code = "GB";  // the usual name of the United Kingdom in playlists
    }
    // "und" is the undetermined language, so only the region is asked for: "und_BR" gives
    // "Brazil".
    std::string name = EnglishName("und_" + code, true);
    return name.empty() ? std::string(item) : name;
}

std::string LanguageName(std::string_view item) {
    item = TrimBlanks(item);
    // Only 2 or 3 small letters count, so "PT" or "Portuguese" stays as written; the code itself
    // is the locale id asked about.
    if (item.size() < 2 || item.size() > 3 || !AllLetters(item, 'a', 'z')) {
        return std::string(item);
    }
    std::string name = EnglishName(std::string(item), false);
    return name.empty() ? std::string(item) : name;
}

std::vector<std::string> MatchChannelIds(const std::vector<std::string>& links,
                                         const std::vector<std::string>& names,
                                         const std::vector<EarlierChannel>& earlier) {
    // The maps view strings of the arguments, which outlive the call. emplace keeps the first
    // earlier channel of a repeated link; idsByName keeps every ID of a name, so its count shows
    // an ambiguous name.
    std::unordered_map<std::string_view, std::string_view> idByLink;
    std::unordered_map<std::string_view, std::vector<std::string_view>> idsByName;
    for (const EarlierChannel& c : earlier) {
        idByLink.emplace(c.link, c.id);
        idsByName[c.name].push_back(c.id);
    }
    std::vector<std::string> ids(links.size());
    std::unordered_set<std::string_view> taken;
    // taken gives each earlier ID to the first entry with its link only; a later entry with that
    // link stays unmatched here.
    for (std::size_t i = 0; i < links.size(); ++i) {
        auto old = idByLink.find(links[i]);
        if (old != idByLink.end() && taken.insert(old->second).second) {
            ids[i] = std::string(old->second);
        }
    }
    // Counted after the link pass, so entries matched by link do not make a name ambiguous; names
    // needs an element for each link.
    std::unordered_map<std::string_view, std::size_t> unmatchedByName;
    for (std::size_t i = 0; i < links.size(); ++i) {
        if (ids[i].empty()) {
            ++unmatchedByName[names[i]];
        }
    }
    // Example: earlier "k:1" is News at link A, and the new edition has News only at link B. No
    // link matches, News has one earlier ID and one unmatched entry, so that entry keeps "k:1".
    // Two unmatched News entries or two earlier News channels leave all of them at "".
    for (std::size_t i = 0; i < links.size(); ++i) {
        auto sameName = idsByName.find(names[i]);
        if (!ids[i].empty() || sameName == idsByName.end() || sameName->second.size() != 1 ||
            unmatchedByName[names[i]] != 1 || !taken.insert(sameName->second.front()).second) {
            continue;
        }
        ids[i] = std::string(sameName->second.front());
    }
    return ids;
}

}  // namespace pelnatro
