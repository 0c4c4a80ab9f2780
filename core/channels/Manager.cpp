#include "core/channels/Manager.h"

#include <system_error>

#include "core/catalogue/CatalogueOutline.h"
#include "core/catalogue/MappedFile.h"

namespace pelnatro {

CPelnatroManager::CPelnatroManager(const std::filesystem::path& folder)
    : file_(folder / "DataTV.xml") {
    std::error_code ec;
    if (std::filesystem::status(file_, ec).type() == std::filesystem::file_type::not_found) {
        return;
    }
    document_ = XmlDocument::LoadFile(file_);
    // Each section is reached from the document element again, as the catalogue's
    // envelope, reply, result and data root nest.
    auto section = [this](std::string_view name) {
        try {
            XmlNode data =
                document_.DocumentElement().Child("soap:Body").ChildAt(0).ChildAt(0).ChildAt(0);
            return data.Child("ADD").Child(name);
        } catch (const XmlError& e) {
            throw XmlError("\"" + file_.string() + "\": " + e.what());
        }
    };
    countries_ = section("Countries");
    channelToGenre_ = section("ChannelToGenre");
    genres_ = section("Genres");
    languages_ = section("Languages");
}

void CPelnatroManager::CheckCatalogue(const std::filesystem::path& folder) {
    const std::filesystem::path file = folder / "DataTV.xml";
    std::error_code ec;
    if (std::filesystem::status(file, ec).type() == std::filesystem::file_type::not_found) {
        return;
    }
    CheckCatalogue(folder, MappedFile(file).bytes());
}

void CPelnatroManager::CheckCatalogue(const std::filesystem::path& folder, std::string_view bytes) {
    const CatalogueOutline outline = OutlineCatalogue(bytes);
    if (!outline.wellFormed || !outline.hasDataRoot) {
        CPelnatroManager check(folder);
    }
}

}  // namespace pelnatro
