/*
 * Brings the playlist sources listed in sources.xml into the DataTV.xml catalogue. StartFetch
 * reads the list, picks the sources and starts one thread for each of them to fetch and read its
 * playlist. Collect joins those threads and fetches again, in full, any edition found unchanged
 * whose records the catalogue no longer holds. MergeEditions turns each new edition into a change
 * reply and merges it into a catalogue root, holds back an edition that loses more than half of
 * its channels, and notes the new records of favourites from the merged sources. Finish writes
 * those favourites, saves sources.xml and logs each outcome. Refresh runs the whole process and
 * saves the catalogue itself. MergeInto followed by Complete instead merges into a catalogue that
 * the caller saves. pending_ carries the state from one call to the next.
 */
#include "core/sources/SourcesUpdate.h"

#include <ctime>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "core/catalogue/CatalogueMerge.h"
#include "core/catalogue/CatalogueText.h"
#include "core/catalogue/MappedFile.h"
#include "core/catalogue/TextFile.h"
#include "core/channels/FavouritesStore.h"

namespace pelnatro {

namespace {

// Skipped entries named one by one in the log; the rest are counted.
constexpr std::size_t kSkippedLinesLogged = 200;

// gmtime_r is the POSIX form of gmtime, which fills utc in place; the text has the layout of
// PlaylistSource::checked.
std::string NowText() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
    return text;
}

// A fetch and its reading, done on a thread of its own.
struct Fetched {
    // When true, the fetch asks for the edition only if it is newer than the one whose validators
    // the source keeps.
    bool conditional = false;
    // Empty when the fetch or its reading failed; error then holds why.
    std::optional<PlaylistEdition> edition;
    M3uPlaylist playlist;
    std::string error;
};

// A plain text search of the catalogue's bytes, without parsing, so it finds only IDs written as
// "<ID>" with nothing between the tag and the value. The ':' keeps key "s1" from matching the
// records of "s12".
bool HoldsRecordsOf(std::string_view catalogue, std::string_view key) {
    std::string tag = "<ID>";
    tag += key;
    tag += ':';
    return catalogue.find(tag) != std::string_view::npos;
}

// With 250 skipped entries the text names the first 200 by line and reason, then adds "and 50
// more".
std::string SkippedText(const PlaylistSource& source, const M3uPlaylist& playlist) {
    std::string text = "Source \"" + source.name +
                       "\": " + std::to_string(playlist.skipped.size()) + " entries left out:";
    for (std::size_t i = 0; i < playlist.skipped.size() && i < kSkippedLinesLogged; ++i) {
        text += " line " + std::to_string(playlist.skipped[i].line) + " (" +
                playlist.skipped[i].reason + ");";
    }
    if (playlist.skipped.size() > kSkippedLinesLogged) {
        text += " and " + std::to_string(playlist.skipped.size() - kSkippedLinesLogged) + " more";
    }
    return text;
}

// "1 channel", "2 channels".
std::string ChannelCount(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " channel" : " channels");
}

}  // namespace

// A failed outcome's message already names the source, so it is returned as it stands.
std::string DescribeOutcome(const SourceOutcome& o) {
    const std::string source = "Source \"" + o.name + "\": ";
    switch (o.result) {
        case SourceOutcome::Result::Updated: {
            std::string text = source + ChannelCount(o.changes.channels) + " (" +
                               std::to_string(o.changes.added) + " added, " +
                               std::to_string(o.changes.changed) + " changed, " +
                               std::to_string(o.changes.removed) + " removed)";
            if (o.skipped > 0) {
                text += ", " + std::to_string(o.skipped) +
                        (o.skipped == 1 ? " entry" : " entries") + " left out (see Log.xml)";
            }
            return text;
        }
        case SourceOutcome::Result::Unchanged:
            return source + "unchanged, " + ChannelCount(o.channelsBefore);
        case SourceOutcome::Result::Held:
            return source + "the new edition has " + ChannelCount(o.changes.channels) +
                   " instead of " + std::to_string(o.channelsBefore) +
                   "; the stored channels are kept until the refresh is confirmed";
        case SourceOutcome::Result::Failed:
            break;
    }
    return o.message;
}

// True when the folder has no mod64.dll and sources.xml lists at least one source; a failure to
// check for the file counts as absent, and a sources.xml that cannot be read throws from the
// SourceList constructor.
bool PlaylistsOnly(const std::filesystem::path& folder) {
    std::error_code ec;
    return !std::filesystem::exists(folder / "mod64.dll", ec) &&
           !SourceList(folder).Sources().empty();
}

SourcesUpdate::SourcesUpdate(std::filesystem::path folder, CXMLLog& log)
    : folder_(std::move(folder)), catalogueFile_(folder_ / "DataTV.xml"), log_(log) {}

namespace {

// Fetches and reads one source's edition; a failure is kept in f.
void FetchInto(const PlaylistSource& source, const FetchLimits& limits, Fetched& f) {
    // All three fields are cleared first, because Collect calls this again on a Fetched that has
    // already been filled.
    f.edition.reset();
    f.error.clear();
    f.playlist = M3uPlaylist();
    try {
        f.edition = FetchPlaylist(source, f.conditional, limits);
        if (!f.edition->unchanged) {
            // A playlist from the web may give links relative to its own.
            f.playlist = ParseM3uPlaylist(f.edition->body, f.edition->link);
            // Once the entries are read, the body's memory is freed; from then on, only the parsed
            // playlist holds the edition.
            f.edition->body = std::string();
            // A header with no entries passes here; MergeEditions then decides on an edition that
            // has no channels.
            if (f.playlist.entries.empty() && !f.playlist.hasHeader) {
                throw SourceError("source \"" + source.name + "\" (" + source.location +
                                  "): it is not a playlist (no #EXTM3U line and no playable "
                                  "entry)");
            }
        }
    } catch (const std::exception& e) {
        f.edition.reset();
        f.error = e.what();
    }
}

}  // namespace

// Fetches under way: the sources file as read, the sources chosen and their threads.
struct SourcesUpdate::Pending {
    // The list is read once, at construction; chosen points into its sources, which stay in place
    // because the list is not changed while the Pending lives.
    explicit Pending(const std::filesystem::path& folder) : list(folder) {}
    // Joining in the destructor keeps any thread from writing into fetched after it is gone.
    ~Pending() { Join(); }
    void Join() {
        for (std::thread& t : threads) {
            t.join();
        }
        threads.clear();
    }

    std::vector<std::string> names;
    bool acceptShrink = false;
    SourceList list;
    std::vector<PlaylistSource*> chosen;
    std::vector<Fetched> fetched;
    std::vector<std::thread> threads;
    bool collected = false;   // joined, and unchanged editions checked again
    bool mergedInto = false;  // merged into a catalogue another saves
    std::vector<SourceOutcome> outcomes;
    // Keys of the sources whose change reply was merged; only their favourites are followed.
    std::unordered_set<std::string> mergedKeys;
    // The new record of each favourite of a merged source, by ID ("" when it is gone).
    std::unordered_map<std::string, std::string> favouriteRecords;
};

SourcesUpdate::~SourcesUpdate() = default;

void SourcesUpdate::StartFetch(const std::vector<std::string>& names, bool acceptShrink) {
    // Dropping the earlier Pending joins its threads before the new fetches start.
    pending_.reset();
    auto pending = std::make_unique<Pending>(folder_);
    pending->names = names;
    pending->acceptShrink = acceptShrink;
    SourceList& list = pending->list;
    std::vector<PlaylistSource*>& chosen = pending->chosen;
    if (names.empty()) {
        for (const PlaylistSource& s : list.Sources()) {
            // Names are unique after the constructor, so Find gives back this very source.
            chosen.push_back(list.Find(s.name));
        }
    } else {
        for (const std::string& name : names) {
            PlaylistSource* s = list.Find(name);
            if (!s) {
                // The throw comes before any thread starts, and pending_ was already reset, so
                // nothing is left pending.
                throw SourceError("there is no source named \"" + name + "\"");
            }
            chosen.push_back(s);
        }
    }
    // An edition is asked for only when it is newer than the one in the catalogue, and the
    // catalogue still holds it (a catalogue service's whole catalogue replaces the file;
    // Refresh looks again once the fetches are done).
    pending->fetched.resize(chosen.size());
    {
        std::error_code ec;
        std::unique_ptr<MappedFile> stored;
        if (std::filesystem::exists(catalogueFile_, ec)) {
            stored = std::make_unique<MappedFile>(catalogueFile_);
        }
        for (std::size_t i = 0; i < chosen.size(); ++i) {
            const PlaylistSource& s = *chosen[i];
            // A held edition is always fetched in full so it can be judged again, and so is the
            // edition of a source that has channels while the catalogue no longer holds its
            // records.
            pending->fetched[i].conditional =
                !s.shrinkPending &&
                (s.channels == 0 || (stored && HoldsRecordsOf(stored->bytes(), s.key)));
        }
    }
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        pending->threads.emplace_back(
            [this, p = pending.get(), i] { FetchInto(*p->chosen[i], limits_, p->fetched[i]); });
    }
    pending_ = std::move(pending);
}

void SourcesUpdate::Collect() {
    Pending& p = *pending_;
    // Join runs on every call, and finds nothing to do once the threads are cleared; collected
    // keeps the check below to one run for each Pending.
    p.Join();
    if (p.collected) {
        return;
    }
    p.collected = true;
    // An edition found unchanged while the catalogue was being replaced: the catalogue may
    // not hold it any more, and then it is fetched whole.
    std::error_code ec;
    std::unique_ptr<MappedFile> stored;
    if (std::filesystem::exists(catalogueFile_, ec)) {
        stored = std::make_unique<MappedFile>(catalogueFile_);
    }
    for (std::size_t i = 0; i < p.chosen.size(); ++i) {
        Fetched& f = p.fetched[i];
        // The full fetch runs here on the calling thread, one source after the other.
        if (f.edition && f.edition->unchanged && p.chosen[i]->channels > 0 &&
            !(stored && HoldsRecordsOf(stored->bytes(), p.chosen[i]->key))) {
            f.conditional = false;
            FetchInto(*p.chosen[i], limits_, f);
        }
    }
}

bool SourcesUpdate::HasNewEditions() const {
    for (const Fetched& f : pending_->fetched) {
        if (f.edition && !f.edition->unchanged) {
            return true;
        }
    }
    return false;
}

// Refresh passes a null root when no edition is new; then every source is either failed or
// unchanged and reaches the continue steps before SourceChangeReply.
void SourcesUpdate::MergeEditions(XmlNode root) {
    Pending& p = *pending_;
    p.outcomes.assign(p.chosen.size(), SourceOutcome());
    const std::string now = NowText();
    for (std::size_t i = 0; i < p.chosen.size(); ++i) {
        PlaylistSource& s = *p.chosen[i];
        Fetched& f = p.fetched[i];
        SourceOutcome& o = p.outcomes[i];
        o.name = s.name;
        o.channelsBefore = s.channels;
        if (!f.edition) {
            o.result = SourceOutcome::Result::Failed;
            o.message = f.error;
            s.error = f.error;
            continue;
        }
        if (f.edition->unchanged) {
            o.result = SourceOutcome::Result::Unchanged;
            o.changes.channels = s.channels;
            s.error.clear();
            s.checked = now;
            continue;
        }
        std::vector<std::string> reply = SourceChangeReply(s.key, f.playlist, root, o.changes);
        // Taken from the catalogue rather than from sources.xml: the channels kept plus those
        // removed are the source's records before the merge.
        o.channelsBefore = o.changes.kept + o.changes.removed;
        o.skipped = f.playlist.skipped.size();
        if (!f.playlist.skipped.empty()) {
            log_.AddRecord(SkippedText(s, f.playlist));
        }
        const std::size_t after = o.changes.channels;
        // sources.xml keeps its validators, so the next refresh asks for the same edition again.
        if (after == 0 && o.channelsBefore == 0) {
            // Nothing to keep and nothing to lose: an edition without a playable entry is
            // refused, and no file is written for it.
            o.result = SourceOutcome::Result::Failed;
            o.message = "source \"" + s.name + "\" (" + s.location +
                        "): the playlist holds no playable entry";
            s.error = o.message;
            continue;
        }
        // Before 100 and after 49: 98 < 100, so it counts as shrunk; after 50 gives 100, which is
        // not below 100. A source with no channels before never counts as shrunk.
        const bool shrunk = o.channelsBefore > 0 && (after == 0 || after * 2 < o.channelsBefore);
        // The catalogue and the validators are left as they are; shrinkPending makes the next
        // StartFetch fetch this source in full.
        if (shrunk && !p.acceptShrink) {
            o.result = SourceOutcome::Result::Held;
            s.shrinkPending = true;
            s.shrunkTo = after;
            s.error.clear();
            s.checked = now;
            continue;
        }
        // The guide links are moved out before the playlist is dropped, since they go into
        // sources.xml below.
        std::vector<std::string> guides = std::move(f.playlist.guideLinks);
        f.playlist = M3uPlaylist();  // its records are in the reply now
        MergeSourceReply(root, std::move(reply));
        p.mergedKeys.insert(s.key);
        o.result = SourceOutcome::Result::Updated;
        s.channels = after;
        s.skipped = o.skipped;
        s.etag = f.edition->etag;
        s.lastModified = f.edition->lastModified;
        s.playlistGuides = std::move(guides);
        s.shrinkPending = false;
        s.shrunkTo = 0;
        s.error.clear();
        s.checked = now;
    }
    if (p.mergedKeys.empty()) {
        return;
    }
    // Favourites are copies: the copy of a channel whose record changed follows it, so that
    // a favourite never keeps a link its source no longer has. Their new records are taken
    // now, and written once the catalogue is saved.
    FavouritesStore favourites(folder_ / "favourites.xml");
    RecordScanner scanner(favourites.Text());
    std::string_view record;
    while (scanner.Next(record)) {
        std::string id(FieldValue(record, "ID"));
        const std::size_t colon = id.find(':');
        // Only IDs whose part before the first ':' is a merged source's key are followed; each one
        // starts as "" and keeps it when the merged catalogue has no such record.
        if (colon != std::string::npos && p.mergedKeys.contains(id.substr(0, colon))) {
            p.favouriteRecords.emplace(std::move(id), std::string());
        }
    }
    if (!p.favouriteRecords.empty()) {
        // Looks through the catalogue's ADD/TvChannels records after every merge above.
        for (XmlNode r = root.FindChild("ADD").FindChild("TvChannels").FirstChild(); !r.IsNull();
             r = r.NextSibling()) {
            auto it = p.favouriteRecords.find(ElementText(r.FindChild("ID")));
            if (it != p.favouriteRecords.end()) {
                it->second = r.Serialize();
            }
        }
    }
}

std::vector<SourceOutcome> SourcesUpdate::Finish() {
    // pending_ is taken at once, so this update is over even when a write below throws.
    const std::unique_ptr<Pending> pending = std::move(pending_);
    Pending& p = *pending;
    if (!p.favouriteRecords.empty()) {
        FavouritesStore favourites(folder_ / "favourites.xml");
        std::unordered_map<std::string, std::size_t> followed;
        favourites.ReplaceRecords([&](std::string_view record) -> std::optional<std::string> {
            const std::string id(FieldValue(record, "ID"));
            auto it = p.favouriteRecords.find(id);
            // A favourite whose record has gone is left as it is, and one whose text is unchanged
            // is not rewritten.
            if (it == p.favouriteRecords.end() || it->second.empty() || it->second == record) {
                return std::nullopt;  // not a refreshed source's, gone, or the same
            }
            // The count goes under the ID's part before its ':', which is the source's key.
            ++followed[id.substr(0, id.find(':'))];
            return it->second;
        });
        for (std::size_t i = 0; i < p.chosen.size(); ++i) {
            // outcomes and chosen share their order; a source with no followed favourite gets 0
            // from the map's default.
            p.outcomes[i].favourites = followed[p.chosen[i]->key];
        }
    }
    // sources.xml is saved only after the favourites, and before the outcomes are logged and
    // passed to the observer in the order of the chosen sources.
    p.list.Save();
    for (const SourceOutcome& o : p.outcomes) {
        log_.AddRecord(DescribeOutcome(o));
        if (observer_) {
            observer_(o);
        }
    }
    return std::move(p.outcomes);
}

std::vector<SourceOutcome> SourcesUpdate::Refresh(const std::vector<std::string>& names,
                                                  bool acceptShrink) {
    // A pending fetch is used only when it was started for the same names and the same
    // acceptShrink, and was not already merged into another catalogue.
    if (!pending_ || pending_->names != names || pending_->acceptShrink != acceptShrink ||
        pending_->mergedInto) {
        StartFetch(names, acceptShrink);
    }
    Collect();
    if (pending_->chosen.empty()) {
        pending_.reset();
        return {};
    }
    // Every new edition goes into the catalogue in memory; the file is written once.
    XmlDocument catalogue;
    XmlNode root;
    // The catalogue is loaded only when some edition is new; otherwise root stays null.
    if (HasNewEditions()) {
        std::error_code ec;
        catalogue = std::filesystem::exists(catalogueFile_, ec)
                        ? XmlDocument::LoadFile(catalogueFile_)
                        : XmlDocument::ParseOwned(EmptyCatalogueDocument(), "new catalogue");
        std::string missing;
        root = FindDataRoot(catalogue, &missing);
        if (root.IsNull()) {
            throw XmlError("\"" + catalogueFile_.string() + "\" lacks " + missing);
        }
    }
    MergeEditions(root);
    // Held, failed and unchanged sources leave the file untouched.
    if (!pending_->mergedKeys.empty()) {
        catalogue.SaveFile(catalogueFile_);
    }
    return Finish();
}

// The caller saves the catalogue that catalogueRoot belongs to, then reports with Complete whether
// that worked.
void SourcesUpdate::MergeInto(XmlNode catalogueRoot) {
    if (!pending_ || pending_->mergedInto) {
        return;
    }
    Collect();
    pending_->mergedInto = true;
    MergeEditions(catalogueRoot);
}

bool SourcesUpdate::MergedInto() const {
    return pending_ && pending_->mergedInto;
}

std::vector<SourceOutcome> SourcesUpdate::Complete(bool saved) {
    if (!MergedInto()) {
        // Without MergeInto, a plain Refresh with its default arguments.
        return Refresh();
    }
    if (saved) {
        return Finish();
    }
    // The catalogue they went into was not saved: nothing of them is kept, and the next
    // refresh asks again.
    const std::unique_ptr<Pending> pending = std::move(pending_);
    for (SourceOutcome& o : pending->outcomes) {
        if (o.result == SourceOutcome::Result::Updated) {
            o.result = SourceOutcome::Result::Failed;
            o.message = "Source \"" + o.name +
                        "\": its new edition was not saved, as the catalogue could not be";
        }
        log_.AddRecord(DescribeOutcome(o));
    }
    return std::move(pending->outcomes);
}

SourceOutcome SourcesUpdate::Add(std::string_view location, std::string_view name) {
    // A source that cannot be added leaves sources.xml as it was, or absent.
    const std::filesystem::path listFile = folder_ / "sources.xml";
    // The list's bytes before the Add, so that a failure can put them back.
    std::optional<std::string> listBefore;
    if (std::error_code ec; std::filesystem::exists(listFile, ec)) {
        listBefore = ReadFileBytes(listFile);
    }
    const auto restoreList = [&] {
        if (listBefore) {
            WriteFileAtomic(listFile, *listBefore);
        } else {
            std::error_code ec;
            std::filesystem::remove(listFile, ec);
        }
    };
    std::string added;
    {
        SourceList list(folder_);
        added = list.Add(location, name).name;
        // Saved at this point because Refresh's StartFetch reads sources.xml from the folder
        // again.
        list.Save();
    }
    std::vector<SourceOutcome> outcomes;
    try {
        outcomes = Refresh({added});
    } catch (...) {
        restoreList();
        throw;
    }
    SourceOutcome& o = outcomes.front();
    // A new source had no channels before, so its edition is never held; it is refused when it
    // failed or brought no channel.
    if (o.result == SourceOutcome::Result::Failed || o.changes.channels == 0) {
        restoreList();
        throw SourceError(o.result == SourceOutcome::Result::Failed
                              ? o.message
                              : "source \"" + added + "\": the playlist holds no playable entry");
    }
    return o;
}

std::size_t SourcesUpdate::Remove(std::string_view name) {
    SourceList list(folder_);
    const PlaylistSource* s = list.Find(name);
    if (!s) {
        throw SourceError("there is no source named \"" + std::string(name) + "\"");
    }
    std::size_t removed = 0;
    std::error_code ec;
    // The records go before the source leaves the list; the catalogue is written only when it
    // holds some of them, and a catalogue without a data root is left unchanged.
    if (std::filesystem::exists(catalogueFile_, ec)) {
        XmlDocument catalogue = XmlDocument::LoadFile(catalogueFile_);
        XmlNode root = FindDataRoot(catalogue);
        if (!root.IsNull()) {
            removed = SourceChannelCount(root, s->key);
            if (removed > 0) {
                MergeSourceReply(root, SourceRemovalReply(s->key, root));
                catalogue.SaveFile(catalogueFile_);
            }
        }
    }
    log_.AddRecord("Source \"" + std::string(name) + "\" removed with its " +
                   ChannelCount(removed));
    list.Remove(name);
    // The source is dropped and the list saved even when the catalogue held none of its channels.
    list.Save();
    return removed;
}

// Reads the list again, renames and saves it at once; the catalogue's records carry the key, so
// they are not touched.
void SourcesUpdate::Rename(std::string_view name, std::string_view newName) {
    SourceList list(folder_);
    list.Rename(name, newName);
    list.Save();
}

}  // namespace pelnatro
