#include "app/StartupSequence.h"

#include <QApplication>
#include <QEventLoop>
#include <QIcon>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>
#include <cstdio>
#include <exception>
#include <future>
#include <memory>
#include <system_error>
#include <thread>

#include "app/FirstPaint.h"
#include "app/SingleInstance.h"
#include "app/StartupTrace.h"
#include "app/Unit2.h"
#include "core/ProgramVersion.h"
#include "core/catalogue/TextFile.h"
#include "core/catalogue/Xmlupdate.h"
#include "core/settings/Settings.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/TextTable.h"
#include "core/settings/UserFolders.h"
#include "core/settings/WindowTexts.h"
#include "core/sources/SourceCatalogue.h"
#include "gui/QtText.h"
#include "gui/dialogs/Aboutbox.h"
#include "gui/dialogs/Closeform.h"
#include "gui/dialogs/DialogParts.h"
#include "gui/dialogs/Errotbox.h"
#include "gui/dialogs/StripAnimation.h"
#include "gui/playback/TrayIcon.h"
#include "gui/player/ModuleLoader.h"
#include "gui/player/PlayerArea.h"
#include "gui/skins/Skin.h"
#include "gui/sources/SourcesMenuItem.h"
#include "gui/window/Unit1.h"
#include "resources/Pictures.h"

// The pictures are compiled into a static library: the splash needs them before the window.
static void RegisterStartupPictures() {
    Q_INIT_RESOURCE(pelnatro);
}

namespace pelnatro {

namespace {

QString Title() {
    return Q(texts::kApplicationTitle);
}

// text in the language stored in folder's settings, before the window (and its
// localizer) exists.
QString StoredLanguageText(const StartupOptions& options, const texts::UiText& text) {
    const std::filesystem::path& program =
        options.programFolder.empty() ? options.folder : options.programFolder;
    return Q(texts::StoredLanguageText(options.folder, program,
                                       LanguageOfLocale(UserMessagesLocale()), text));
}

bool AskToDownload(const StartupOptions& options) {
    QMessageBox box(QMessageBox::NoIcon, StoredLanguageText(options, texts::kNewVersionCaption),
                    StoredLanguageText(options, texts::kDownloadQuestion),
                    QMessageBox::Ok | QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}

// What kept the catalogue from coming, as the user is told it: a service that answered was
// reached, whatever went wrong after.
const texts::UiText& CauseText(UpdateFailure kind) {
    switch (kind) {
        case UpdateFailure::Incomplete:
            return texts::kCatalogueIncomplete;
        case UpdateFailure::Unusable:
            return texts::kCatalogueUnusable;
        case UpdateFailure::Local:
            return texts::kCatalogueNotKept;
        case UpdateFailure::None:
        case UpdateFailure::Unreachable:
            break;
    }
    return texts::kCatalogueUnreachable;
}

// What the user reads, in the stored language, when start-up cannot go on without the
// service.
QString NoCatalogueMessage(const StartupOptions& options, const CXMLUpdate& update) {
    const auto text = [&options](const texts::UiText& which) {
        return StoredLanguageText(options, which);
    };
    const QString cause = text(CauseText(update.FailureKind()));
    const QString details = text(texts::kFailureDetails).arg(Q(update.FailureReason()));
    if (!update.DamagedCatalogue().empty()) {
        return text(texts::kStoredCatalogueDamaged).arg(cause) + QLatin1Char('\n') +
               text(texts::kReplacedAtNextStart) + QStringLiteral("\n\n") + details;
    }
    const QString advice =
        text(update.FailureKind() == UpdateFailure::Unreachable ? texts::kCheckNetwork
                                                                : texts::kAskOnceMore);
    return text(texts::kNoCatalogueYet).arg(cause) + QLatin1Char('\n') + advice +
           QStringLiteral("\n\n") + details;
}

}  // namespace

StartupSequence::StartupSequence(StartupOptions options) : options_(std::move(options)) {
    if (options_.instanceName.isEmpty()) {
        options_.instanceName = CSingleInstance::DefaultName();
    }
}

StartupSequence::~StartupSequence() = default;

void StartupSequence::Begin() {
    if (begun_) {
        return;
    }
    begun_ = true;
    instance_ = std::make_unique<CSingleInstance>(options_.instanceName);
    alreadyRunning_ = instance_->IsAlreadyRunning();
    if (alreadyRunning_) {
        return;
    }
    Step("single instance checked");
    try {
        settings_ = std::make_shared<CSettings>(options_.folder);
        update_ = std::make_unique<CXMLUpdate>(options_.folder, settings_->ReadValue(kGuidKey));
        update_->SetMainVersion(kProgramMainVersion);
        update_->SetMinorVersion(kProgramMinorVersion);
        storedSkin_ = settings_->ReadValue(kSkinKey);
    } catch (...) {
        // Told once there is a display to tell it on.
        beginFailure_ = std::current_exception();
        update_.reset();
        settings_.reset();
        return;
    }
    work_.Start(*update_, options_.folder, options_.cacheFolder);
    Step("update started");
}

// The worker's news comes back as a queued call while an event loop keeps the splash
// moving.
void StartupSequence::WaitForWork(CStartupWork::Stage stage) {
    if (work_.Reached(stage)) {
        return;
    }
    QEventLoop waiting;
    work_.WhenReached(stage, [&waiting] {
        QMetaObject::invokeMethod(&waiting, &QEventLoop::quit, Qt::QueuedConnection);
    });
    waiting.exec();
}

int StartupSequence::Run() {
    try {
        return RunSteps();
    } catch (const std::exception& failure) {
        ShowMessage(QMessageBox::Critical, Title(), QString::fromUtf8(failure.what()));
    } catch (...) {
        ShowMessage(QMessageBox::Critical, Title(), QStringLiteral("Unexpected failure."));
    }
    // A start that failed is not a success to whoever started the program.
    return 1;
}

void StartupSequence::Step(const char* name) {
    steps_.emplace_back(name);
    trace_.Step(name);
}

void StartupSequence::ShowMessage(QMessageBox::Icon icon, const QString& caption,
                                  const QString& text) {
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
    if (options_.showMessage) {
        options_.showMessage(icon, caption, text);
        return;
    }
    QMessageBox box(icon, caption, text, QMessageBox::Ok);
    box.exec();
}

int StartupSequence::RunSteps() {
    const std::filesystem::path& folder = options_.folder;
    Begin();
    if (alreadyRunning_ && !options_.addSource.isEmpty() &&
        instance_->RequestAddSource(options_.addSource)) {
        instance_->RequestShow();
        return 0;  // the running window adds it and shows the result
    }
    if (alreadyRunning_) {
        // The running window comes to the front, then the message tells why.
        instance_->RequestShow();
        ShowMessage(QMessageBox::NoIcon, Title(),
                    StoredLanguageText(options_, texts::kAlreadyRunningText));
        return 0;
    }
    Step("application ready");
    instance_->Serve();
    if (beginFailure_) {
        std::rethrow_exception(beginFailure_);
    }

    RegisterStartupPictures();
    QApplication::setWindowIcon(QIcon(pictures::kIconBlue));
    TSplashScreen splash;
    splash.ShowSplash();
    Step("splash shown");
    SkinStage1(storedSkin_);
    Step("skin stage 1");

    WaitForWork(CStartupWork::Stage::UpdateEnded);
    Step("catalogue updated");
    trace_.Step(("while the update ran the splash stood still " +
                 std::to_string(splash.Animation().LongestFrameGap()) + " ms at most")
                    .c_str());
    CXMLUpdate* update = update_.get();
    std::error_code ec;
    const bool noCatalogue =
        !update->Succeeded() && (!update->DamagedCatalogue().empty() ||
                                 !std::filesystem::exists(update->catalogueFile(), ec));
    if (noCatalogue && update->DamagedCatalogue().empty() && !options_.addSource.isEmpty()) {
        // A playlist given to a start that has no catalogue and no service to fetch one
        // makes the catalogue: the window opens empty and the playlist fills it.
        WriteFileAtomic(update->catalogueFile(), EmptyCatalogueDocument());
    } else if (noCatalogue) {
        splash.CloseSplash();
        ShowMessage(QMessageBox::Critical, Title(), NoCatalogueMessage(options_, *update));
        return 1;
    }

    bool updateAccepted = false;
    if (update->newVersionAvailable()) {
        splash.hide();
        const bool accept =
            options_.askToDownload ? options_.askToDownload() : AskToDownload(options_);
        if (accept) {
            OpenLink(Q(update->updateLink()), options_.openLink);
            updateAccepted = true;
        }
        Step("new version offered");
    }

    // The catalogue as the update left it is read, checked and listed on the worker while
    // the window is made.
    const std::filesystem::path& programFolder =
        options_.programFolder.empty() ? folder : options_.programFolder;
    TPelnatroMainForm window(folder, programFolder, settings_);
    Step("window created");
    QPixmap banner;
    if (std::filesystem::exists(update->bannerImageFile(), ec)) {
        banner.load(QString::fromStdString(update->bannerImageFile().string()));
    }
    if (updateAccepted) {
        window.EndAfterStart();
    }
    // Made while the worker still lists the catalogue; the about box gets the catalogue's
    // help link once it is read.
    TPelnatroAbout about(window.Look());
    TPelnatroError error(window.Look());
    TPelnatroClose close(window.Look());
    Step("dialogs created");
    WaitForWork(CStartupWork::Stage::CatalogueReady);
    StartCatalogue catalogue = work_.TakeCatalogue();
    SharedText catalogueText = std::move(catalogue.text);
    Step("catalogue read");
    splash.CloseSplash();
    trace_.Step(("splash closed; it stood still " +
                 std::to_string(splash.Animation().LongestFrameGap()) + " ms at most")
                    .c_str());
    // The banner's link is the reply's (the merge never rewrites the stored Banner group);
    // the help link is the catalogue's. Both come decoded once, as shown and opened.
    window.SetBanner(banner, update->BannerLink());
    if (catalogue.lists) {
        about.SetHelpLink(Q(catalogue.lists->helpName), Q(catalogue.lists->helpLink));
    }
    window.StartBrowser(std::move(catalogueText), std::move(catalogue.lists));
    Step("lists filled");
    window.SizeToScreen();
    window.SetDialogs(&about, &error, &close);
    window.SkinStage2(storedSkin_);
    Step("skin stage 2");
    window.ApplyStartupLanguage(settings_->ReadValue(kLanguageKey));
    Step("language applied");
    const std::string updateFailure = update->Succeeded() ? "" : update->FailureReason();
    update_.reset();

    trace_.WatchFirstPaint(&window);
    window.Player().PrepareSurface();
    window.show();
    Step("window shown");
    work_.WindowShown();
    // From now on a later start brings this window to the front.
    instance_->SetShowRequested([&window] { window.ShowFromTray(); });
    // A playlist given to this start or to a later one becomes a channel source.
    const auto addSource = [&window](const QString& location) {
        window.Sources().AddLocation(location);
    };
    instance_->SetAddSourceRequested(addSource);
    // pelnatro-cli changed this folder's catalogue or sources: the lists are read again.
    instance_->SetCatalogueChanged([&window, folder](const QString& changed) {
        std::error_code ec;
        if (std::filesystem::equivalent(changed.toStdString(), folder, ec)) {
            window.Sources().CatalogueChangedElsewhere();
        }
    });
    if (!options_.addSource.isEmpty()) {
        // Once the loop runs, so that the dialog opens over the shown window.
        QTimer::singleShot(0, &window,
                           [addSource, location = options_.addSource] { addSource(location); });
    }
    if (!updateFailure.empty()) {
        // The stored catalogue serves; the user learns it without being stopped.
        const QString note =
            Translated(texts::kUpdateFailed.text) + QLatin1Char('\n') + Q(updateFailure);
        std::fprintf(stderr, "%s\n", note.toLocal8Bit().constData());
        if (QSystemTrayIcon* tray = window.TrayIcon()->systemTrayIcon()) {
            tray->showMessage(Title(), note, QSystemTrayIcon::Warning);
        } else {
            // No tray for a balloon: the window says it itself, out of the way.
            window.ShowNotice(Translated(texts::kUpdateFailed.text), Q(updateFailure));
        }
    }

    int status = 0;
    if (options_.loadPlayer) {
        // The window is drawn before the player module takes the thread.
        new CFirstPaint(&window, [this, &window, &status] {
            try {
                window.LoadPlayer();
                Step("player loaded");
            } catch (const ModuleError& failure) {
                ShowMessage(QMessageBox::Information, Translated(texts::kInformationCaption),
                            QString::fromUtf8(failure.what()));
                status = 1;
                QCoreApplication::exit(1);
            }
        });
    }
    if (options_.startGuide) {
        // The guide never delays the window or the lists: it is read and fetched on a worker.
        QTimer::singleShot(0, &window, [&window] { window.StartGuide(); });
    }
    if (options_.windowShown) {
        QTimer::singleShot(0, &window, [this, &window] { options_.windowShown(window); });
    }
    const int loop = QApplication::exec();
    return status != 0 ? status : loop;
}

}  // namespace pelnatro
