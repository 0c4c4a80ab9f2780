#pragma once
// Applying an incremental reply of the catalogue service to the catalogue document:
// records added, replaced and deleted by ID, status changes, Versions and HelpLink.

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/catalogue/UpdateSummary.h"
#include "core/catalogue/XmlDom.h"

namespace pelnatro {

// The sections of the ADD and DELETE groups, in the order they are merged.
inline constexpr std::array<std::string_view, 5> kCatalogueSections = {
    "TvChannels", "ChannelToGenre", "Countries", "Languages", "Genres"};

enum class MergeMode { Add, Delete };

// The element's own text (its text children joined; child elements are not read);
// "" for the null node. Never throws.
std::string ElementText(XmlNode node);

// The data root of a catalogue document: the document element's child "soap:Body",
// then the first child element three times. The null node when the nesting is
// incomplete; missing (when given) then names the first element that is missing.
XmlNode FindDataRoot(const XmlDocument& document, std::string* missing = nullptr);

// Merges one reply into one catalogue, both given by their data roots. Each target
// section is indexed by ID once, on first use, and the index is kept current, so a
// whole merge takes time linear in the sizes of the reply and the catalogue.
// Only the catalogue's ADD sections, their status fields, Versions and HelpLink change.
class CatalogueMerge {
public:
    CatalogueMerge(XmlNode catalogueRoot, XmlNode replyRoot);
    ~CatalogueMerge();
    CatalogueMerge(const CatalogueMerge&) = delete;
    CatalogueMerge& operator=(const CatalogueMerge&) = delete;

    // Makes replyRoot the reply the next merges take their records from; the catalogue's
    // indexes stay, so a change given as a series of replies costs what one reply would.
    void SetReply(XmlNode replyRoot) { replyRoot_ = replyRoot; }

    // Applies section of the reply's ADD (mode Add) or DELETE group to the same section
    // of the catalogue's ADD group (created when missing): for each source record in
    // order, every target record with its ID is removed and, in mode Add, a copy of the
    // source record is appended, so a replaced record moves to the end of its section.
    SectionChanges MergeSection(std::string_view section, MergeMode mode);

    // Sets the status field of every TvChannels record named by an entry of the reply's
    // ACTIVITY group (attributes ID and status); entries lacking either are skipped.
    // Returns the number of records set.
    std::size_t ApplyActivity();

    // Replaces the catalogue's Versions and HelpLink groups by copies of the reply's
    // (an empty group when the reply has none), each appended at the end of the root.
    void ReplaceVersionsAndHelpLink();

private:
    class SectionIndex;
    SectionIndex& IndexOf(std::string_view section);

    XmlNode catalogueRoot_;
    XmlNode replyRoot_;
    std::vector<std::unique_ptr<SectionIndex>> indexes_;
};

}  // namespace pelnatro
