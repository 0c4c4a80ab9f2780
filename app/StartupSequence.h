#pragma once
// The program's start, in one place and one order: one instance per user, the catalogue
// update on a worker (begun before the display is open) while the splash shows, the
// new-version offer, the main window and the dialogs (made while the worker reads and lists
// the catalogue), the lists, the stored skin and language, then the message loop.

#include <QMessageBox>
#include <QString>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/SingleInstance.h"
#include "app/StartupTrace.h"
#include "app/StartupWork.h"
#include "gui/playback/LinkOpener.h"

namespace pelnatro {

class CSettings;
class CXMLUpdate;
class TPelnatroMainForm;

// What start-up asks of the desktop; tests replace it.
struct StartupOptions {
    // The data folder: catalogue, settings, favourites, update log, banner, mod64.dll.
    std::filesystem::path folder;
    // The executable's folder: modules, localisation files, Vista.ico (empty: folder).
    std::filesystem::path programFolder;
    // Where work derived from the catalogue is kept for the next start (empty: not kept).
    std::filesystem::path cacheFolder;
    // The name that makes one instance per user (empty: the default name).
    QString instanceName;
    // Asks whether to download the offered version; the default is a message box.
    std::function<bool()> askToDownload;
    // Shows a message; the default is a message box, and the text goes to stderr too.
    std::function<void(QMessageBox::Icon icon, const QString& caption, const QString& text)>
        showMessage;
    // Opens the update link.
    LinkOpenerFunction openLink = DesktopLinkOpener();
    // Whether the player module is loaded once the window shows.
    bool loadPlayer = true;
    // Whether the programme guide is read and fetched once the window shows.
    bool startGuide = true;
    // A playlist given on the command line (an http(s) link or an absolute file path; empty
    // for none): handed to the running instance, or added as a source once the window shows.
    QString addSource;
    // Called once the window is shown, before the message loop (tests end the loop here).
    std::function<void(TPelnatroMainForm& window)> windowShown;
};

class StartupSequence {
public:
    explicit StartupSequence(StartupOptions options);
    ~StartupSequence();

    // The playlist of StartupOptions::addSource, known once the application object has
    // taken its own options from the command line.
    void SetAddSource(const QString& location) { options_.addSource = location; }

    // The steps that need no display, run before the application object exists so that
    // they overlap its making: the single-instance test, then (first instance only) the
    // update and the reading of the catalogue on a worker. Run begins them when not yet.
    void Begin();
    // Runs the rest of start-up and the message loop (needs the application object); the
    // program's exit status: 0 after a normal end or a second start, 1 when start-up
    // failed (the message was shown).
    int Run();

    // The steps taken, in order (diagnostics and tests).
    const std::vector<std::string>& Steps() const { return steps_; }

private:
    int RunSteps();
    void Step(const char* name);
    void ShowMessage(QMessageBox::Icon icon, const QString& caption, const QString& text);

    void WaitForWork(CStartupWork::Stage stage);

    StartupOptions options_;
    std::vector<std::string> steps_;
    CStartupTrace trace_;
    bool begun_ = false;
    std::unique_ptr<CSingleInstance> instance_;
    bool alreadyRunning_ = false;
    // settings.xml, one store for the whole run: start-up and the window share it.
    std::shared_ptr<CSettings> settings_;
    std::unique_ptr<CXMLUpdate> update_;
    std::exception_ptr beginFailure_;
    std::string storedSkin_;
    // Declared last: destroyed first, it waits for the worker that uses update_.
    CStartupWork work_;
};

}  // namespace pelnatro
