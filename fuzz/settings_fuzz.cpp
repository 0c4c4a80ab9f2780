// settings.xml as found on disk: read as it stands, then opened by the program (created
// or repaired); failures are XmlError or FileError only, and a repaired file reads back.
// Dictionary: fuzz/settings.dict

#include <cstdint>
#include <string>

#include "core/catalogue/TextFile.h"
#include "core/catalogue/XmlDom.h"
#include "core/settings/Settings.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pelnatro;
    const std::filesystem::path& folder = fuzz::ScratchFolder();
    fuzz::WriteScratchFile(folder / "settings.xml", fuzz::AsText(data, size));
    try {
        CSettings look(folder, SettingsAccess::ReadOnly);
        for (const char* key : {"skin", "Language", "GUID", "Recorder"}) {
            (void)look.ReadValue(key);
        }
    } catch (const XmlError&) {
        return 0;
    }
    try {
        CSettings settings(folder);
        const std::string guid = settings.ReadValue("GUID");
        settings.WriteValue("skin", "Default");
        CSettings again(folder);
        fuzz::Require(again.ReadValue("GUID") == guid, "a saved GUID reads back");
        fuzz::Require(again.ReadValue("skin") == "Default", "a written value reads back");
    } catch (const XmlError&) {
        // ReadValue of a key holding elements
    }
    return 0;
}
