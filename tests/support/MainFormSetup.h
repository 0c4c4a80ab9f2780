#pragma once
// The main window as start-up hands it over, for the GUI tests that drive it.

#include <filesystem>
#include <memory>

#include "gui/window/Unit1.h"
#include "support/TestSupport.h"

namespace pelnatro::test {

// The window over folder's DataTV.xml, with the program's modules and texts, its list and
// boxes filled from the catalogue text; not shown yet.
inline std::unique_ptr<TPelnatroMainForm> StartedMainForm(const std::filesystem::path& folder) {
    auto form = std::make_unique<TPelnatroMainForm>(folder, ProgramDir());
    form->StartBrowser(ReadFile(folder / "DataTV.xml"));
    return form;
}

}  // namespace pelnatro::test
