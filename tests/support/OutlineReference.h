#pragma once
// The catalogue outline held against the document reader: what the one-pass outline claims
// must be what reading, looking up and saving the document gives.

#include <string>
#include <string_view>

namespace pelnatro::test {

// What the outline of text may claim, as far as it claims anything.
struct OutlineVerdict {
    bool wellFormed = false;
    bool canonical = false;
    bool versionFound = false;
    // The first claim that the document reader contradicts; "" when none.
    std::string disagreement;
};

// Outlines text and checks every claim against XmlDocument::Parse, FindDataRoot,
// ElementText and Serialize.
OutlineVerdict CheckOutline(std::string_view text);

}  // namespace pelnatro::test
