// A localizer file as found beside the program: loading it never throws, and every text
// of a loaded file can be asked for.
// Dictionary: fuzz/localizer.dict

#include <cstdint>
#include <string>

#include "core/catalogue/XmlDom.h"
#include "core/settings/Applocalizer.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pelnatro;
    const std::filesystem::path& folder = fuzz::ScratchFolder();
    fuzz::WriteScratchFile(folder / "Localizer_eng.xml", fuzz::AsText(data, size));
    CAppLocalizer localizer(folder, "en");
    if (!localizer.Loaded()) {
        return 0;
    }
    for (const char* language : {"English", "French", "German"}) {
        localizer.SelectLanguage(language);
        for (const char* key : {"ChannelsHeader", "RB1", "About", "AddToFav", "Close"}) {
            try {
                (void)localizer.GetText(key);
            } catch (const XmlError&) {
                // a key holding elements
            }
        }
    }
    return 0;
}
