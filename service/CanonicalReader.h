#pragma once
// Reads the service's own canonical documents (see CatalogueFormat.h) without a DOM: one
// pass over their tags. Stored versions are read this way, so that their records stay
// slices of the stored bytes.

#include <cstddef>
#include <stdexcept>
#include <string_view>

namespace pelnatro::service {

// Bytes that do not have the canonical shape (a damaged or hand-edited stored version).
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One tag: "<name ...>", "</name>" or "<name .../>"; begin and end delimit it in the text.
struct CanonicalTag {
    enum class Kind { Open, Close, Empty };
    Kind kind = Kind::Open;
    std::string_view name;
    std::size_t begin = 0;
    std::size_t end = 0;
};

// Walks the tags of a canonical document in order, skipping texts and the declaration.
class CanonicalTagReader {
public:
    explicit CanonicalTagReader(std::string_view text) : text_(text) {}

    // Moves to the next tag; false at the end of the text. Throws FormatError for an
    // unterminated tag, a comment or a CDATA section.
    bool Next(CanonicalTag& tag);

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace pelnatro::service
