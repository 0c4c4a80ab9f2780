// Catalogue and settings files in any encoding: the encoding is told from the bytes, the
// text converted to UTF-8 and parsed; failures are XmlError only, and wide text comes out as
// well-formed UTF-8.
// Dictionary: fuzz/xml_encoding.dict

#include <cstdint>
#include <string>

#include "core/catalogue/XmlDom.h"
#include "core/catalogue/XmlEncoding.h"
#include "fuzz/FuzzSupport.h"
#include "service/CatalogueFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pelnatro;
    const std::string_view bytes = fuzz::AsText(data, size);
    std::string utf8;
    try {
        utf8 = XmlTextToUtf8(bytes, "input");
    } catch (const XmlError&) {
        return 0;
    }
    // Wide text named by its byte-order mark is converted, whatever it holds.
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF") ||
        bytes.starts_with(std::string_view("\0\0\xFE\xFF", 4))) {
        std::size_t bad = 0;
        fuzz::Require(service::IsValidUtf8(utf8, bad), "converted wide text is UTF-8");
    }

    static const std::filesystem::path file = fuzz::ScratchFolder() / "encoded.xml";
    fuzz::WriteScratchFile(file, bytes);
    try {
        XmlDocument doc = XmlDocument::LoadFileAsUtf8(file);
        (void)doc.Serialize();
    } catch (const XmlError&) {
        // malformed after conversion
    }
    return 0;
}
