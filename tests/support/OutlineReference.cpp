/*
 * Runs the one-pass outline over a text, then replays each of its claims with the document reader:
 * parsing, finding the data root, reading the version ID, saving, and walking the data root's last
 * children and ADD sections. The checks run in a fixed order and stop at the first contradiction,
 * so the verdict names at most one disagreement. A text the outline does not call canonical is
 * checked only up to its version ID.
 */
#include "support/OutlineReference.h"

#include <optional>

#include "core/catalogue/CatalogueMerge.h"
#include "core/catalogue/CatalogueOutline.h"
#include "core/catalogue/XmlDom.h"

namespace pelnatro::test {

namespace {

// Whether the view is the whole of node as saving writes it (both empty for a null node).
bool SameElement(std::string_view view, XmlNode node) {
    return node.IsNull() ? view.empty() : view == node.Serialize();
}

}  // namespace

OutlineVerdict CheckOutline(std::string_view text) {
    const CatalogueOutline outline = OutlineCatalogue(text);
    OutlineVerdict verdict;
    verdict.wellFormed = outline.wellFormed;
    verdict.canonical = outline.canonical;
    verdict.versionFound = outline.versionId.has_value();
    if (!outline.wellFormed) {
        // A text not known to be well-formed may carry no other claim, and the reader is never
        // consulted for it.
        if (outline.canonical || outline.versionId || outline.hasDataRoot) {
            verdict.disagreement = "claims beyond a text not known to be well-formed";
        }
        return verdict;
    }
    std::optional<XmlDocument> document;
    try {
        // Held in an optional so the document can be built inside the try and still be used after
        // it.
        document.emplace(XmlDocument::Parse(text, "outlined"));
    } catch (const XmlError& e) {
        verdict.disagreement =
            std::string("called well-formed, but the reader refuses: ") + e.what();
        return verdict;
    }
    const XmlNode root = FindDataRoot(*document);
    if (outline.hasDataRoot != !root.IsNull()) {
        verdict.disagreement = "data root found by one and not the other";
        return verdict;
    }
    const XmlNode versions = root.FindChild("Versions");
    const XmlNode help = root.FindChild("HelpLink");
    if (outline.versionId &&
        *outline.versionId != ElementText(versions.FirstChild().FindChild("ID"))) {
        verdict.disagreement = "another version ID";
        return verdict;
    }
    if (!outline.canonical) {
        return verdict;
    }
    if (document->Serialize() != text) {
        verdict.disagreement = "called canonical, but saving writes other bytes";
        return verdict;
    }
    if (!SameElement(outline.versions, versions) || !SameElement(outline.helpLink, help)) {
        verdict.disagreement = "another Versions or HelpLink element";
        return verdict;
    }
    // The last two children, with nothing after or between them.
    XmlNode last;
    XmlNode beforeLast;
    // The raw node's last_child counts every node kind, so a trailing text or comment node leaves
    // both expected views empty.
    const pugi::xml_node tail = root.raw().last_child();
    if (tail.type() == pugi::node_element) {
        last = XmlNode(tail);
        if (tail.previous_sibling().type() == pugi::node_element) {
            beforeLast = XmlNode(tail.previous_sibling());
        }
    }
    if (!SameElement(outline.lastChild, last) ||
        !SameElement(outline.childBeforeLast, beforeLast)) {
        verdict.disagreement = "other last children of the data root";
        return verdict;
    }
    XmlNode add = root.FindChild("ADD");
    std::size_t sections = 0;
    for (XmlNode child = add.FirstChild(); !child.IsNull(); child = child.NextSibling()) {
        if (sections >= outline.addSections.size() ||
            outline.addSections[sections] != child.Name()) {
            verdict.disagreement = "other ADD sections";
            return verdict;
        }
        ++sections;
    }
    // The loop catches reader sections the outline lacks; this catches an outline that lists more,
    // and requires hasAdd to hold exactly when ADD exists.
    if (sections != outline.addSections.size() || outline.hasAdd == add.IsNull()) {
        verdict.disagreement = "other ADD sections";
    }
    return verdict;
}

}  // namespace pelnatro::test
