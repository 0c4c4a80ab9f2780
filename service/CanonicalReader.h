#pragma once
// Reads the service's own canonical documents (see CatalogueFormat.h) without a DOM: walks
// the child elements of a span of bytes. Stored versions are read this way, so that their
// records stay slices of the stored bytes.

#include <stdexcept>
#include <string_view>

namespace pelnatro::service {

// Bytes that do not have the canonical shape (a damaged or hand-edited stored version).
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One element: its name, its whole text and the text between its tags.
struct CanonicalElement {
    std::string_view name;
    std::string_view whole;
    std::string_view content;
};

// Iterates the child elements of one element's content, in document order.
class CanonicalReader {
public:
    explicit CanonicalReader(std::string_view content) : text_(content) {}

    // Moves to the next child element; false after the last. Throws FormatError.
    bool Next(CanonicalElement& element);
    // The first child element named name; throws FormatError when there is none.
    CanonicalElement Find(std::string_view name);

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// The data root of a canonical document (envelope > body > reply > result > data root).
// Throws FormatError.
CanonicalElement CanonicalDataRoot(std::string_view document);

}  // namespace pelnatro::service
