// The XML DOM wrapper: parsing arbitrary bytes either succeeds or throws XmlError, both
// parse forms agree, and what Serialize writes parses again to the same bytes.
// Dictionary: fuzz/catalogue.dict

#include <cstdint>
#include <string>
#include <string_view>

#include "core/catalogue/XmlDom.h"
#include "fuzz/FuzzSupport.h"

namespace {

// Reads every element's name, attributes and text, as the program's lookups do.
void Walk(pelnatro::XmlNode node, int depth) {
    for (pelnatro::XmlNode child = node.FirstChild(); !child.IsNull() && depth < 64;
         child = child.NextSibling()) {
        (void)child.Name();
        (void)child.Attribute("ID");
        try {
            (void)child.Text();
        } catch (const pelnatro::XmlError&) {
            // an element holding elements has no text of its own
        }
        Walk(child, depth + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using pelnatro::XmlDocument;
    using pelnatro::fuzz::Require;
    const std::string_view text = pelnatro::fuzz::AsText(data, size);
    std::string saved;
    try {
        XmlDocument doc = XmlDocument::Parse(text, "input");
        Walk(doc.DocumentElement(), 0);
        saved = doc.Serialize();
    } catch (const pelnatro::XmlError& copied) {
        try {
            (void)XmlDocument::ParseOwned(std::string(text), "input");
        } catch (const pelnatro::XmlError& owned) {
            Require(std::string_view(owned.what()) == copied.what(),
                    "Parse and ParseOwned name the same error and place");
            return 0;
        }
        Require(false, "ParseOwned accepts what Parse refused");
    }
    XmlDocument owned = XmlDocument::ParseOwned(std::string(text), "input");
    Require(owned.Serialize() == saved, "Parse and ParseOwned give the same document");

    XmlDocument again = XmlDocument::Parse(saved, "saved");
    Require(again.Serialize() == saved, "a saved document reads back the same");

    // The lookup rule: a missing child is created, empty.
    pelnatro::XmlNode root = again.DocumentElement();
    if (!root.IsNull()) {
        pelnatro::XmlNode made = root.Child("fuzz:Missing").Child("Record");
        Require(!made.IsNull() && made.Text().empty(), "a looked-up child is made empty");
    }
    return 0;
}
