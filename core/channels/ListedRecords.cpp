/*
 * Joins a channel list's records once, from any thread, out of pieces of the shared catalogue text
 * and its own bytes, or holds them ready-made.
 */
#include "core/channels/ListedRecords.h"

#include "core/catalogue/HugePageMemory.h"

namespace pelnatro {

ListedRecords::ListedRecords(std::string records) : records_(std::move(records)) {
    // Spending the flag on an empty call keeps Text from rebuilding records_, which already holds
    // the text.
    std::call_once(joined_, [] {});
}

ListedRecords::ListedRecords(SharedText text, std::vector<TextPiece> pieces, std::string ownBytes)
    : text_(std::move(text)), pieces_(std::move(pieces)), ownBytes_(std::move(ownBytes)) {}

const std::string& ListedRecords::Text() const {
    std::call_once(joined_, [this] {
        std::size_t total = 0;
        for (const TextPiece& piece : pieces_) {
            total += piece.size;
        }
        records_.reserve(total);
        AdviseHugePages(records_.data(), records_.capacity());
        const std::string_view text = text_.view();
        std::size_t own = 0;
        // Pieces outside the text take the next piece.size bytes of ownBytes_: sizes 3 and then 5
        // take bytes 0 to 2 and then 3 to 7.
        for (const TextPiece& piece : pieces_) {
            if (piece.offset == TextPiece::kNotInText) {
                records_.append(ownBytes_, own, piece.size);
                own += piece.size;
            } else {
                records_.append(text.substr(piece.offset, piece.size));
            }
        }
    });
    return records_;
}

}  // namespace pelnatro
