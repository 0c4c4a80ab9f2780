#pragma once
// The sample catalogue with a kept programme guide: "Cinéma Étoile" (matched by its name)
// has "Morning News" in the last hour, "Grand Film" on now and "Late Show" next; the
// recorder's marker is there and the service's address leads nowhere.

#include <ctime>
#include <memory>
#include <string>

#include "core/guide/GuideTime.h"
#include "core/guide/GuideUpdate.h"
#include "gui/window/Unit1.h"
#include "support/LoopbackServer.h"
#include "support/TestSupport.h"

namespace pelnatro::test {

inline std::unique_ptr<TempDir> SampleFolderWithGuide() {
    auto dir = SampleCatalogueFolder();
    WriteFile(*dir / "mod64.dll",
              "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/tv/service.asmx\n");
    WriteFile(*dir / TPelnatroMainForm::kRecorderFile, "");
    const GuideSeconds hour = std::time(nullptr) / 3600 * 3600;
    std::string guide =
        "<tv><channel id=\"etoile.fr\"><display-name>CINEMA ETOILE</display-name></channel>";
    const char* titles[] = {"Morning News", "Grand Film", "Late Show"};
    for (int i = -1; i < 2; ++i) {
        guide += "<programme channel=\"etoile.fr\" start=\"" + FormatXmltvTime(hour + i * 3600) +
                 "\" stop=\"" + FormatXmltvTime(hour + (i + 1) * 3600) + "\"><title>" +
                 titles[i + 1] + "</title><category>Film</category><desc>About " + titles[i + 1] +
                 "</desc></programme>";
    }
    WriteFile(KeptGuideFile(dir->path()), guide + "</tv>");
    return dir;
}

}  // namespace pelnatro::test
