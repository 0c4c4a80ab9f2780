// The desktop program's entry: one instance per user, the catalogue and favourites from
// the program's folder, the main window filled with the TV channels.

#include <QApplication>
#include <QMessageBox>
#include <QPixmap>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <future>
#include <string>

#include "app/HugePages.h"
#include "app/SingleInstance.h"
#include "app/StartupTrace.h"
#include "browser/ChannelHint.h"
#include "browser/MainFormTexts.h"
#include "browser/Unit1.h"
#include "catalogue/DisplayText.h"
#include "catalogue/TextFile.h"
#include "playback/Aboutbox.h"
#include "playback/Closeform.h"
#include "playback/Errotbox.h"
#include "settings/UserFolders.h"

namespace {

QString Q(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A plain message with one OK button, captioned with the program's title; the text goes
// to the standard error as well, for whoever started the program from a terminal.
void ShowMessage(QMessageBox::Icon icon, const QString& text) {
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
    QMessageBox box(icon, Q(pelnatro::texts::kApplicationTitle), text, QMessageBox::Ok);
    box.exec();
}

int Run(const std::filesystem::path& folder, std::future<std::string>& catalogue,
        std::future<void>& catalogueCheck, pelnatro::CStartupTrace& trace) {
    using namespace pelnatro;
    CSingleInstance instance;
    if (instance.IsAlreadyRunning()) {
        ShowMessage(QMessageBox::NoIcon, Q(texts::kAlreadyRunning));
        return 0;
    }
    trace.Step("single instance checked");

    TPelnatroMainForm window(folder, std::move(catalogueCheck));
    trace.Step("window created");
    std::string catalogueText = catalogue.get();
    trace.Step("DataTV.xml read");
    // Stored values, shown and opened in their display form.
    const std::string bannerLink = DisplayForm(GroupField(catalogueText, "Banner", "link"));
    const std::string helpName = DisplayForm(GroupField(catalogueText, "HelpLink", "name"));
    const std::string helpLink = DisplayForm(GroupField(catalogueText, "HelpLink", "link"));
    QPixmap banner;
    const std::filesystem::path bannerFile = folder / "img.jpg";
    if (std::filesystem::exists(bannerFile)) {
        banner.load(QString::fromStdString(bannerFile.string()));
    }
    window.SetBanner(banner, bannerLink);
    window.StartBrowser(std::move(catalogueText));
    trace.Step("list and boxes filled");
    window.SizeToScreen();

    TPelnatroAbout about;
    TPelnatroError error;
    TPelnatroClose close;
    about.SetHelpLink(QString::fromStdString(helpName), QString::fromStdString(helpLink));
    window.SetDialogs(&about, &error, &close);

    trace.Step("dialogs created");
    trace.WatchFirstPaint(&window);
    window.show();
    trace.Step("window shown");
    QApplication::exec();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    pelnatro::UseHugePages();
    pelnatro::CStartupTrace trace;
    trace.Step("main entered");
    // The catalogue is read as text, and checked as a document, on workers while the
    // display opens; start-up takes them after the window is made, and a failure of
    // either surfaces there.
    const std::filesystem::path folder = pelnatro::ExecutableFolder();
    std::future<std::string> catalogue = std::async(
        std::launch::async, [folder] { return pelnatro::LoadTextFile(folder / "DataTV.xml"); });
    std::future<void> catalogueCheck = pelnatro::TPelnatroMainForm::StartCatalogueCheck(folder);
    QApplication application(argc, argv);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/pictures/icon-blue.png")));
    trace.Step("application created");
    try {
        return Run(folder, catalogue, catalogueCheck, trace);
    } catch (const std::exception& failure) {
        ShowMessage(QMessageBox::Critical, QString::fromStdString(failure.what()));
    } catch (...) {
        ShowMessage(QMessageBox::Critical, QStringLiteral("Unexpected failure."));
    }
    // A start that failed is not a success to whoever started the program.
    return 1;
}
