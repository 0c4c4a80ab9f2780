// The merge of an incremental reply into a stored catalogue, both arbitrary documents
// (reply, then a NUL byte, then the catalogue): it never fails on their contents, and what
// the reply deletes is gone from the catalogue.
// Dictionary: fuzz/catalogue_reply.dict

#include <cstdint>
#include <set>
#include <string>

#include "core/catalogue/CatalogueMerge.h"
#include "core/catalogue/XmlDom.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pelnatro;
    const std::vector<std::string_view> parts = fuzz::SplitAtNul(fuzz::AsText(data, size), 2);
    XmlDocument reply;
    XmlDocument catalogue;
    try {
        reply = XmlDocument::Parse(parts[0], "reply");
        catalogue = XmlDocument::Parse(parts[1], "catalogue");
    } catch (const XmlError&) {
        return 0;
    }
    XmlNode replyRoot = FindDataRoot(reply);
    XmlNode catalogueRoot = FindDataRoot(catalogue);
    if (replyRoot.IsNull() || catalogueRoot.IsNull()) {
        return 0;
    }
    {
        CatalogueMerge merge(catalogueRoot, replyRoot);
        for (MergeMode mode : {MergeMode::Add, MergeMode::Delete}) {
            for (std::string_view section : kCatalogueSections) {
                (void)merge.MergeSection(section, mode);
            }
        }
        (void)merge.ApplyActivity();
        merge.ReplaceVersionsAndHelpLink();
    }
    // What the reply deletes is gone, whatever it added under the same ID.
    for (std::string_view section : kCatalogueSections) {
        std::set<std::string> deleted;
        for (XmlNode r = replyRoot.FindChild("DELETE").FindChild(section).FirstChild(); !r.IsNull();
             r = r.NextSibling()) {
            deleted.insert(ElementText(r.FindChild("ID")));
        }
        for (XmlNode r = catalogueRoot.FindChild("ADD").FindChild(section).FirstChild();
             !r.IsNull(); r = r.NextSibling()) {
            fuzz::Require(!deleted.contains(ElementText(r.FindChild("ID"))),
                          "no record the reply deletes is left");
        }
    }
    XmlDocument again = XmlDocument::Parse(catalogue.Serialize(), "merged");
    fuzz::Require(!FindDataRoot(again).IsNull(), "the merged catalogue keeps its data root");
    return 0;
}
