#pragma once
// The records a channel list shows, as one text: held whole, or as stretches of the
// catalogue text put together the first time they are read, so that a start whose lists
// were kept shows its window before it copies them.

#include <mutex>
#include <string>
#include <vector>

#include "core/catalogue/SharedText.h"
#include "core/channels/ChannelListBuilder.h"

namespace pelnatro {

class ListedRecords {
public:
    // Holds records.
    explicit ListedRecords(std::string records = {});
    // The pieces of text in order; a piece not in the text takes its bytes, in order, from
    // ownBytes.
    ListedRecords(SharedText text, std::vector<TextPiece> pieces, std::string ownBytes);
    ListedRecords(const ListedRecords&) = delete;
    ListedRecords& operator=(const ListedRecords&) = delete;

    // The records, put together on the first call (from any thread, once).
    const std::string& Text() const;

private:
    mutable std::once_flag joined_;
    mutable std::string records_;
    SharedText text_;
    std::vector<TextPiece> pieces_;
    std::string ownBytes_;
};

}  // namespace pelnatro
