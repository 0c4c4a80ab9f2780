// The desktop program's entry: --help and --version without a display, the data folder,
// the application object, then the start-up sequence.

#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <exception>
#include <string>

#include "app/HugePages.h"
#include "app/ProgramHelp.h"
#include "app/StartupSequence.h"
#include "core/channels/FavouritesStore.h"
#include "core/settings/DataFolder.h"
#include "core/settings/UserFolders.h"

namespace pelnatro {
namespace {

// Whether the favourites in folder hold a web page; true when they cannot be read, so that
// the start that reports the failure could still show one.
bool MayShowWebPage(const std::filesystem::path& folder) {
    try {
        return FavouritesStore(folder / "favourites.xml").HoldsWebPage();
    } catch (const std::exception&) {
        return true;
    }
}

}  // namespace
}  // namespace pelnatro

int main(int argc, char** argv) {
    pelnatro::UseHugePages();
    const std::filesystem::path programFolder = pelnatro::ExecutableFolder();
    const pelnatro::EnvironmentLookup environment = pelnatro::ProcessEnvironment();
    switch (pelnatro::ProgramRequestOf(argc, argv)) {
        case pelnatro::ProgramRequest::Help:
            std::fputs(pelnatro::ProgramHelpText(
                           programFolder, pelnatro::DataFolderFor(programFolder, environment))
                           .c_str(),
                       stdout);
            return 0;
        case pelnatro::ProgramRequest::Version:
            std::fputs(pelnatro::ProgramVersionText().c_str(), stdout);
            return 0;
        case pelnatro::ProgramRequest::Start:
            break;
    }
    // An installed program keeps its data files in the user's data folder.
    std::filesystem::path dataFolder;
    std::string folderFailure;
    try {
        dataFolder = pelnatro::ChooseDataFolder(programFolder, environment);
    } catch (const std::exception& failure) {
        folderFailure = failure.what();
    }

    pelnatro::StartupOptions options;
    options.folder = dataFolder;
    options.programFolder = programFolder;
    options.cacheFolder = pelnatro::UserCacheFolder();
    pelnatro::StartupSequence startup(std::move(options));
    if (folderFailure.empty()) {
        // The update runs while the display is opened.
        startup.Begin();
    }

    // The web view's module needs contexts shared before the application exists, which
    // costs every start a driver's context. Only a favourite can be a web page, and no list
    // adds one: a run whose favourites hold none at start goes without.
    if (pelnatro::MayShowWebPage(dataFolder)) {
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    }
    QApplication application(argc, argv);
    // What is left once Qt took its own options: a playlist to add as a channel source.
    startup.SetAddSource(QString::fromStdString(pelnatro::SourceArgumentOf(argc, argv)));
    if (!folderFailure.empty()) {
        std::fprintf(stderr, "%s\n", folderFailure.c_str());
        QMessageBox::critical(nullptr, QStringLiteral("Pelnatro"),
                              QString::fromStdString(folderFailure));
        return 1;
    }
    return startup.Run();
}
