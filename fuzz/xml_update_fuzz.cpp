// The update client's handling of the service's reply: the reply (before the first NUL byte)
// and the stored catalogue DataTV.xml (after it, absent when there is no NUL) are arbitrary.
// The run never throws; it succeeds, or fails naming why and leaves the catalogue readable
// as it was.
// Dictionary: fuzz/catalogue_reply.dict

#include <cstdint>
#include <filesystem>
#include <string>

#include "core/catalogue/CatalogueMerge.h"
#include "core/catalogue/XmlDom.h"
#include "core/catalogue/Xmlupdate.h"
#include "core/settings/Settings.h"
#include "core/settings/SettingsKeys.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pelnatro;
    const std::string_view input = fuzz::AsText(data, size);
    const std::size_t nul = input.find('\0');
    const std::filesystem::path& folder = fuzz::ScratchFolder();
    const std::filesystem::path catalogue = folder / "DataTV.xml";
    std::error_code ec;
    std::filesystem::remove(catalogue, ec);
    std::filesystem::remove(folder / "img.jpg", ec);
    if (nul != std::string_view::npos) {
        fuzz::WriteScratchFile(catalogue, input.substr(nul + 1));
    }

    CXMLUpdate update(folder, CSettings(folder).ReadValue(kGuidKey));
    update.SetMainVersion("4");
    update.SetMinorVersion("8");
    update.RunWithReply(std::string(input.substr(0, nul)));
    if (update.Succeeded()) {
        XmlDocument stored = XmlDocument::LoadFile(catalogue);
        fuzz::Require(!FindDataRoot(stored).IsNull(), "an updated catalogue has its data root");
        (void)update.HelpLinkValue("link");
        (void)update.BannerLink();
    } else {
        fuzz::Require(!update.FailureReason().empty(), "a failed update says why");
        if (nul != std::string_view::npos) {
            fuzz::Require(std::filesystem::exists(catalogue), "a failed update keeps the file");
        }
    }
    return 0;
}
