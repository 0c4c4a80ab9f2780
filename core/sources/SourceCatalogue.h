#pragma once
// A playlist source's records in the catalogue document. Its channels carry IDs that start
// with the source's key and ":" ("s2:17"), their genre links the channel's ID and "/" and the
// genre's ID; countries, languages and genres are shared by name with whatever the catalogue
// already holds, and those the playlists add carry IDs that start with "p:" and go when no
// channel refers to them any more. Refreshing or removing one source is a change reply over
// these IDs alone, applied by the catalogue's own merge: another source's records and the
// catalogue service's are never touched, and the service's replies never name a playlist's.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/catalogue/XmlDom.h"
#include "core/sources/M3uPlaylist.h"

namespace pelnatro {

// What a change reply for one source does.
struct SourceChanges {
    std::size_t channels = 0;  // the source's channels afterwards
    std::size_t added = 0;     // channels new to the catalogue
    std::size_t changed = 0;   // channels whose record changed (link, name, ...)
    std::size_t removed = 0;   // channels gone from the playlist
    std::size_t kept = 0;      // channels whose ID carried over
};

// True when id names a record of the source with key.
bool IsSourceRecordId(std::string_view id, std::string_view key);

// The change reply that turns the source's records in the catalogue into the playlist's: a
// series of catalogue documents with ADD and DELETE groups, each of a bounded number of
// records, applied in order. IDs stay: an entry keeps the ID of the channel with its link,
// else of the one channel with its name. changes tells what it does. Every text is made
// plain (PlainText) as it is written, so each document reads as XML whatever the playlist
// held.
std::vector<std::string> SourceChangeReply(std::string_view key, const M3uPlaylist& playlist,
                                           XmlNode catalogueRoot, SourceChanges& changes);

// The change reply that removes every record of the source with key.
std::vector<std::string> SourceRemovalReply(std::string_view key, XmlNode catalogueRoot);

// Applies a change reply made above to the catalogue through the catalogue merge, document
// by document (ADD, then DELETE, section by section). Throws XmlError for a reply that does
// not parse.
void MergeSourceReply(XmlNode catalogueRoot, std::vector<std::string> reply);

// Channels of the source with key in the catalogue.
std::size_t SourceChannelCount(XmlNode catalogueRoot, std::string_view key);

// A catalogue document holding no records, for a folder without DataTV.xml: catalogue
// version "0", so that a catalogue service, once there is one, sends its whole catalogue.
std::string EmptyCatalogueDocument();

}  // namespace pelnatro
