/*
 * Checks the stored DataTV.xml: a one-pass outline settles most catalogues, and only one it finds
 * ill-formed or without a data root is parsed as a document, whose error then names the file.
 */
#include "core/channels/Manager.h"

#include <system_error>

#include "core/catalogue/CatalogueOutline.h"
#include "core/catalogue/MappedFile.h"
#include "core/catalogue/XmlDom.h"

namespace pelnatro {

void CPelnatroManager::CheckDocument(const std::filesystem::path& file) {
    const XmlDocument document = XmlDocument::LoadFile(file);
    // The data root is reached from the document element by position, as the catalogue's
    // envelope, reply, result and data root nest.
    try {
        // A missing step throws XmlError, which is thrown again with the file's name in front; the
        // element reached is not kept.
        document.DocumentElement().Child("soap:Body").ChildAt(0).ChildAt(0).ChildAt(0);
    } catch (const XmlError& e) {
        throw XmlError("\"" + file.string() + "\": " + e.what());
    }
}

void CPelnatroManager::CheckCatalogue(const std::filesystem::path& folder) {
    const std::filesystem::path file = folder / "DataTV.xml";
    std::error_code ec;
    // Only a file that is not there passes without being read.
    if (std::filesystem::status(file, ec).type() == std::filesystem::file_type::not_found) {
        return;
    }
    CheckCatalogue(folder, MappedFile(file).bytes());
}

void CPelnatroManager::CheckCatalogue(const std::filesystem::path& folder, std::string_view bytes) {
    const CatalogueOutline outline = OutlineCatalogue(bytes);
    if (!outline.wellFormed || !outline.hasDataRoot) {
        // The file is read again from folder, so bytes must be what is stored there.
        CheckDocument(folder / "DataTV.xml");
    }
}

}  // namespace pelnatro
