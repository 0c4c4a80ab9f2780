#pragma once
// What one pass over a stored catalogue's text tells without building its document: that
// the document reader will take it, that saving it would write the same bytes, its
// version and where its Versions and HelpLink groups stand. A start whose catalogue is
// up to date needs no more than this.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelnatro {

struct CatalogueOutline {
    // True only when XmlDocument::Parse is certain to accept the text. False means "not
    // known": the text may still be well-formed in a form this pass does not follow
    // (comments, CDATA, processing instructions, names beyond ASCII, ...).
    bool wellFormed = false;
    // True only when the text is well-formed and saving its document writes exactly the
    // text again.
    bool canonical = false;
    // The data root (see FindDataRoot) was found.
    bool hasDataRoot = false;
    // The ID text of the first record of the data root's Versions group, when found and
    // plain (no references, markup or blanks in it).
    std::optional<std::string> versionId;
    // The whole elements of the data root's first Versions and first HelpLink children;
    // empty when missing.
    std::string_view versions;
    std::string_view helpLink;
    // The data root's last child when it is an element with nothing after it, and the
    // element right before that one; each empty when not so.
    std::string_view lastChild;
    std::string_view childBeforeLast;
    // The names of the child elements of the data root's first ADD child.
    std::vector<std::string_view> addSections;
    bool hasAdd = false;
};

// Reads text once, in time linear in its size. The views point into text.
CatalogueOutline OutlineCatalogue(std::string_view text);

}  // namespace pelnatro
