#pragma once
// Bringing the playlist sources of a folder up to date: every source fetched at once, each
// new edition read and turned into a change reply, all of them merged into DataTV.xml with
// one save, favourites following their channels, each source's result in sources.xml and
// Log.xml. A failing source changes nothing stored; an edition that empties a source or
// loses more than half of its channels waits for the user's confirmation.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/catalogue/Xmllogging.h"
#include "core/sources/PlaylistFetch.h"
#include "core/sources/SourceCatalogue.h"

namespace pelnatro {

// What a refresh did with one source.
struct SourceOutcome {
    enum class Result {
        Updated,    // its new edition is in the catalogue
        Unchanged,  // the stored edition is current
        Held,       // a shrunken edition waits for confirmation; the stored channels stay
        Failed,     // nothing changed; message says why
    };
    std::string name;
    Result result = Result::Failed;
    SourceChanges changes;
    std::size_t channelsBefore = 0;
    std::size_t skipped = 0;     // entries of the edition left out
    std::size_t favourites = 0;  // favourites that followed their channel
    std::string message;         // a line for the user
};

class SourcesUpdate {
public:
    // The sources of folder (sources.xml, DataTV.xml, favourites.xml); every step is added
    // to log.
    SourcesUpdate(std::filesystem::path folder, CXMLLog& log);
    // Waits for fetches under way.
    ~SourcesUpdate();
    SourcesUpdate(const SourcesUpdate&) = delete;
    SourcesUpdate& operator=(const SourcesUpdate&) = delete;

    void SetLimits(const FetchLimits& limits) { limits_ = limits; }
    // Told of each source's outcome as soon as it is known (from the calling thread).
    void SetObserver(std::function<void(const SourceOutcome&)> observer) {
        observer_ = std::move(observer);
    }

    // Starts fetching the sources named (every source when names is empty) on threads of
    // their own and returns at once, so that the fetches run beside other work (the
    // catalogue service's update at start); the next Refresh with the same arguments takes
    // what they bring. Throws as Refresh for a name that is no source or an unreadable
    // sources.xml.
    void StartFetch(const std::vector<std::string>& names = {}, bool acceptShrink = false);

    // Refreshes the sources named (every source when names is empty). acceptShrink lets a
    // shrunken edition replace the stored channels. Throws SourceError for a name that is no
    // source; FileError or XmlError when sources.xml, DataTV.xml or favourites.xml cannot be
    // read or saved (nothing is then saved).
    std::vector<SourceOutcome> Refresh(const std::vector<std::string>& names = {},
                                       bool acceptShrink = false);

    // Start-up's single save: merges what StartFetch brought into the catalogue given by its
    // data root (the catalogue service's update calls this just before it saves); Complete
    // then records the outcomes. Does nothing without a fetch started. Throws as Refresh.
    void MergeInto(XmlNode catalogueRoot);
    // Whether MergeInto merged, and Complete is due.
    bool MergedInto() const;
    // After MergeInto: saved tells whether the catalogue it merged into was saved; if so the
    // favourites follow and sources.xml and Log.xml get the outcomes, if not every new
    // edition counts as failed and nothing is kept. Without MergeInto, Refresh().
    std::vector<SourceOutcome> Complete(bool saved);

    // Adds a source (SourceList::Add) and fetches it. Throws SourceError when it cannot be
    // added or its first edition fails or holds no channel: the source is then not kept.
    SourceOutcome Add(std::string_view location, std::string_view name);

    // Removes the source named name and its channels (one save). Favourites of its channels
    // stay. Throws SourceError when there is none; FileError or XmlError as Refresh.
    std::size_t Remove(std::string_view name);

    // Renames a source. Throws SourceError as SourceList::Rename; FileError.
    void Rename(std::string_view name, std::string_view newName);

private:
    struct Pending;
    // Joins the fetches and fetches whole an unchanged edition the catalogue lost.
    void Collect();
    bool HasNewEditions() const;
    // Merges each new edition into root (null when there is none) and takes the favourites'
    // new records.
    void MergeEditions(XmlNode root);
    // Favourites, sources.xml, Log.xml and the observer; ends the fetch.
    std::vector<SourceOutcome> Finish();

    std::filesystem::path folder_;
    std::filesystem::path catalogueFile_;
    CXMLLog& log_;
    FetchLimits limits_;
    std::function<void(const SourceOutcome&)> observer_;
    std::unique_ptr<Pending> pending_;
};

// True when folder has playlist sources and no mod64.dll naming a catalogue service: its
// catalogue then comes from the playlists alone. Throws XmlError or FileError when
// sources.xml cannot be read.
bool PlaylistsOnly(const std::filesystem::path& folder);

// The outcome as one line, naming the source ("Source "News": 120 channels, 3 added, ...").
std::string DescribeOutcome(const SourceOutcome& outcome);

}  // namespace pelnatro
