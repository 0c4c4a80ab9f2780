/*
 * Implements TPelnatroMainForm, the main window. It builds the designed controls through
 * MainFormUi, then makes and wires the helpers that carry the behaviour: ChannelBrowser for the
 * list and filters, PlaybackController for playing and recording, and MainFormControls,
 * WindowGuide, ChannelNumbering and SourcesMenuItem. Widget signals are turned into calls on these
 * helpers. The constructor's order matters because later helpers take references to earlier ones,
 * and the destructor saves geometry and volume before tearing them down in a set order. Layout is
 * worked out from the window's size in LayOutPanels and FormResize. Language, skin and window
 * geometry go through the shared CSettings, with file failures shown in a warning box rather than
 * passed on.
 */
#include "gui/window/Unit1.h"

#include <cstdio>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QRegion>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolButton>

#include "core/catalogue/DisplayText.h"
#include "core/catalogue/TextFile.h"
#include "core/channels/ChannelHint.h"
#include "core/channels/Collation.h"
#include "core/channels/RowMarks.h"
#include "core/settings/Applocalizer.h"
#include "core/settings/Settings.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/TextTable.h"
#include "core/settings/UserFolders.h"
#include "gui/QtText.h"
#include "gui/dialogs/Aboutbox.h"
#include "gui/dialogs/Closeform.h"
#include "gui/dialogs/Errotbox.h"
#include "gui/dialogs/Options.h"
#include "gui/dialogs/StripAnimation.h"
#include "gui/guide/GuideController.h"
#include "gui/guide/ScheduledRecorder.h"
#include "gui/guide/ScheduledRecordingsPanel.h"
#include "gui/guide/WindowGuide.h"
#include "gui/playback/TrayIcon.h"
#include "gui/player/PlayerArea.h"
#include "gui/skins/Skin.h"
#include "gui/skins/UiLook.h"
#include "gui/sources/SourcesMenuItem.h"
#include "gui/window/ChannelBrowser.h"
#include "gui/window/ChannelDropArea.h"
#include "gui/window/ChannelFinder.h"
#include "gui/window/ChannelListDelegate.h"
#include "gui/window/ChannelListModel.h"
#include "gui/window/ChannelListView.h"
#include "gui/window/ChannelNumbering.h"
#include "gui/window/ChannelSearchBar.h"
#include "gui/window/FilterComboBox.h"
#include "gui/window/MainFormControls.h"
#include "gui/window/MainFormPorts.h"
#include "gui/window/PlaybackController.h"
#include "gui/window/WindowLanguage.h"
#include "gui/window/WindowNotice.h"
#include "resources/Pictures.h"

// The pictures are compiled into a static library: register them before first use.
static void RegisterPictures() {
    Q_INIT_RESOURCE(pelnatro);
}

namespace pelnatro {

namespace {

// The least gap between the TV caption and the radio box when the caption needs more than
// its design width.
constexpr int kModeGap = 4;
constexpr int kDesignHeight = MainFormUi::kDesignHeight;

}  // namespace

// An empty programFolder means the program's files live in folder as well.
TPelnatroMainForm::TPelnatroMainForm(const std::filesystem::path& folder,
                                     const std::filesystem::path& programFolder,
                                     std::shared_ptr<CSettings> settings, QWidget* parent)
    : QWidget(parent),
      folder_(folder),
      programFolder_(programFolder.empty() ? folder : programFolder),
      settings_(std::move(settings)) {
    // The resources must be registered before Setup, which loads pixmaps from them.
    RegisterPictures();
    EnsureSkin();
    setObjectName("PelnatroMainForm");
    ui_.Setup(this);
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    // Matches the English check set by SetupMenus; a failed language change restores the check to
    // this action.
    checkedLanguage_ = ui_.English;
    // No localizer exists yet, so the built-in texts are shown until a language is applied.
    ApplyTexts();

    std::error_code noRecorder;
    // The recorder counts as present when kRecorderFile exists relative to the working directory,
    // or in folder_ when that differs from the program folder. The error_code overload stops
    // exists from throwing, and an error counts as absent.
    const bool recorderAvailable =
        std::filesystem::exists(kRecorderFile, noRecorder) ||
        (folder_ != programFolder_ && std::filesystem::exists(folder_ / kRecorderFile, noRecorder));
    if (!recorderAvailable) {
        LayOutForFourButtons();
    }
    localizer_ =
        std::make_unique<CAppLocalizer>(programFolder_, LanguageOfLocale(UserMessagesLocale()));
    look_ = std::make_unique<UiLook>(*localizer_);
    // Without settings from the caller, the window reads its own settings from folder_.
    if (!settings_) {
        settings_ = std::make_shared<CSettings>(folder_);
    }
    collator_ = std::make_unique<LocaleCollator>(UserCollationLocale());
    // The browser is parented to the window, so Qt deletes it; favourites are read from folder_.
    browser_ = new ChannelBrowser(folder_ / "favourites.xml", *collator_, this);

    // The delegate asks MarkOf for each row's mark and gets the mark pictures in kListMarks order.
    listDelegate_ = new ChannelListDelegate([this](int row) { return MarkOf(row); }, this);
    std::vector<QPixmap> marks;
    for (const char* mark : pictures::kListMarks) {
        marks.emplace_back(mark);
    }
    listDelegate_->SetMarks(std::move(marks));
    ui_.ChannelList->setItemDelegate(listDelegate_);
    finder_ = new ChannelFinder(
        *ui_.ChannelList, browser_->Model(), *ui_.SearchBar,
        [this] { return browser_->Mode() == kModeFavourites; },
        [this](std::string_view key) {
            // Until a language file is loaded, lookups give an empty string.
            return localizer_ && localizer_->Loaded() ? localizer_->GetText(key) : std::string();
        },
        *this);
    // Enter in the search line plays the row found that it selected.
    connect(finder_, &ChannelFinder::PlayRequested, this,
            [this] { playback_->PlayRow(ui_.ChannelList->SelectedRow()); });

    // The tray icon starts in the colours of the skin already chosen by EnsureSkin.
    trayIcon_ = new CTrayIcon(this);
    trayIcon_->AddTrayIcon(CurrentSkin() == Skin::Black);
    connect(trayIcon_, &CTrayIcon::ShowWindowRequested, this, &TPelnatroMainForm::ShowFromTray);
    connect(trayIcon_, &CTrayIcon::MenuRequested, this, &TPelnatroMainForm::TrayMenuAt);

    // Both animations run from the start but only show when their panels are visible.
    ui_.animate->Start();
    ui_.animate_browser->Start();
    QCoreApplication::setApplicationName(Q(texts::kApplicationTitle));
    ui_.AddtoFavourites1->setVisible(true);
    ui_.DeletefromFavourites1->setVisible(false);
    ui_.DeleteALLfromFavourites1->setVisible(false);
    setWindowIcon(QIcon(pictures::kIconBlue));
    // After a second, Timer1 moves focus to the TV box.
    ui_.Timer1->start();

    // The browser's busy animation shows as a disc.
    QPainterPath disc;
    // A 59 by 59 square at 2,2 with large corner radii is the mask; toFillPolygon flattens the
    // curves because QRegion takes polygons.
    disc.addRoundedRect(QRectF(2, 2, 59, 59), 37.5, 37.5);
    ui_.animate_browser->setMask(QRegion(disc.toFillPolygon().toPolygon()));

    // The player area lives inside WMP, so it takes WMP's size.
    playerArea_ = new PlayerArea(programFolder_, ui_.WMP);
    MainFormPorts::Parts parts;
    parts.window = this;
    parts.list = ui_.ChannelList;
    parts.loadingPanel = ui_.Panel1;
    parts.browserAnimation = ui_.animate_browser;
    parts.recordButton = ui_.SB5;
    // The lambda reads errorBox_ when it is called, so it sees the dialog given later by
    // SetDialogs and null before then.
    parts.unavailableBox = [this] { return errorBox_; };
    // The ports need the browser and the localizer, and the controller needs the ports, so these
    // three steps keep this order.
    ports_ = std::make_unique<MainFormPorts>(std::move(parts), *browser_, *localizer_);
    playback_ = std::make_unique<PlaybackController>(*browser_, *ports_, *playerArea_, *settings_,
                                                     recorderAvailable);

    // Handlers are connected after the player area exists, since its signals are among them.
    ConnectHandlers();
    ConnectBrowser();
    MainFormControls::Parts controls;
    controls.window = this;
    controls.list = ui_.ChannelList;
    controls.settingsMenu = ui_.SettingsPopupMenu;
    controls.helpMenu = ui_.PopupMenuHelp;
    // The controls read the flag when asked, so they see the live drop-down state.
    controls.dropDownOpen = [this] { return flags_.dropDownOpen; };
    controls.toggleFullScreen = [this] { SB1Click(); };
    controls.look = look_.get();
    controls.raise = [this] { ShowFromTray(); };
    controls.showSchedule = [this] { ShowSchedule(); };
    controls.programmeTitle = [this](const std::string& name) {
        // guide_ is still null here; it is made below, and the lambdas check it on every call.
        return guide_ != nullptr ? guide_->TitleOnNow(name) : QString();
    };
    controls.artUrl = [this](const std::string& name) {
        return guide_ != nullptr ? guide_->LogoFileLink(name) : QString();
    };
    controls_ = std::make_unique<MainFormControls>(std::move(controls), *playback_, *settings_,
                                                   *localizer_);
    WindowGuide::Parts guide;
    guide.window = this;
    guide.panel = ui_.Panel2;
    guide.list = ui_.ChannelList;
    guide.rowMenu = ui_.FavoritesPopupMenu;
    guide.delegate = listDelegate_;
    guide.search = &finder_->Proxy();
    guide.browser = browser_;
    guide.playback = playback_.get();
    guide.player = playerArea_;
    guide.settings = settings_.get();
    guide.relayout = [this] { FormResize(); };
    // controls_ exists by now, so the guide may report a change as soon as it starts.
    guide.playingChanged = [this] { controls_->Mpris().Changed(); };
    guide.report = [this](const QString& text) { ShowGuideReport(text); };
    guide.notice = [this](const QString& text) { ShowNotice(text, QString()); };
    // guide_ has this window as parent but is deleted explicitly in the destructor, at a set
    // point.
    guide_ = new WindowGuide(std::move(guide), folder_, recorderAvailable, this);
    // The channels' numbers before their names, the order by them and the digits' jump.
    ChannelNumbering::Parts numbering;
    numbering.list = ui_.ChannelList;
    numbering.browser = browser_;
    numbering.delegate = listDelegate_;
    numbering.rowMenu = ui_.FavoritesPopupMenu;
    numbering.settings = settings_.get();
    // Owned only through its Qt parent; the window keeps no pointer to it.
    new ChannelNumbering(numbering, this);
    // Only a guide that has a scheduled recorder gets the tray tip and list-mark updates.
    if (ScheduledRecorder* scheduled = guide_->Recorder()) {
        // The scheduled recordings running show in the tray's tip and as the list's marks.
        connect(scheduled, &ScheduledRecorder::Changed, this, [this, scheduled] {
            trayIcon_->SetRecordings(scheduled->RunningRecordings());
            ui_.ChannelList->viewport()->update();
        });
    }
    // Playlists as channel sources; the list shows the catalogue again after a change.
    sources_ = new SourcesMenuItem(
        ui_.SettingsPopupMenu, this, folder_,
        [this](ChangedCatalogue catalogue) { TakeChangedCatalogue(std::move(catalogue)); },
        look_.get());
    sources_->SetGuide([this] { return guide_->Controller().Problem(); },
                       [this] { guide_->Controller().Start(); });
    // Sizing comes last, because a hidden window is laid out at once, and FormResize uses finder_
    // and guide_.
    SizeToScreen();
    // The caption has the same form ForgetPlaying restores: the list title plus the version
    // suffix.
    setWindowTitle(Q(texts::kCaptionTv) + Q(texts::kVersionSuffix));
}

TPelnatroMainForm::~TPelnatroMainForm() {
    // SaveGeometry writes only after the window was shown, so an unseen run keeps the stored
    // geometry.
    SaveGeometry();
    // The volume is kept as the window closes, while the player still exists.
    playback_->SaveVolume();
    // The guide's scheduled recordings finish their files while the settings still exist.
    delete guide_;
    guide_ = nullptr;
    // The controls go after the guide; nothing else here is reached through them afterwards.
    controls_.reset();
    // The controls outlive this part of the window: nothing they send may reach it now.
    for (QObject* child : findChildren<QObject*>()) {
        // Removes every child's connections to this window and this window's filter from each
        // child, so late signals and events cannot call into a half-destroyed object.
        QObject::disconnect(child, nullptr, this, nullptr);
        child->removeEventFilter(this);
    }
    // FormDestroy: the tray icon goes first, then the owned helpers. A running recording is
    // stopped so that its file is finished.
    trayIcon_->RemoveTrayIcon();
    playback_->FinishRecording();
    playback_.reset();
    // The localizer and settings go after the controller that worked with them.
    localizer_.reset();
    settings_.reset();
}

void TPelnatroMainForm::ApplyTexts() {
    // Only rows belonging to the main window are taken here; the dialogs' rows are skipped.
    for (const texts::TextRow& row : texts::kTextRows) {
        if (row.window == texts::TextWindow::MainForm) {
            PutText(row, Q(texts::BuiltInText(row)));
        }
    }
    // The language menu's names are fixed constants and are not translated with the rest.
    ui_.Languages1->setTitle(Q(texts::kLanguages));
    ui_.English->setText(Q(texts::kEnglish));
    ui_.French->setText(Q(texts::kFrench));
    ui_.German->setText(Q(texts::kGerman));
    ApplyAccessibleTexts(ui_, {});
}

// Widens RB1 to its text and pushes RB2 right when needed. With a hint of 120, RB1 becomes 120
// wide and RB2 moves to max(98, 5 + 120 + 4) = 129; with a hint of 80, RB1 keeps 93 and RB2 stays
// at 98.
void TPelnatroMainForm::FitModeBoxes() {
    const int needed = ui_.RB1->sizeHint().width();
    ui_.RB1->resize(std::max(MainFormUi::kTvBox.width(), needed), ui_.RB1->height());
    ui_.RB2->move(std::max(MainFormUi::kRadioBox.x(), ui_.RB1->x() + needed + kModeGap),
                  ui_.RB2->y());
}

void TPelnatroMainForm::LayOutForFourButtons() {
    // Four 52-pixel buttons at 7, 60, 113 and 166 fill the space of the five, with 1-pixel gaps.
    const int width = 52;
    ui_.SB1->setGeometry(7, ui_.SB1->y(), width, ui_.SB1->height());
    ui_.SB4->setGeometry(60, ui_.SB4->y(), width, ui_.SB4->height());
    ui_.SB2->setGeometry(113, ui_.SB2->y(), width, ui_.SB2->height());
    ui_.SB3->setGeometry(166, ui_.SB3->y(), width, ui_.SB3->height());
    // Without a recorder, the record button and the options item are hidden.
    ui_.SB5->hide();
    ui_.Options1->setVisible(false);
}

void TPelnatroMainForm::ConnectHandlers() {
    // RB1 and RB2 share one handler, which tells them apart by the box passed in.
    connect(ui_.RB1, &QRadioButton::clicked, this, [this] { RB1Click(ui_.RB1); });
    connect(ui_.RB2, &QRadioButton::clicked, this, [this] { RB1Click(ui_.RB2); });
    connect(ui_.RB3, &QRadioButton::clicked, this, &TPelnatroMainForm::RB3Click);
    connect(ui_.CntrCb, &QComboBox::activated, this, &TPelnatroMainForm::CntrCbChange);
    connect(ui_.GnrCb, &QComboBox::activated, this, &TPelnatroMainForm::GnrCbClick);
    connect(ui_.LngCb, &QComboBox::activated, this, &TPelnatroMainForm::LngCbClick);
    // All three boxes drive one dropDownOpen flag: opening sets it, and closing, leaving or
    // entering with the mouse clears it.
    for (FilterComboBox* box : {ui_.CntrCb, ui_.GnrCb, ui_.LngCb}) {
        connect(box, &FilterComboBox::droppedDown, this, &TPelnatroMainForm::LngCbDropDown);
        connect(box, &FilterComboBox::closedUp, this, &TPelnatroMainForm::LngCbCloseUp);
        connect(box, &FilterComboBox::exited, this, &TPelnatroMainForm::LngCbCloseUp);
        connect(box, &FilterComboBox::mouseEntered, this, &TPelnatroMainForm::LngCbCloseUp);
    }
    // The mode boxes are filtered for focus, and the two pictures for clicks, in eventFilter.
    for (QRadioButton* box : {ui_.RB1, ui_.RB2, ui_.RB3}) {
        box->installEventFilter(this);
    }
    ui_.Image4->installEventFilter(this);
    ui_.imgBanner->installEventFilter(this);
    connect(ui_.ChannelList, &ChannelListView::mouseMoved, this,
            &TPelnatroMainForm::ChannelListListBoxMouseMove);
    connect(ui_.ChannelList, &ChannelListView::mousePressed, this,
            &TPelnatroMainForm::ChannelListListBoxMouseDown);
    connect(ui_.ChannelList, &ChannelListView::menuKeyPressed, this,
            &TPelnatroMainForm::ChannelListMenuKey);
    connect(ui_.Timer1, &QTimer::timeout, this, &TPelnatroMainForm::Timer1Timer);
    connect(ui_.Timer2, &QTimer::timeout, this, &TPelnatroMainForm::Timer2Timer);
    connect(ui_.AddtoFavourites1, &QAction::triggered, this,
            &TPelnatroMainForm::AddtoFavourites1Click);
    connect(ui_.DeletefromFavourites1, &QAction::triggered, this,
            &TPelnatroMainForm::DeletefromFavourites1Click);
    connect(ui_.DeleteALLfromFavourites1, &QAction::triggered, this,
            &TPelnatroMainForm::DeleteALLfromFavourites1Click);
    connect(ui_.ChannelList, &ChannelListView::rowDoubleClicked, this,
            &TPelnatroMainForm::ChannelListListBoxDblClick);
    // A drop on the player area or on the loading panel plays the same way.
    for (ChannelDropArea* area : {ui_.WMP, ui_.Panel1}) {
        connect(area, &ChannelDropArea::channelDropped, this, &TPelnatroMainForm::WMPDragDrop);
    }
    // The web view, once made, takes the same drops.
    connect(playerArea_, &PlayerArea::ChannelDropped, this, &TPelnatroMainForm::WMPDragDrop);
    connect(playerArea_, &PlayerArea::Buffering, this, &TPelnatroMainForm::WMPBuffering);
    connect(playerArea_, &PlayerArea::Reconnecting, this, &TPelnatroMainForm::WMPReconnecting);
    connect(playerArea_, &PlayerArea::MediaError, this, &TPelnatroMainForm::WMPMediaError);
    connect(playerArea_, &PlayerArea::CurrentItemChange, this,
            &TPelnatroMainForm::WMPCurrentItemChange);
    connect(playerArea_, &PlayerArea::DownloadComplete, this,
            &TPelnatroMainForm::WebBrowserDownloadComplete);
    connect(ui_.SB1, &QToolButton::clicked, this, &TPelnatroMainForm::SB1Click);
    connect(ui_.SB5, &QToolButton::clicked, this, &TPelnatroMainForm::SB5Click);
    connect(ui_.Options1, &QAction::triggered, this, &TPelnatroMainForm::Options1Click);
    connect(ui_.SB2, &QToolButton::clicked, this, &TPelnatroMainForm::SB2Click);
    connect(ui_.SB3, &QToolButton::clicked, this, &TPelnatroMainForm::SB3Click);
    connect(ui_.SB4, &QToolButton::clicked, this, &TPelnatroMainForm::SB4Click);
    connect(ui_.About1, &QAction::triggered, this, &TPelnatroMainForm::About1Click);
    connect(ui_.Activate1, &QAction::triggered, this, &TPelnatroMainForm::Activate1Click);
    connect(ui_.Close1, &QAction::triggered, this, &TPelnatroMainForm::Exit1Click);
    for (QAction* language : {ui_.English, ui_.French, ui_.German}) {
        // Each lambda captures its own action, so the handler knows which language was chosen.
        connect(language, &QAction::triggered, this, [this, language] { EnglishClick(language); });
    }
    connect(ui_.Classic1, &QAction::triggered, this, &TPelnatroMainForm::Classic1Click);
    connect(ui_.Vista1, &QAction::triggered, this, &TPelnatroMainForm::Vista1Click);
    // Before the settings menu shows, its skin check is set to the skin in use.
    connect(ui_.SettingsPopupMenu, &QMenu::aboutToShow, this,
            &TPelnatroMainForm::SettingsPopupMenuPopup);
}

// ---------------------------------------------------------------- start-up and layout

void TPelnatroMainForm::StartBrowser(SharedText catalogueText,
                                     std::unique_ptr<StartLists> prepared) {
    // ready stays true only while the browser starts, so resize work can run during the start;
    // FormShow sets it for good.
    flags_.ready = true;
    browser_->Start(std::move(catalogueText), std::move(prepared));
    // The record folder is read after the browser starts.
    playback_->State().recordFolder = settings_->ReadValue(kRecorderKey);
    flags_.ready = false;
}

void TPelnatroMainForm::TakeChangedCatalogue(ChangedCatalogue catalogue) {
    try {
        // A refresh may have moved favourites to their channels' new links.
        browser_->ReadFavourites();
    } catch (const std::exception& error) {
        // Reading the favourites may fail without stopping the refresh.
        ReportFileError(error);  // the favourites read before stay; the catalogue is taken
    }
    try {
        // An empty catalogue text is read from DataTV.xml in folder_; if that fails, the old list
        // stays and nothing restarts.
        if (catalogue.text.empty()) {
            catalogue.text = LoadTextFile(folder_ / "DataTV.xml");
        }
    } catch (const std::exception& error) {
        ReportFileError(error);
        return;
    }
    // The list mode shown stays: the favourites (read again above) or the radio stations
    // are shown again from the new catalogue, as the TV channels are by the start.
    const int mode = browser_->Mode();
    StartBrowser(std::move(catalogue.text), std::move(catalogue.lists));
    if (mode != kModeTv) {
        browser_->ShowMode(mode);
    }
}

void TPelnatroMainForm::SizeToScreen() {
    // Any exception, from the screen, the settings or the layout, stops the sizing quietly.
    try {
        const QScreen* display = screen();
        if (display == nullptr) {
            return;
        }
        // A stored geometry that fits a current screen wins over the default size.
        if (RestoreGeometry()) {
            return;
        }
        const QSize screenSize = display->geometry().size();
        const QSize frame = frameGeometry().size() - size();
        // The default is half the screen plus 100 in each direction. On a 1920 by 1080 screen the
        // outer size is 1060 by 640, placed at x + 430, y + 220.
        const QSize outer(screenSize.width() / 2 + 100, screenSize.height() / 2 + 100);
        resize(outer - frame);
        // Until the window manager has framed the window its frame is unknown: the size
        // is taken again once it is (moveEvent).
        sizeByFrame_ = frame.isEmpty();
        // Centred on the screen, as the window is designed.
        const QRect screenArea = display->geometry();
        move(screenArea.x() + (screenSize.width() - outer.width()) / 2,
             screenArea.y() + (screenSize.height() - outer.height()) / 2);
        // A hidden window gets no resize event before it is shown, so it is laid out here and
        // laidOutSize_ keeps resizeEvent from laying it out twice.
        if (!isVisible()) {
            // A hidden window gets its resize event only when shown; lay it out now, as
            // the size rules expect.
            LayOutPanels();
            FormResize();
            laidOutSize_ = size();
        }
        // The handle goes to half the frame's height until the next FormResize moves it.
        ui_.Image4->move(ui_.Image4->x(), frameGeometry().height() / 2);
    } catch (...) {
        // Sizing is best effort.
    }
}

bool TPelnatroMainForm::RestoreGeometry() {
    // The stored value is "x y w h", as SaveGeometry writes it; anything but four integers falls
    // back to the default size.
    const QStringList numbers =
        Q(settings_->ReadValue(kWindowGeometryKey)).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (numbers.size() != 4) {
        return false;
    }
    int values[4] = {};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = numbers[i].toInt(&ok);
        if (!ok) {
            return false;
        }
    }
    const QRect stored(values[0], values[1], values[2], values[3]);
    // Only where the top left of the window is on a screen now (a screen may have gone),
    // and never larger than that screen, nor partly off it.
    QScreen* display = QGuiApplication::screenAt(
        QPoint(stored.left() + std::min(stored.width(), 200) / 2, stored.top() + 10));
    if (display == nullptr || stored.width() <= 0 || stored.height() <= 0) {
        return false;
    }
    const QRect room = display->availableGeometry();
    // The size is held between the window's minimum and the screen's free area.
    const QSize inner(std::min(std::max(stored.width(), kMinimumWidth), room.width()),
                      std::min(std::max(stored.height(), kMinimumHeight), room.height()));
    resize(inner);
    // Wayland keeps windows' places to the compositor.
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        // The top left is clamped so the whole window stays on the screen. With free x from 0 to
        // 1919, a width of 800 and a stored x of 1500, x becomes 1120.
        move(std::max(room.left(), std::min(stored.left(), room.right() + 1 - inner.width())),
             std::max(room.top(), std::min(stored.top(), room.bottom() + 1 - inner.height())));
    }
    // A restored size is final, so moveEvent must not size the window again once it is framed.
    sizeByFrame_ = false;
    if (settings_->ReadValue(kWindowMaximizedKey) == "1") {
        setWindowState(windowState() | Qt::WindowMaximized);
    }
    // As in SizeToScreen, a hidden window is laid out now and its size marked as done.
    if (!isVisible()) {
        LayOutPanels();
        FormResize();
        laidOutSize_ = size();
    }
    ui_.Image4->move(ui_.Image4->x(), frameGeometry().height() / 2);
    return true;
}

void TPelnatroMainForm::SaveGeometry() {
    // shown_ is set only by FormShow.
    if (!shown_) {
        return;  // never seen: nothing the user chose
    }
    const bool maximized = (windowState() & Qt::WindowMaximized) != 0;
    // The frame's top left and the inner size, as move() and resize() take them.
    const QRect inner = maximized && normalGeometry().isValid() ? normalGeometry() : geometry();
    // The offset is the frame's border and title. With geometry at (110, 130) and pos (100, 100)
    // it is (10, 30), and the stored point is the frame's top left, (100, 100).
    const QPoint frameOffset = geometry().topLeft() - pos();
    const QPoint at = inner.topLeft() - frameOffset;
    try {
        settings_->WriteValue(kWindowGeometryKey, QString("%1 %2 %3 %4")
                                                      .arg(at.x())
                                                      .arg(at.y())
                                                      .arg(inner.width())
                                                      .arg(inner.height())
                                                      .toStdString());
        settings_->WriteValue(kWindowMaximizedKey, maximized ? "1" : "0");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());  // the next start takes the default size
    }
}

void TPelnatroMainForm::SetBanner(const QPixmap& picture, std::string link) {
    // A null picture keeps the banner shown, but the link is replaced every time.
    if (!picture.isNull()) {
        ui_.imgBanner->setPixmap(picture);
    }
    bannerLink_ = std::move(link);
}

void TPelnatroMainForm::SetDialogs(TPelnatroAbout* about, TPelnatroError* error,
                                   TPelnatroClose* close) {
    // Any of these may be null; About1Click and closeEvent check before use.
    aboutBox_ = about;
    errorBox_ = error;
    closeBox_ = close;
}

void TPelnatroMainForm::EndAfterStart() {
    // Timer2 ends the program on its first timeout.
    ui_.Timer2->start();
}

void TPelnatroMainForm::LayOutPanels() {
    const int panelWidth = ui_.Panel2->width();
    // The side panel keeps its width, collapsed or not, against the right edge, and WMP takes the
    // rest.
    ui_.Panel2->setGeometry(width() - panelWidth, 0, panelWidth, height());
    ui_.WMP->setGeometry(0, 0, width() - panelWidth, height());
    ui_.Image3->setGeometry(0, 0, ui_.Image3->width(), ui_.Panel2->height());
    // The banner keeps its distance to the panel's right and bottom edges.
    ui_.imgBanner->move(panelWidth - (kPanelWidth - 5),
                        ui_.Panel2->height() - (kDesignHeight - 598));
}

void TPelnatroMainForm::FormShow() {
    // Focus starts on the list. ready lets resize work run, and shown_ lets the geometry be saved.
    ui_.ChannelList->setFocus();
    flags_.ready = true;
    shown_ = true;
}

void TPelnatroMainForm::FormResize() {
    const int panelHeight = ui_.Panel2->height();
    // The list starts at 138 and leaves 223 pixels of the panel for other controls: at a panel
    // height of 664 it is 441 high. The guide may take part of that place.
    const QRect list(ui_.ChannelList->x(), 138, ui_.ChannelList->width(),
                     std::max(0, panelHeight - 223));
    finder_->PlaceList(guide_ != nullptr ? guide_->PlaceList(list) : list);
    // At a panel height of 664 the buttons sit at 579.
    const int buttonsTop = panelHeight - 85;
    for (QToolButton* button : {ui_.SB1, ui_.SB2, ui_.SB3, ui_.SB4, ui_.SB5}) {
        button->move(button->x(), buttonsTop);
    }
    const QRect window = frameGeometry();
    ui_.Image4->move(ui_.Image4->x(), window.height() / 2 - 50);
    // The loading panel fills the frame's width less the side panel and 12 pixels, and its height
    // less 95, never below 0.
    ui_.Panel1->resize(std::max(0, window.width() - ui_.Panel2->width() - 12),
                       std::max(0, window.height() - 95));
    // Both animations are placed 32 pixels up and left of the loading panel's centre.
    const QPoint centre(ui_.Panel1->width() / 2 - 32, ui_.Panel1->height() / 2 - 32);
    ui_.animate->move(centre);
    ui_.animate_browser->move(centre);
}

void TPelnatroMainForm::Panel3ConstrainedResize() {
    // Skipped while a filter's list is open, since moving focus would close it, and before the
    // window is ready.
    if (flags_.dropDownOpen || !flags_.ready) {
        return;
    }
    // While focusJuggling is set, a mode box taking focus does not send it back to the list.
    flags_.focusJuggling = true;
    ui_.ChannelList->setFocus();
    ui_.Panel1->resize(ui_.WMP->width(), ui_.Panel1->height());
    CentreAnimationOnPlayer();
    flags_.focusJuggling = false;
}

void TPelnatroMainForm::CentreAnimationOnPlayer() {
    // Centred on the video area, 30 pixels up and left of its middle.
    ui_.animate->move(ui_.WMP->width() / 2 - 30, ui_.WMP->height() / 2 - 30);
}

void TPelnatroMainForm::Image4Click() {
    if (flags_.sidePanelCollapsed) {
        ui_.Panel2->resize(kPanelWidth, ui_.Panel2->height());
        ui_.Image4->setPixmap(ui_.Image5->pixmap());
        // Expanding shows exactly the controls the collapse hid, so controls hidden for other
        // reasons stay hidden.
        for (QWidget* control : collapsedControls_) {
            control->show();
        }
        collapsedControls_.clear();
    } else {
        ui_.Panel2->resize(kCollapsedPanelWidth, ui_.Panel2->height());
        ui_.Image4->setPixmap(ui_.Image6->pixmap());
        // Only the edge and the handle stay: no sliver of the other controls shows.
        for (QWidget* control : ui_.Panel2->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (control != ui_.Image3 && control != ui_.Image4 &&
                control->isVisibleTo(ui_.Panel2)) {
                control->hide();
                collapsedControls_.push_back(control);
            }
        }
    }
    LayOutPanels();
    CentreAnimationOnPlayer();
    // The flag flips only after the layout, so the branch above decided on the old state.
    flags_.sidePanelCollapsed = !flags_.sidePanelCollapsed;
}

void TPelnatroMainForm::RB1Enter() {
    // Focus from a mode box goes back to the list unless Panel3ConstrainedResize is moving focus
    // itself.
    if (!flags_.focusJuggling) {
        ui_.ChannelList->setFocus();
    }
}

void TPelnatroMainForm::LngCbDropDown() {
    flags_.dropDownOpen = true;
}

void TPelnatroMainForm::LngCbCloseUp() {
    flags_.dropDownOpen = false;
}

void TPelnatroMainForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only shows that come from show(), not from the window system, count as the first showing.
    if (!event->spontaneous()) {
        FormShow();
    }
}

void TPelnatroMainForm::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // The frame becomes known once the window manager frames the window; SizeToScreen then sets
    // sizeByFrame_ from the real frame, which ends these calls.
    if (sizeByFrame_ && isVisible() && frameGeometry().size() != size()) {
        SizeToScreen();
    }
}

void TPelnatroMainForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A size already laid out while hidden is not laid out again.
    if (size() == laidOutSize_) {
        return;  // already laid out while hidden
    }
    // The player-side resize runs before the panels are laid out.
    Panel3ConstrainedResize();
    LayOutPanels();
    FormResize();
    laidOutSize_ = size();
}

bool TPelnatroMainForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn &&
        (watched == ui_.RB1 || watched == ui_.RB2 || watched == ui_.RB3)) {
        // Tab and Shift+Tab stay on the box: the keyboard reaches the list modes too.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Any other focus reason, such as a click, hands focus back to the list; false lets the
        // box take focus in either case.
        if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason) {
            RB1Enter();
        }
        return false;
    }
    if (event->type() == QEvent::MouseButtonRelease &&
        (watched == ui_.Image4 || watched == ui_.imgBanner)) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const auto* picture = static_cast<QWidget*>(watched);
        // A left release inside the picture counts as a click and is consumed; a release after
        // dragging off the picture is not.
        if (mouse->button() == Qt::LeftButton &&
            picture->rect().contains(mouse->position().toPoint())) {
            if (watched == ui_.Image4) {
                Image4Click();
            } else {
                imgBannerClick();
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- list and filters

void TPelnatroMainForm::ConnectBrowser() {
    connect(browser_, &ChannelBrowser::ModeShown, this, &TPelnatroMainForm::ShowMode);
    connect(browser_, &ChannelBrowser::FilterItemsChanged, this,
            &TPelnatroMainForm::ShowFilterItems);
    connect(browser_, &ChannelBrowser::FilterPicked, this, &TPelnatroMainForm::ShowFilterPick);
}

FilterComboBox* TPelnatroMainForm::BoxOf(ChannelFilter filter) const {
    // Language, and any value not listed, gives the language box.
    switch (filter) {
        case ChannelFilter::Country:
            return ui_.CntrCb;
        case ChannelFilter::Genre:
            return ui_.GnrCb;
        case ChannelFilter::Language:
            break;
    }
    return ui_.LngCb;
}

void TPelnatroMainForm::ShowFilterItems(ChannelFilter filter) {
    const std::vector<std::string>& items = browser_->FilterItems(filter);
    QStringList shown;
    shown.reserve(static_cast<qsizetype>(items.size()));
    for (const std::string& item : items) {
        // Items are shown in their display form; the browser keeps the raw values and the index.
        shown.append(QString::fromStdString(DisplayForm(item)));
    }
    FilterComboBox* box = BoxOf(filter);
    // activated fires only on a user's choice, so refilling the box here does not call
    // SelectFilter back.
    box->clear();
    box->addItems(shown);
    box->setCurrentIndex(browser_->FilterIndex(filter));
}

void TPelnatroMainForm::ShowFilterPick(ChannelFilter filter) {
    BoxOf(filter)->setCurrentIndex(browser_->FilterIndex(filter));
}

void TPelnatroMainForm::CntrCbChange() {
    // Choosing a country also marks the drop-down as closed.
    flags_.dropDownOpen = false;
    browser_->SelectFilter(ChannelFilter::Country, ui_.CntrCb->currentIndex());
}

void TPelnatroMainForm::GnrCbClick() {
    browser_->SelectFilter(ChannelFilter::Genre, ui_.GnrCb->currentIndex());
}

void TPelnatroMainForm::LngCbClick() {
    browser_->SelectFilter(ChannelFilter::Language, ui_.LngCb->currentIndex());
}

int TPelnatroMainForm::MarkOf(int row) const {
    const PlaybackState& state = playback_->State();
    // The black skin uses the mark one step after the blue one.
    const int skin = CurrentSkin() == Skin::Black ? 1 : 0;
    const int mark = MarkForRow(row, MarkState{state.currentMode, state.playMode, state.playingRow,
                                               state.recordingRow, skin});
    // A channel a scheduled recording records is marked as one the record button records.
    const ScheduledRecorder* scheduled = guide_ != nullptr ? guide_->Recorder() : nullptr;
    // The scheduled recording only changes a row that is unmarked or marked as playing, and only
    // when its name in display form is among the channels recorded.
    if (scheduled == nullptr || scheduled->RunningCount() == 0 || row < 0 ||
        (mark != kMarkNone && mark != kMarkPlaying + skin) ||
        !scheduled->RecordsChannel(DisplayForm(browser_->Model().NameAt(row)))) {
        return mark;
    }
    // An unmarked row becomes kMarkRecording, with no skin step; a playing row becomes
    // kMarkPlayingRecording plus the skin step.
    return mark == kMarkNone ? kMarkRecording : kMarkPlayingRecording + skin;
}

// ---------------------------------------------------------------- playback

void TPelnatroMainForm::LoadPlayer() {
    // The controls hear of the player only after the player area has loaded it.
    playerArea_->LoadPlayer();
    controls_->PlayerLoaded();
}

void TPelnatroMainForm::ChannelListListBoxDblClick() {
    playback_->PlaySelected();
}

void TPelnatroMainForm::WMPDragDrop(int /*row*/) {
    // The drop plays the row selected in the list, wherever it lands.
    playback_->PlayDropped();
}

void TPelnatroMainForm::WMPBuffering(bool start) {
    playback_->PlayerBuffering(start);
}

void TPelnatroMainForm::WMPReconnecting(int /*attempt*/) {
    playback_->PlayerReconnecting();
}

void TPelnatroMainForm::WMPMediaError(MediaErrorKind /*kind*/, const QString& reason) {
    playback_->PlayerFailed(reason);
}

void TPelnatroMainForm::WMPCurrentItemChange(const QString& url) {
    playback_->PlayerItemChanged(url);
}

void TPelnatroMainForm::WebBrowserDownloadComplete() {
    ui_.animate_browser->hide();
}

void TPelnatroMainForm::SB1Click() {
    playerArea_->ToggleFullScreen();
}

void TPelnatroMainForm::SB5Click() {
    playback_->ToggleRecording();
}

void TPelnatroMainForm::Options1Click() {
    ShowOptionsDialog();
}

void TPelnatroMainForm::ShowOptionsDialog() {
    // Each opening makes a dialog of its own, kept until the window goes; it stores into the
    // window's settings, so that the window's later saves keep the folder.
    auto* dialog = new TPelnatroOptions(*settings_, *look_, this);
    // A reference into the playback state, so an accepted dialog changes the folder the recorder
    // uses.
    std::string& folder = playback_->State().recordFolder;
    dialog->SetRecordFolder(QString::fromStdString(folder));
    // The scheduled-recordings section is added only when the guide has a scheduled recorder.
    if (ScheduledRecorder* scheduled = guide_->Recorder()) {
        dialog->AddSection(WindowText(*localizer_, texts::kScheduledRecordings),
                           new ScheduledRecordingsPanel(*scheduled), 160);
    }
    // A cancelled dialog leaves the folder as it was.
    if (dialog->exec() == QDialog::Accepted) {
        folder = dialog->RecordFolderText();
    }
}

// ---------------------------------------------------------------- modes

void TPelnatroMainForm::RB1Click(QObject* sender) {
    // Anything but RB2 shows the TV list.
    browser_->ShowMode(sender == ui_.RB2 ? kModeRadio : kModeTv);
}

void TPelnatroMainForm::RB3Click() {
    browser_->ShowMode(kModeFavourites);
}

void TPelnatroMainForm::ShowMode(int mode) {
    QRadioButton* box = mode == kModeFavourites ? ui_.RB3 : mode == kModeRadio ? ui_.RB2 : ui_.RB1;
    box->setChecked(true);
    // Restarting Timer1 moves focus to this box a second after each mode change.
    ui_.Timer1->start();
    // Filters and the add item apply to the TV and radio lists; the delete items apply only to
    // favourites.
    const bool lists = mode != kModeFavourites;
    for (FilterComboBox* filter : {ui_.CntrCb, ui_.GnrCb, ui_.LngCb}) {
        filter->setEnabled(lists);
    }
    ui_.AddtoFavourites1->setVisible(lists);
    ui_.DeletefromFavourites1->setVisible(!lists);
    ui_.DeleteALLfromFavourites1->setVisible(!lists);
    // A web page shown has nothing to record.
    const PlaybackState& state = playback_->State();
    // The record button stays usable while a recording runs, so it can still be stopped.
    ui_.SB5->setEnabled(!state.playingInBrowser || state.recordingActive);
}

void TPelnatroMainForm::Timer1Timer() {
    // currentMode is set from the same ModeShown signal, so by now it names the mode shown.
    switch (playback_->State().currentMode) {
        case kModeTv:
            ui_.RB1->setFocus();
            break;
        case kModeRadio:
            ui_.RB2->setFocus();
            break;
        case kModeFavourites:
            ui_.RB3->setFocus();
            break;
        default:
            break;
    }
    // Stopped after one timeout, so each restart gives exactly one focus move.
    ui_.Timer1->stop();
}

// ---------------------------------------------------------------- favourites

void TPelnatroMainForm::AddtoFavourites1Click() {
    try {
        browser_->AddFavourite(ui_.ChannelList->SelectedRow());
    } catch (const std::exception& error) {
        ReportFileError(error);
    }
}

void TPelnatroMainForm::DeletefromFavourites1Click() {
    const int row = ui_.ChannelList->SelectedRow();
    // Without a selected row there is nothing to delete; the selection is cleared afterwards even
    // when the delete failed.
    if (row < 0) {
        return;
    }
    try {
        browser_->DeleteFavourite(row);
    } catch (const std::exception& error) {
        ReportFileError(error);
    }
    ui_.ChannelList->SelectRow(-1);
}

void TPelnatroMainForm::DeleteALLfromFavourites1Click() {
    try {
        browser_->DeleteAllFavourites();
    } catch (const std::exception& error) {
        ReportFileError(error);
    }
}

void TPelnatroMainForm::ReportFileError(const std::exception& error) {
    // File errors from favourites, languages and skins all land in this one warning box, titled
    // with the program's name.
    QMessageBox::warning(this, Q(texts::kApplicationTitle), QString::fromStdString(error.what()));
}

// ---------------------------------------------------------------- languages

void TPelnatroMainForm::ApplyLocalizedTexts() {
    // Every text row is fetched through the localizer; PutText ignores rows of other windows.
    texts::ApplyTextRows(
        [this](std::string_view key) { return localizer_->GetText(key); },
        [this](const texts::TextRow& row, const std::string& text) { PutText(row, Q(text)); });
    controls_->ApplyTexts();
    ApplyWindowTexts(*this, ui_, *localizer_);
    // The dialogs follow, the translator already in the new language.
    look_->LanguageApplied();
    // Its texts come through the translator, which follows the new language from here on.
    guide_->ApplyTexts();
    UpdateTrayIcon();  // its tip names the recordings running, through the translator
}

void TPelnatroMainForm::StartGuide() {
    guide_->Start();
}

void TPelnatroMainForm::ShowSchedule() {
    guide_->ShowScheduleOfSelected();
}

void TPelnatroMainForm::ShowGuideReport(const QString& text) {
    // In the tray's balloon where there is a tray, else in the window's own notice.
    if (QSystemTrayIcon* tray = trayIcon_->systemTrayIcon()) {
        tray->showMessage(windowTitle(), text, QSystemTrayIcon::Information);
    } else {
        ShowNotice(text, QString());
    }
}

void TPelnatroMainForm::ShowNotice(const QString& text, const QString& details) {
    // The notice is parented to the list, which then owns it; the window keeps no pointer.
    new WindowNotice(ui_.ChannelList, text, details, WindowText(*localizer_, texts::kDismissHint));
}

void TPelnatroMainForm::ApplyStartupLanguage(const std::string& storedLanguage) {
    try {
        localizer_->SelectLanguage(storedLanguage);
        ApplyLocalizedTexts();
        const std::string_view item = texts::LanguageItemFor(storedLanguage);
        // Any stored language other than English or French checks German.
        checkedLanguage_ = item == texts::kEnglish  ? ui_.English
                           : item == texts::kFrench ? ui_.French
                                                    : ui_.German;
        checkedLanguage_->setChecked(true);
    } catch (const std::exception&) {
        // The windows keep the texts they have and the menu its check.
    }
}

// The action's object name, English, French or German, is the language passed to the localizer and
// stored in settings.
void TPelnatroMainForm::EnglishClick(QAction* item) {
    const std::string name = item->objectName().toStdString();
    try {
        // Without a loaded language file the texts stay as they are, but the choice is still
        // checked and stored.
        if (localizer_->Loaded()) {
            localizer_->SelectLanguage(name);
            ApplyLocalizedTexts();
        }
        item->setChecked(true);
        checkedLanguage_ = item;
        settings_->WriteValue(kLanguageKey, name);
    } catch (const std::exception& error) {
        // The check returns to the language in use before the failure.
        checkedLanguage_->setChecked(true);
        ReportFileError(error);
    }
}

void TPelnatroMainForm::PutText(const texts::TextRow& row, const QString& text) {
    using texts::TextTarget;
    // PutText is also called with every row from ApplyLocalizedTexts, so rows of other windows are
    // skipped here.
    if (row.window != texts::TextWindow::MainForm) {
        return;  // the dialogs put their own texts
    }
    switch (row.target) {
        case TextTarget::ChannelsHeader:
            ui_.ChannelsHeader->setText(text);
            // The header is resized to its new text.
            ui_.ChannelsHeader->adjustSize();
            break;
        case TextTarget::RB1:
            ui_.RB1->setText(text);
            // The mode boxes are refitted after each caption change, so a longer TV caption pushes
            // the radio box right.
            FitModeBoxes();
            break;
        case TextTarget::RB2:
            ui_.RB2->setText(text);
            FitModeBoxes();
            break;
        case TextTarget::RB3:
            ui_.RB3->setText(text);
            break;
        case TextTarget::Skin1:
            ui_.Skin1->setTitle(text);
            break;
        case TextTarget::SB1Hint:
            ui_.SB1->setToolTip(text);
            // Button hints become both tooltip and accessible name.
            ui_.SB1->setAccessibleName(text);
            break;
        case TextTarget::SB2Hint:
            ui_.SB2->setToolTip(text);
            ui_.SB2->setAccessibleName(text);
            break;
        case TextTarget::SB3Hint:
            ui_.SB3->setToolTip(text);
            ui_.SB3->setAccessibleName(text);
            break;
        case TextTarget::SB4Hint:
            ui_.SB4->setToolTip(text);
            ui_.SB4->setAccessibleName(text);
            break;
        case TextTarget::SB5Hint:
            ui_.SB5->setToolTip(text);
            ui_.SB5->setAccessibleName(text);
            break;
        default: {
            // Menu actions are matched by target; a target not in this table changes nothing.
            const std::pair<TextTarget, QAction*> items[] = {
                {TextTarget::Classic1, ui_.Classic1},
                {TextTarget::Vista1, ui_.Vista1},
                {TextTarget::Options1, ui_.Options1},
                {TextTarget::Activate1, ui_.Activate1},
                {TextTarget::Close1, ui_.Close1},
                {TextTarget::About1, ui_.About1},
                {TextTarget::AddtoFavourites1, ui_.AddtoFavourites1},
                {TextTarget::DeletefromFavourites1, ui_.DeletefromFavourites1},
                {TextTarget::DeleteALLfromFavourites1, ui_.DeleteALLfromFavourites1}};
            for (const auto& [target, action] : items) {
                if (target == row.target) {
                    action->setText(text);
                }
            }
            break;
        }
    }
}

// ---------------------------------------------------------------- the list's mouse

void TPelnatroMainForm::ChannelListListBoxMouseMove(const QPoint& point) {
    // -1 means the pointer is below the last row.
    const int row = ui_.ChannelList->RowAt(point);
    if (row < 0) {
        return;  // below the last row the hint stays as it was
    }
    const std::string description =
        DescriptionOf(browser_->RowRecords(), browser_->Model().NameAt(row));
    QString hint = QString::fromStdString(FormatHint(DisplayForm(description)));
    const QString guide = guide_ != nullptr ? guide_->HintOf(row) : QString();
    if (!guide.isEmpty()) {
        // The list's description and the guide's hint are joined by a newline only when both are
        // present.
        hint += (hint.isEmpty() ? QString() : QStringLiteral("\n")) + guide;
    }
    ui_.ChannelList->setToolTip(hint);
}

void TPelnatroMainForm::ChannelListMenuKey() {
    // The menu key opens the same row menu at the list's own menu point.
    PopupMenuAt(ui_.FavoritesPopupMenu, ui_.ChannelList->MenuPoint());
}

void TPelnatroMainForm::ChannelListListBoxMouseDown(Qt::MouseButton button, const QPoint& point) {
    if (button != Qt::RightButton) {
        return;  // the left button's drag is the list's own
    }
    // The row under the pointer, or -1 below the last row, is selected before the menu opens, so
    // the menu acts on it.
    ui_.ChannelList->SelectRow(ui_.ChannelList->RowAt(point));
    PopupMenuAt(ui_.FavoritesPopupMenu, ui_.ChannelList->viewport()->mapToGlobal(point));
}

// ---------------------------------------------------------------- buttons and menus

QPoint TPelnatroMainForm::PopupPoint(const QToolButton* button) const {
    const QPoint window = pos();
    // The point is built from the window's position and the button's place. With the window at
    // (100, 100), the panel at 604, SB2 at x 134 and y 579, SB2's menu opens at (843, 733).
    return QPoint(ui_.Panel2->x() + window.x() + button->x() + 5, ui_.SB2->y() + window.y() + 54);
}

void TPelnatroMainForm::PopupMenuAt(QMenu* menu, const QPoint& globalPoint) {
    menu->popup(globalPoint);
}

void TPelnatroMainForm::SB2Click() {
    PopupMenuAt(ui_.SettingsPopupMenu, PopupPoint(ui_.SB2));
}

void TPelnatroMainForm::SB3Click() {
    PopupMenuAt(ui_.PopupMenuHelp, PopupPoint(ui_.SB3));
}

void TPelnatroMainForm::SB4Click() {
    PopupMenuAt(ui_.FavoritesPopupMenu, PopupPoint(ui_.SB4));
}

void TPelnatroMainForm::About1Click() {
    if (aboutBox_ != nullptr) {
        aboutBox_->exec();
    }
}

void TPelnatroMainForm::imgBannerClick() {
    OpenLink(QString::fromStdString(bannerLink_), linkOpener_);
}

void TPelnatroMainForm::ShowFromTray() {
    // Only the minimized bit is cleared, so a maximized window stays maximized.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void TPelnatroMainForm::TrayMenuAt(const QPoint& globalPoint) {
    // Activating first makes the popup belong to an active window.
    activateWindow();
    PopupMenuAt(ui_.PopupMenu1, globalPoint);
}

void TPelnatroMainForm::Activate1Click() {
    ShowFromTray();
}

void TPelnatroMainForm::Exit1Click() {
    Terminate();
}

void TPelnatroMainForm::Timer2Timer() {
    Terminate();
}

void TPelnatroMainForm::Terminate() {
    // A terminator set from outside takes over ending the program.
    if (terminator_) {
        terminator_();
    } else {
        // Ends the event loop without closing the windows (closing asks for confirmation).
        QCoreApplication::exit(0);
    }
}

void TPelnatroMainForm::closeEvent(QCloseEvent* event) {
    // The window never closes by itself: the confirmation ends the program or nothing.
    event->ignore();
    if (closeBox_ != nullptr && closeBox_->exec() == QDialog::Accepted) {
        Terminate();
    }
}

// ---------------------------------------------------------------- skins

void TPelnatroMainForm::Classic1Click() {
    SwitchSkin(Skin::Blue);
}

void TPelnatroMainForm::Vista1Click() {
    SwitchSkin(Skin::Black);
}

void TPelnatroMainForm::SwitchSkin(Skin skin) {
    const bool black = skin == Skin::Black;
    // The application icon comes from the hidden picture labels and the window icon from the
    // resources.
    QApplication::setWindowIcon((black ? ui_.Image8 : ui_.Image1)->pixmap());
    setWindowIcon(QIcon(black ? pictures::kIconBlack : pictures::kIconBlue));
    ApplySkin(skin);
    UpdateTrayIcon();
    // A failed save is reported; the window goes on in the new skin.
    try {
        // The skin is stored as "1" for black and "0" for blue.
        settings_->WriteValue(kSkinKey, black ? "1" : "0");
    } catch (const std::exception& error) {
        ReportFileError(error);
    }
    look_->SwitchSkin(skin);
    SetTextColour(ui_.ChannelsHeader, black ? QColor(Qt::black) : ColourFromBgr(kBlueTextBgr));
    // The list is repainted for the new mark pictures without losing its selection.
    ReselectListRows();
    // The button glyphs follow the skin and whether the record button is recording.
    SetButtonGlyphs(skin, playback_->State().recordingActive);
}

void TPelnatroMainForm::SettingsPopupMenuPopup() {
    (CurrentSkin() == Skin::Black ? ui_.Vista1 : ui_.Classic1)->setChecked(true);
}

void TPelnatroMainForm::UpdateTrayIcon() {
    trayIcon_->UpdateTrayIcon(CurrentSkin() == Skin::Black);
}

void TPelnatroMainForm::SkinStage2(const std::string& storedSkin) {
    // Only the black skin needs this stage; any other stored value does nothing.
    if (SkinOfSetting(storedSkin) != Skin::Black) {
        return;
    }
    const std::filesystem::path iconFile = programFolder_ / "Vista.ico";
    QImageReader reader(QString::fromStdString(iconFile.string()));
    const QImage icon = reader.read();
    // An unreadable icon throws before anything changes, so the window keeps the blue look.
    if (icon.isNull()) {
        throw FileError(iconFile, reader.errorString().toStdString());
    }
    QApplication::setWindowIcon(QIcon(QString::fromStdString(iconFile.string())));
    SetTextColour(ui_.ChannelsHeader, Qt::black);
    look_->StartSkin(Skin::Black);
    // At start nothing records yet, so the black glyphs are the not-recording ones.
    SetButtonGlyphs(Skin::Black, false);
}

void TPelnatroMainForm::SetButtonGlyphs(Skin skin, bool recording) {
    const std::array<int, 5> glyphs = SkinGlyphs(skin, recording);
    // The order SB1, SB4, SB2, SB3, SB5 must match SkinGlyphs' array; the design glyphs 0, 2, 4,
    // 6, 8 follow the same order.
    const std::array<QToolButton*, 5> buttons = {ui_.SB1, ui_.SB4, ui_.SB2, ui_.SB3, ui_.SB5};
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        buttons[i]->setIcon(QIcon(pictures::kButtonGlyphs[static_cast<std::size_t>(glyphs[i])]));
        buttons[i]->update();
    }
}

void TPelnatroMainForm::ReselectListRows() {
    // The selected row is read before the refresh and set again after it, so repainting the marks
    // keeps the user's selection.
    const int selected = ui_.ChannelList->SelectedRow();
    playback_->RefreshMarkedRows();
    ui_.ChannelList->viewport()->update();
    ui_.ChannelList->SelectRow(selected);
}

}  // namespace pelnatro
