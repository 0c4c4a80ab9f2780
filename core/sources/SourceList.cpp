/*
 * Loads and saves the folder's sources.xml as a list of PlaylistSource records, turns what the
 * user gives into a stored location, and picks a name and a key for each new source. The
 * constructor reads each Source element and keeps it only when it has a key and a location and its
 * name is not already taken by an earlier one. Add, Remove and Rename change the list in memory
 * only, and Save writes the whole list back. A new key is "s" followed by one more than the
 * highest number among the keys that start with 's'.
 */
#include "core/sources/SourceList.h"

#include <algorithm>
#include <system_error>

#include "core/catalogue/CatalogueMerge.h"
#include "core/catalogue/XmlDom.h"

namespace pelnatro {

namespace {

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != prefix[i]) {
            return false;
        }
    }
    return true;
}

// Any character other than a digit, including a sign or a space, gives 0, and so does an empty
// text ("12a" gives 0). Once n passes 10^12 the next digit also gives 0, which keeps n * 10 + 9
// well inside a 64-bit size_t.
std::size_t Number(const std::string& text) {
    std::size_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9' || n > 1'000'000'000'000) {
            return 0;
        }
        n = n * 10 + static_cast<std::size_t>(c - '0');
    }
    return n;
}

// An empty value still writes its element, so Save writes every field, set or not.
void Field(XmlNode record, std::string_view name, std::string_view value) {
    record.AppendChild(name).SetText(value);
}

}  // namespace

bool PlaylistSource::IsLink() const {
    return StartsWithNoCase(location, "http://") || StartsWithNoCase(location, "https://");
}

// Links come back as given, without changing case or path, which is why two spellings of one link
// count as two locations in Add.
std::string SourceLocation(std::string_view given) {
    if (StartsWithNoCase(given, "http://") || StartsWithNoCase(given, "https://")) {
        return std::string(given);
    }
    std::string path(given);
    if (StartsWithNoCase(given, "file://")) {
        path = std::string(given.substr(7));
        if (!path.starts_with('/')) {
            throw SourceError("\"" + std::string(given) + "\" is not a local file link");
        }
    } else if (given.find("://") != std::string_view::npos) {
        throw SourceError("\"" + std::string(given) +
                          "\" is neither an http or https link nor a file");
    }
    if (path.empty()) {
        throw SourceError("no playlist given");
    }
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    const std::filesystem::file_status status = std::filesystem::status(absolute, ec);
    if (ec || !std::filesystem::exists(status)) {
        throw SourceError("the playlist file \"" + path + "\" does not exist");
    }
    if (!std::filesystem::is_regular_file(status)) {
        // A folder, a device such as /dev/zero, a pipe: nothing that holds a playlist.
        throw SourceError("\"" + path + "\" is not a playlist file (a folder, a device or a pipe)");
    }
    // lexically_normal drops "." and ".." only as text, without following links: "/a/./b/../c.m3u"
    // gives "/a/c.m3u".
    return absolute.lexically_normal().string();
}

std::string NameOfLocation(std::string_view location) {
    std::string_view path = location;
    std::size_t scheme = path.find("://");
    std::string_view host;
    if (scheme != std::string_view::npos) {
        path.remove_prefix(scheme + 3);
        std::size_t slash = path.find('/');
        host = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash);
        path = path.substr(0, path.find_first_of("?#"));
    }
    while (!path.empty() && path.back() == '/') {
        path.remove_suffix(1);
    }
    // When path holds no '/', rfind gives npos, and npos + 1 wraps to 0, so the whole path is the
    // last part.
    std::string_view last = path.substr(path.rfind('/') + 1);
    std::size_t dot = last.rfind('.');
    // A dot in first place, as in ".m3u", is kept, so such a name does not become empty.
    if (dot != std::string_view::npos && dot > 0) {
        last = last.substr(0, dot);
    }
    return std::string(last.empty() ? host : last);
}

SourceList::SourceList(std::filesystem::path folder)
    : folder_(std::move(folder)), file_(folder_ / "sources.xml") {
    std::error_code ec;
    // A failure to check the file counts the same as an absent file: the list starts empty.
    if (!std::filesystem::exists(file_, ec)) {
        return;
    }
    XmlDocument doc = XmlDocument::LoadFileAsUtf8(file_);
    for (XmlNode s = doc.DocumentElement().FirstChild(); !s.IsNull(); s = s.NextSibling()) {
        PlaylistSource source;
        source.key = ElementText(s.FindChild("key"));
        source.name = ElementText(s.FindChild("name"));
        source.location = ElementText(s.FindChild("location"));
        source.etag = ElementText(s.FindChild("etag"));
        source.lastModified = ElementText(s.FindChild("lastModified"));
        source.checked = ElementText(s.FindChild("checked"));
        source.channels = Number(ElementText(s.FindChild("channels")));
        source.skipped = Number(ElementText(s.FindChild("skipped")));
        source.error = ElementText(s.FindChild("error"));
        // A pending shrink is told only by the presence of the shrunkTo element, which Save writes
        // only for one, so a held edition of 0 channels still reads back as pending.
        source.shrinkPending = !s.FindChild("shrunkTo").IsNull();
        source.shrunkTo = Number(ElementText(s.FindChild("shrunkTo")));
        // Every playlistGuide child is read, in document order, so Save and this loop keep the
        // guide links in the same order.
        for (XmlNode g = s.FirstChild(); !g.IsNull(); g = g.NextSibling()) {
            if (g.Name() == "playlistGuide") {
                source.playlistGuides.push_back(ElementText(g));
            }
        }
        source.guideLink = ElementText(s.FindChild("guide"));
        // A source without its key or location cannot be refreshed or told apart.
        if (!source.key.empty() && !source.location.empty() && !Find(source.name)) {
            sources_.push_back(std::move(source));
        }
    }
}

PlaylistSource* SourceList::Find(std::string_view name) {
    auto it = std::find_if(sources_.begin(), sources_.end(),
                           [&](const PlaylistSource& s) { return s.name == name; });
    return it == sources_.end() ? nullptr : &*it;
}

const PlaylistSource* SourceList::Find(std::string_view name) const {
    return const_cast<SourceList*>(this)->Find(name);
}

// The location is normalized before the duplicate check, so "./a.m3u" and the same file given by
// its absolute path are one location. The returned reference points into sources_ and stops being
// valid at the next Add.
PlaylistSource& SourceList::Add(std::string_view location, std::string_view name) {
    PlaylistSource source;
    source.location = SourceLocation(location);
    for (const PlaylistSource& s : sources_) {
        if (s.location == source.location) {
            throw SourceError("\"" + source.location + "\" is already the source \"" + s.name +
                              "\"");
        }
    }
    if (!name.empty()) {
        if (Find(name)) {
            throw SourceError("there is already a source named \"" + std::string(name) + "\"");
        }
        source.name = std::string(name);
    } else {
        const std::string base = NameOfLocation(source.location);
        source.name = base.empty() ? "Playlist" : base;
        // Numbering starts at 2 and goes on until a free name is found: "tv", then "tv (2)", then
        // "tv (3)".
        for (int n = 2; Find(source.name); ++n) {
            source.name = base + " (" + std::to_string(n) + ")";
        }
    }
    // With keys "s1" and "s4" the next key is "s5"; a key whose tail is not a number counts as 0
    // and changes nothing. When the source with the highest key has been removed, that key is
    // handed out again.
    std::size_t next = 1;
    for (const PlaylistSource& s : sources_) {
        if (s.key.size() > 1 && s.key[0] == 's') {
            next = std::max(next, Number(s.key.substr(1)) + 1);
        }
    }
    source.key = "s" + std::to_string(next);
    sources_.push_back(std::move(source));
    return sources_.back();
}

bool SourceList::Remove(std::string_view name) {
    auto it = std::find_if(sources_.begin(), sources_.end(),
                           [&](const PlaylistSource& s) { return s.name == name; });
    if (it == sources_.end()) {
        return false;
    }
    sources_.erase(it);
    return true;
}

void SourceList::Rename(std::string_view name, std::string_view newName) {
    PlaylistSource* source = Find(name);
    if (!source) {
        throw SourceError("there is no source named \"" + std::string(name) + "\"");
    }
    if (newName.empty()) {
        throw SourceError("a source needs a name");
    }
    // Renaming a source to its own name is allowed and changes nothing.
    if (newName != name && Find(newName)) {
        throw SourceError("there is already a source named \"" + std::string(newName) + "\"");
    }
    source->name = std::string(newName);
}

// Every source is written, including one whose error or validators are empty; the guide is written
// only when the user set one, and shrunkTo only for a pending shrink.
void SourceList::Save() const {
    XmlDocument doc;
    XmlNode root = doc.CreateDocumentElement("Sources");
    for (const PlaylistSource& s : sources_) {
        XmlNode r = root.AppendChild("Source");
        Field(r, "key", s.key);
        Field(r, "name", s.name);
        Field(r, "location", s.location);
        Field(r, "etag", s.etag);
        Field(r, "lastModified", s.lastModified);
        Field(r, "checked", s.checked);
        Field(r, "channels", std::to_string(s.channels));
        Field(r, "skipped", std::to_string(s.skipped));
        Field(r, "error", s.error);
        for (const std::string& link : s.playlistGuides) {
            Field(r, "playlistGuide", link);
        }
        if (!s.guideLink.empty()) {
            Field(r, "guide", s.guideLink);
        }
        if (s.shrinkPending) {
            Field(r, "shrunkTo", std::to_string(s.shrunkTo));
        }
    }
    doc.SaveFile(file_);
}

}  // namespace pelnatro
