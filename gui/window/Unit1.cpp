#include "gui/window/Unit1.h"

#include <cstdio>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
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
#include <QTimer>
#include <QToolButton>

#include "core/catalogue/DisplayText.h"
#include "core/catalogue/TextFile.h"
#include "core/channels/ChannelHint.h"
#include "core/channels/ChannelListBuilder.h"
#include "core/channels/Collation.h"
#include "core/channels/Manager.h"
#include "core/playback/ChannelPlayback.h"
#include "core/playback/RecordingControl.h"
#include "core/settings/Applocalizer.h"
#include "core/settings/Settings.h"
#include "core/settings/TextTable.h"
#include "core/settings/UserFolders.h"
#include "gui/dialogs/Aboutbox.h"
#include "gui/dialogs/Closeform.h"
#include "gui/dialogs/Errotbox.h"
#include "gui/dialogs/Options.h"
#include "gui/dialogs/StripAnimation.h"
#include "gui/guide/ScheduledRecordingsPanel.h"
#include "gui/guide/WindowGuide.h"
#include "gui/playback/CMediaRecord.h"
#include "gui/playback/TrayIcon.h"
#include "gui/player/PlayerArea.h"
#include "gui/skins/Skin.h"
#include "gui/window/ChannelDropArea.h"
#include "gui/window/ChannelFinder.h"
#include "gui/window/ChannelListDelegate.h"
#include "gui/window/ChannelListModel.h"
#include "gui/window/ChannelListView.h"
#include "gui/window/ChannelSearchBar.h"
#include "gui/window/FilterComboBox.h"
#include "gui/window/MainFormControls.h"
#include "gui/window/MainFormLook.h"
#include "gui/window/MainFormPorts.h"
#include "resources/Pictures.h"

// The pictures are compiled into a static library: register them before first use.
static void RegisterPictures() {
    Q_INIT_RESOURCE(pelnatro);
}

namespace pelnatro {

namespace {

// Design size of the window's client area and of the side panel's height.
constexpr int kDesignWidth = 824;
constexpr int kDesignHeight = 664;
constexpr int kAnimationFrames = 12;
constexpr int kTimer1Interval = 1000;
constexpr int kTimer2Interval = 1;
// Design places of the TV and radio boxes, and the least gap between the TV caption and
// the radio box when the caption needs more than its design width.
constexpr QRect kTvBox(5, 0, 93, 25);
constexpr QRect kRadioBox(98, 0, 125, 25);
constexpr int kModeGap = 4;

QString Q(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString Shown(std::string_view stored) {
    return QString::fromStdString(DisplayForm(stored));
}

QLabel* MakePicture(QWidget* parent, const char* name, const QRect& place, const QPixmap& picture,
                    bool visible) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setGeometry(place);
    label->setScaledContents(true);
    label->setPixmap(picture);
    label->setVisible(visible);
    return label;
}

QToolButton* MakeButton(QWidget* parent, const char* name, const QRect& place, int glyph) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setGeometry(place);
    button->setIcon(QIcon(pictures::kButtonGlyphs[static_cast<std::size_t>(glyph)]));
    button->setIconSize(QSize(18, 18));
    button->setAutoRaise(false);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

FilterComboBox* MakeBox(QWidget* parent, const char* name, int top, std::string_view first) {
    auto* box = new FilterComboBox(parent);
    box->setObjectName(name);
    box->setGeometry(6, top, 213, 20);
    box->addItem(Q(first));
    return box;
}

QRadioButton* MakeModeBox(QWidget* parent, const char* name, const QRect& place) {
    auto* box = new QRadioButton(parent);
    box->setObjectName(name);
    box->setGeometry(place);
    return box;
}

QAction* MakeItem(QMenu* menu, const char* name, bool checkable = false) {
    QAction* item = menu->addAction(QString());
    item->setObjectName(name);
    item->setCheckable(checkable);
    return item;
}

}  // namespace

TPelnatroMainForm::TPelnatroMainForm(const std::filesystem::path& folder, QWidget* parent)
    : TPelnatroMainForm(folder, StartCatalogueCheck(folder), parent) {}

// The catalogue read as a document must succeed for the window to start, but nothing reads
// its sections: it is checked on a worker while the texts are prepared, and nothing is kept.
std::future<void> TPelnatroMainForm::StartCatalogueCheck(const std::filesystem::path& folder) {
    return std::async(std::launch::async, [folder] { CPelnatroManager::CheckCatalogue(folder); });
}

TPelnatroMainForm::TPelnatroMainForm(const std::filesystem::path& folder,
                                     std::future<void> catalogueCheck, QWidget* parent)
    : TPelnatroMainForm(folder, folder, std::move(catalogueCheck), parent) {}

TPelnatroMainForm::TPelnatroMainForm(const std::filesystem::path& folder,
                                     const std::filesystem::path& programFolder,
                                     std::future<void> catalogueCheck, QWidget* parent)
    : QWidget(parent),
      folder_(folder),
      programFolder_(programFolder),
      catalogueCheck_(std::move(catalogueCheck)),
      favourites_(folder / "favourites.xml"),
      listedRecords_(std::make_shared<const std::string>()) {
    RegisterPictures();
    EnsureSkin();
    setObjectName("PelnatroMainForm");
    CreateControls();
    CreateMenus();
    ApplyTexts();

    std::error_code noRecorder;
    state_.recorderAvailable =
        std::filesystem::exists(kRecorderFile, noRecorder) ||
        (folder_ != programFolder_ && std::filesystem::exists(folder_ / kRecorderFile, noRecorder));
    if (!state_.recorderAvailable) {
        LayOutForFourButtons();
    }
    localizer_ =
        std::make_unique<CAppLocalizer>(programFolder_, LanguageOfLocale(UserMessagesLocale()));
    settings_ = std::make_unique<CSettings>(folder_);
    collator_ = std::make_unique<LocaleCollator>(UserCollationLocale());

    trayIcon_ = new CTrayIcon(this);
    trayIcon_->AddTrayIcon(CurrentSkin() == Skin::Black);
    connect(trayIcon_, &CTrayIcon::ShowWindowRequested, this, &TPelnatroMainForm::ShowFromTray);
    connect(trayIcon_, &CTrayIcon::MenuRequested, this, &TPelnatroMainForm::TrayMenuAt);

    animate->Start();
    animate_browser->Start();
    QCoreApplication::setApplicationName(Q(texts::kApplicationTitle));
    AddtoFavourites1->setVisible(true);
    DeletefromFavourites1->setVisible(false);
    DeleteALLfromFavourites1->setVisible(false);
    setWindowIcon(QIcon(pictures::kIconBlue));
    skinIndex = 0;

    // The browser's busy animation shows as a disc.
    QPainterPath disc;
    disc.addRoundedRect(QRectF(2, 2, 59, 59), 37.5, 37.5);
    animate_browser->setMask(QRegion(disc.toFillPolygon().toPolygon()));

    playerArea_ = new PlayerArea(programFolder_, WMP);
    ports_ = std::make_unique<MainFormPorts>(*this);
    playback_ =
        std::make_unique<ChannelPlayback>(state_, *ports_, *ports_, *playerArea_, *playerArea_);
    if (state_.recorderAvailable) {
        recorder_ = std::make_unique<CMediaRecord>();
        recorder_->Setup();
        recording_ =
            std::make_unique<RecordingControl>(state_, *ports_, *ports_, *ports_, *recorder_);
        connect(recorder_.get(), &CMediaRecord::Failed, this, [this](const QString& reason) {
            recording_->RecorderFailed(reason.toStdString());
        });
    }

    ConnectHandlers();
    controls_ = std::make_unique<MainFormControls>(*this);
    guide_ = new WindowGuide(*this, folder_, state_.recorderAvailable);
    FormCreate();
}

TPelnatroMainForm::~TPelnatroMainForm() {
    // The volume is kept as the window closes, while the player still exists.
    controls_->SaveVolume();
    controls_.reset();
    // The guide's scheduled recordings finish their files while the settings still exist.
    delete guide_;
    guide_ = nullptr;
    // The controls outlive this part of the window: nothing they send may reach it now.
    for (QObject* child : findChildren<QObject*>()) {
        QObject::disconnect(child, nullptr, this, nullptr);
        child->removeEventFilter(this);
    }
    // FormDestroy: the tray icon goes first, then the owned helpers.
    trayIcon_->RemoveTrayIcon();
    // A running recording is stopped so that its file is finished.
    if (recorder_) {
        recorder_->StopRecording();
        recording_.reset();
        recorder_.reset();
    }
    if (catalogueCheck_.valid()) {
        catalogueCheck_.wait();
    }
    localizer_.reset();
    settings_.reset();
}

void TPelnatroMainForm::CreateControls() {
    resize(kDesignWidth, kDesignHeight);
    setFont(look::PixelFont(look::kFormFontPixels));

    WMP = new ChannelDropArea(this);
    WMP->setObjectName("WMP");
    Panel1 = new ChannelDropArea(this);
    Panel1->setObjectName("Panel1");
    Panel1->setGeometry(0, 0, 501, 401);
    Panel1->hide();
    animate = new CStripAnimation(pictures::kBusyStrip, kAnimationFrames, Panel1);
    animate->setObjectName("animate");
    animate_browser = new CStripAnimation(pictures::kBusyStrip, kAnimationFrames, this);
    animate_browser->setObjectName("animate_browser");
    animate_browser->move(272, 264);
    animate_browser->hide();

    Panel2 = new QFrame(this);
    Panel2->setObjectName("Panel2");
    Panel2->setGeometry(kDesignWidth - kPanelWidth, 0, kPanelWidth, kDesignHeight);
    Panel2->setAttribute(Qt::WA_StyledBackground);

    imgBanner = MakePicture(Panel2, "imgBanner", QRect(5, 598, 214, 65),
                            QPixmap(pictures::kBannerPlaceholder), true);
    imgBanner->setCursor(Qt::PointingHandCursor);
    const QRect hidden(0, 0, 17, 17);
    Image1 = MakePicture(Panel2, "Image1", hidden, QPixmap(pictures::kIconBlue), false);
    Image2 = MakePicture(Panel2, "Image2", hidden, QPixmap(), false);
    Image7 = MakePicture(Panel2, "Image7", hidden, QPixmap(), false);
    Image8 = MakePicture(Panel2, "Image8", hidden, QPixmap(pictures::kIconBlack), false);
    Image3 = MakePicture(Panel2, "Image3", QRect(0, 0, 5, kDesignHeight),
                         QPixmap(pictures::kPanelEdge), true);
    Image5 = MakePicture(Panel2, "Image5", hidden, QPixmap(pictures::kHandleExpanded), false);
    Image6 = MakePicture(Panel2, "Image6", hidden, QPixmap(pictures::kHandleCollapsed), false);
    Image4 = MakePicture(Panel2, "Image4", QRect(2, 188, 5, 11), Image5->pixmap(), true);
    Image4->setCursor(Qt::PointingHandCursor);

    CntrCb = MakeBox(Panel2, "CntrCb", 51, kAllCountries);
    GnrCb = MakeBox(Panel2, "GnrCb", 72, kAllGenres);
    LngCb = MakeBox(Panel2, "LngCb", 93, kAllLanguages);
    countryItems_ = {std::string(kAllCountries)};
    genreItems_ = {std::string(kAllGenres)};
    languageItems_ = {std::string(kAllLanguages)};

    RB1 = MakeModeBox(Panel2, "RB1", kTvBox);
    RB1->setFont(look::PixelFont(look::kFormFontPixels, true));
    RB1->setChecked(true);
    RB2 = MakeModeBox(Panel2, "RB2", kRadioBox);
    RB3 = MakeModeBox(Panel2, "RB3", QRect(5, 24, 90, 25));

    spSkinPanel1 = new QFrame(Panel2);
    spSkinPanel1->setObjectName("spSkinPanel1");
    spSkinPanel1->setGeometry(7, 113, 212, 25);
    ChannelsHeader = new QLabel(spSkinPanel1);
    ChannelsHeader->setObjectName("ChannelsHeader");
    ChannelsHeader->move(74, 5);
    ChannelsHeader->setFont(look::PixelFont(look::kHeaderFontPixels, true));
    SetTextColour(ChannelsHeader, ColourFromBgr(kBlueTextBgr));

    ChannelList = new ChannelListView(Panel2);
    ChannelList->setObjectName("ChannelList");
    ChannelList->setGeometry(7, 124, 212, 361);
    listModel_ = new ChannelListModel(this);
    listDelegate_ = new ChannelListDelegate([this](int row) { return MarkOf(row); }, this);
    std::vector<QPixmap> marks;
    for (const char* mark : pictures::kListMarks) {
        marks.emplace_back(mark);
    }
    listDelegate_->SetMarks(std::move(marks));
    ChannelList->setItemDelegate(listDelegate_);
    SearchBar = new ChannelSearchBar(Panel2);
    finder_ = new ChannelFinder(
        *ChannelList, *listModel_, *SearchBar, [this] { return RB3->isChecked(); },
        [this](std::string_view key) {
            return localizer_ && localizer_->Loaded() ? localizer_->GetText(key) : std::string();
        },
        *this);

    SB5 = MakeButton(Panel2, "SB5", QRect(7, 572, 42, 25), 8);
    SB5->setEnabled(false);
    SB1 = MakeButton(Panel2, "SB1", QRect(50, 572, 41, 25), 0);
    SB4 = MakeButton(Panel2, "SB4", QRect(92, 572, 41, 25), 2);
    SB2 = MakeButton(Panel2, "SB2", QRect(134, 572, 41, 25), 4);
    SB3 = MakeButton(Panel2, "SB3", QRect(176, 572, 42, 25), 6);

    setTabOrder(CntrCb, GnrCb);
    setTabOrder(GnrCb, LngCb);
    setTabOrder(LngCb, RB1);
    setTabOrder(RB1, RB2);
    setTabOrder(RB2, RB3);
    setTabOrder(RB3, ChannelList);

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(kTimer1Interval);
    Timer1->start();
    Timer2 = new QTimer(this);
    Timer2->setObjectName("Timer2");
    Timer2->setInterval(kTimer2Interval);

    setMinimumSize(kMinimumWidth, kMinimumHeight);
}

void TPelnatroMainForm::CreateMenus() {
    FavoritesPopupMenu = new QMenu(this);
    FavoritesPopupMenu->setObjectName("FavoritesPopupMenu");
    AddtoFavourites1 = MakeItem(FavoritesPopupMenu, "AddtoFavourites1");
    DeletefromFavourites1 = MakeItem(FavoritesPopupMenu, "DeletefromFavourites1");
    DeleteALLfromFavourites1 = MakeItem(FavoritesPopupMenu, "DeleteALLfromFavourites1");

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    Activate1 = MakeItem(PopupMenu1, "Activate1");
    Close1 = MakeItem(PopupMenu1, "Close1");

    SettingsPopupMenu = new QMenu(this);
    SettingsPopupMenu->setObjectName("SettingsPopupMenu");
    Skin1 = SettingsPopupMenu->addMenu(QString());
    Skin1->setObjectName("Skin1");
    skinGroup_ = new QActionGroup(this);
    Classic1 = MakeItem(Skin1, "Classic1", true);
    Vista1 = MakeItem(Skin1, "Vista1", true);
    skinGroup_->addAction(Classic1);
    skinGroup_->addAction(Vista1);
    Classic1->setChecked(true);
    Options1 = MakeItem(SettingsPopupMenu, "Options1");
    Languages1 = SettingsPopupMenu->addMenu(QString());
    Languages1->setObjectName("Languages1");
    languageGroup_ = new QActionGroup(this);
    English = MakeItem(Languages1, "English", true);
    French = MakeItem(Languages1, "French", true);
    German = MakeItem(Languages1, "German", true);
    for (QAction* language : {English, French, German}) {
        languageGroup_->addAction(language);
    }
    English->setChecked(true);
    checkedLanguage_ = English;

    PopupMenuHelp = new QMenu(this);
    PopupMenuHelp->setObjectName("PopupMenuHelp");
    About1 = MakeItem(PopupMenuHelp, "About1");
}

void TPelnatroMainForm::ApplyTexts() {
    for (const texts::TextRow& row : texts::kTextRows) {
        if (row.window == texts::TextWindow::MainForm) {
            PutText(row, Q(texts::BuiltInText(row)));
        }
    }
    Languages1->setTitle(Q(texts::kLanguages));
    English->setText(Q(texts::kEnglish));
    French->setText(Q(texts::kFrench));
    German->setText(Q(texts::kGerman));
}

void TPelnatroMainForm::FitModeBoxes() {
    const int needed = RB1->sizeHint().width();
    RB1->resize(std::max(kTvBox.width(), needed), RB1->height());
    RB2->move(std::max(kRadioBox.x(), RB1->x() + needed + kModeGap), RB2->y());
}

void TPelnatroMainForm::LayOutForFourButtons() {
    const int width = 52;
    SB1->setGeometry(7, SB1->y(), width, SB1->height());
    SB4->setGeometry(60, SB4->y(), width, SB4->height());
    SB2->setGeometry(113, SB2->y(), width, SB2->height());
    SB3->setGeometry(166, SB3->y(), width, SB3->height());
    SB5->hide();
    Options1->setVisible(false);
}

void TPelnatroMainForm::ConnectHandlers() {
    connect(RB1, &QRadioButton::clicked, this, [this] { RB1Click(RB1); });
    connect(RB2, &QRadioButton::clicked, this, [this] { RB1Click(RB2); });
    connect(RB3, &QRadioButton::clicked, this, &TPelnatroMainForm::RB3Click);
    connect(CntrCb, &QComboBox::activated, this, &TPelnatroMainForm::CntrCbChange);
    connect(GnrCb, &QComboBox::activated, this, &TPelnatroMainForm::GnrCbClick);
    connect(LngCb, &QComboBox::activated, this, &TPelnatroMainForm::LngCbClick);
    for (FilterComboBox* box : {CntrCb, GnrCb, LngCb}) {
        connect(box, &FilterComboBox::droppedDown, this, &TPelnatroMainForm::LngCbDropDown);
        connect(box, &FilterComboBox::closedUp, this, &TPelnatroMainForm::LngCbCloseUp);
        connect(box, &FilterComboBox::exited, this, &TPelnatroMainForm::LngCbCloseUp);
        connect(box, &FilterComboBox::mouseEntered, this, &TPelnatroMainForm::LngCbCloseUp);
    }
    for (QRadioButton* box : {RB1, RB2, RB3}) {
        box->installEventFilter(this);
    }
    Image4->installEventFilter(this);
    imgBanner->installEventFilter(this);
    connect(ChannelList, &ChannelListView::mouseMoved, this,
            &TPelnatroMainForm::ChannelListListBoxMouseMove);
    connect(ChannelList, &ChannelListView::mousePressed, this,
            &TPelnatroMainForm::ChannelListListBoxMouseDown);
    connect(ChannelList, &ChannelListView::menuKeyPressed, this,
            &TPelnatroMainForm::ChannelListMenuKey);
    connect(Timer1, &QTimer::timeout, this, &TPelnatroMainForm::Timer1Timer);
    connect(Timer2, &QTimer::timeout, this, &TPelnatroMainForm::Timer2Timer);
    connect(AddtoFavourites1, &QAction::triggered, this, &TPelnatroMainForm::AddtoFavourites1Click);
    connect(DeletefromFavourites1, &QAction::triggered, this,
            &TPelnatroMainForm::DeletefromFavourites1Click);
    connect(DeleteALLfromFavourites1, &QAction::triggered, this,
            &TPelnatroMainForm::DeleteALLfromFavourites1Click);
    connect(ChannelList, &ChannelListView::rowDoubleClicked, this,
            &TPelnatroMainForm::ChannelListListBoxDblClick);
    for (ChannelDropArea* area : {WMP, Panel1}) {
        connect(area, &ChannelDropArea::channelDropped, this, &TPelnatroMainForm::WMPDragDrop);
    }
    connect(playerArea_, &PlayerArea::Buffering, this, &TPelnatroMainForm::WMPBuffering);
    connect(playerArea_, &PlayerArea::Reconnecting, this, &TPelnatroMainForm::WMPReconnecting);
    connect(playerArea_, &PlayerArea::MediaError, this, &TPelnatroMainForm::WMPMediaError);
    connect(playerArea_, &PlayerArea::CurrentItemChange, this,
            &TPelnatroMainForm::WMPCurrentItemChange);
    connect(playerArea_, &PlayerArea::DownloadComplete, this,
            &TPelnatroMainForm::WebBrowserDownloadComplete);
    connect(SB1, &QToolButton::clicked, this, &TPelnatroMainForm::SB1Click);
    connect(SB5, &QToolButton::clicked, this, &TPelnatroMainForm::SB5Click);
    connect(Options1, &QAction::triggered, this, &TPelnatroMainForm::Options1Click);
    connect(SB2, &QToolButton::clicked, this, &TPelnatroMainForm::SB2Click);
    connect(SB3, &QToolButton::clicked, this, &TPelnatroMainForm::SB3Click);
    connect(SB4, &QToolButton::clicked, this, &TPelnatroMainForm::SB4Click);
    connect(About1, &QAction::triggered, this, &TPelnatroMainForm::About1Click);
    connect(Activate1, &QAction::triggered, this, &TPelnatroMainForm::Activate1Click);
    connect(Close1, &QAction::triggered, this, &TPelnatroMainForm::Exit1Click);
    for (QAction* language : {English, French, German}) {
        connect(language, &QAction::triggered, this, [this, language] { EnglishClick(language); });
    }
    connect(Classic1, &QAction::triggered, this, &TPelnatroMainForm::Classic1Click);
    connect(Vista1, &QAction::triggered, this, &TPelnatroMainForm::Vista1Click);
    connect(SettingsPopupMenu, &QMenu::aboutToShow, this,
            &TPelnatroMainForm::SettingsPopupMenuPopup);
}

// ---------------------------------------------------------------- start-up and layout

void TPelnatroMainForm::FormCreate() {
    SizeToScreen();
    setWindowTitle(Q(texts::kCaptionTv) + Q(texts::kVersionSuffix));
}

void TPelnatroMainForm::StartBrowser(std::string catalogueText,
                                     std::unique_ptr<StartLists> prepared) {
    catalogueText_ = std::move(catalogueText);
    prepared_ = std::move(prepared);
    unfiltered_ = {};
    rebuilding = true;
    windowReady = true;
    SetBoxItems(LngCb, languageItems_, {std::string(kAllLanguages)});
    BuildChannelList();
    FillLanguages();
    FillCountries();
    FillGenres();
    startupDone = true;
    state_.recordFolder = settings_->ReadValue("Recorder");
    rebuilding = false;
    windowReady = false;
    prepared_.reset();
    if (catalogueCheck_.valid()) {
        catalogueCheck_.get();  // a catalogue the document reader refuses ends start-up
    }
}

void TPelnatroMainForm::SizeToScreen() {
    try {
        const QScreen* display = screen();
        if (display == nullptr) {
            return;
        }
        const QSize screenSize = display->geometry().size();
        const QSize frame = frameGeometry().size() - size();
        const QSize outer(screenSize.width() / 2 + 100, screenSize.height() / 2 + 100);
        resize(outer - frame);
        // Until the window manager has framed the window its frame is unknown: the size
        // is taken again once it is (moveEvent).
        sizeByFrame_ = frame.isEmpty();
        // Centred on the screen, as the window is designed.
        const QRect screenArea = display->geometry();
        move(screenArea.x() + (screenSize.width() - outer.width()) / 2,
             screenArea.y() + (screenSize.height() - outer.height()) / 2);
        if (!isVisible()) {
            // A hidden window gets its resize event only when shown; lay it out now, as
            // the size rules expect.
            LayOutPanels();
            FormResize();
            laidOutSize_ = size();
        }
        Image4->move(Image4->x(), frameGeometry().height() / 2);
    } catch (...) {
        // Sizing is best effort.
    }
}

void TPelnatroMainForm::SetBanner(const QPixmap& picture, std::string link) {
    if (!picture.isNull()) {
        imgBanner->setPixmap(picture);
    }
    bannerLink_ = std::move(link);
}

void TPelnatroMainForm::SetDialogs(TPelnatroAbout* about, TPelnatroError* error,
                                   TPelnatroClose* close) {
    aboutBox_ = about;
    errorBox_ = error;
    closeBox_ = close;
}

void TPelnatroMainForm::EndAfterStart() {
    Timer2->start();
}

void TPelnatroMainForm::LayOutPanels() {
    const int panelWidth = Panel2->width();
    Panel2->setGeometry(width() - panelWidth, 0, panelWidth, height());
    WMP->setGeometry(0, 0, width() - panelWidth, height());
    Image3->setGeometry(0, 0, Image3->width(), Panel2->height());
    // The banner keeps its distance to the panel's right and bottom edges.
    imgBanner->move(panelWidth - (kPanelWidth - 5), Panel2->height() - (kDesignHeight - 598));
}

void TPelnatroMainForm::StartGuide() {
    guide_->Start();
}

void TPelnatroMainForm::ShowSchedule() {
    guide_->ShowScheduleOfSelected();
}

void TPelnatroMainForm::FormShow() {
    ChannelList->setFocus();
    windowReady = true;
}

void TPelnatroMainForm::FormResize() {
    const int panelHeight = Panel2->height();
    const QRect list(ChannelList->x(), 138, ChannelList->width(), std::max(0, panelHeight - 223));
    finder_->PlaceList(guide_ != nullptr ? guide_->PlaceList(list) : list);
    const int buttonsTop = panelHeight - 85;
    for (QToolButton* button : {SB1, SB2, SB3, SB4, SB5}) {
        button->move(button->x(), buttonsTop);
    }
    const QRect window = frameGeometry();
    Image4->move(Image4->x(), window.height() / 2 - 50);
    Panel1->resize(std::max(0, window.width() - Panel2->width() - 12),
                   std::max(0, window.height() - 95));
    const QPoint centre(Panel1->width() / 2 - 32, Panel1->height() / 2 - 32);
    animate->move(centre);
    animate_browser->move(centre);
}

void TPelnatroMainForm::Panel3ConstrainedResize() {
    if (state_.dropDownOpen || !windowReady) {
        return;
    }
    state_.focusJuggling = true;
    ChannelList->setFocus();
    Panel1->resize(WMP->width(), Panel1->height());
    CentreAnimationOnPlayer();
    state_.focusJuggling = false;
}

void TPelnatroMainForm::CentreAnimationOnPlayer() {
    animate->move(WMP->width() / 2 - 30, WMP->height() / 2 - 30);
}

void TPelnatroMainForm::Image4Click() {
    if (state_.sidePanelCollapsed) {
        Panel2->resize(kPanelWidth, Panel2->height());
        Image4->setPixmap(Image5->pixmap());
        for (QWidget* control : collapsedControls_) {
            control->show();
        }
        collapsedControls_.clear();
    } else {
        Panel2->resize(kCollapsedPanelWidth, Panel2->height());
        Image4->setPixmap(Image6->pixmap());
        // Only the edge and the handle stay: no sliver of the other controls shows.
        for (QWidget* control : Panel2->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (control != Image3 && control != Image4 && control->isVisibleTo(Panel2)) {
                control->hide();
                collapsedControls_.push_back(control);
            }
        }
    }
    LayOutPanels();
    CentreAnimationOnPlayer();
    state_.sidePanelCollapsed = !state_.sidePanelCollapsed;
}

void TPelnatroMainForm::RB1Enter() {
    if (!state_.focusJuggling) {
        ChannelList->setFocus();
    }
}

void TPelnatroMainForm::LngCbDropDown() {
    state_.dropDownOpen = true;
}

void TPelnatroMainForm::LngCbCloseUp() {
    state_.dropDownOpen = false;
}

void TPelnatroMainForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous()) {
        FormShow();
    }
}

void TPelnatroMainForm::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (sizeByFrame_ && isVisible() && frameGeometry().size() != size()) {
        SizeToScreen();
    }
}

void TPelnatroMainForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (size() == laidOutSize_) {
        return;  // already laid out while hidden
    }
    Panel3ConstrainedResize();
    LayOutPanels();
    FormResize();
    laidOutSize_ = size();
}

bool TPelnatroMainForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && (watched == RB1 || watched == RB2 || watched == RB3)) {
        RB1Enter();
        return false;
    }
    if (event->type() == QEvent::MouseButtonRelease &&
        (watched == Image4 || watched == imgBanner)) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const auto* picture = static_cast<QWidget*>(watched);
        if (mouse->button() == Qt::LeftButton &&
            picture->rect().contains(mouse->position().toPoint())) {
            if (watched == Image4) {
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

void TPelnatroMainForm::SetBoxItems(FilterComboBox* box, std::vector<std::string>& stored,
                                    std::vector<std::string> items) {
    stored = std::move(items);
    QStringList shown;
    shown.reserve(static_cast<qsizetype>(stored.size()));
    for (const std::string& item : stored) {
        shown.append(Shown(item));
    }
    box->clear();
    box->addItems(shown);
    SelectBoxItem(box, 0);
}

void TPelnatroMainForm::SelectBoxItem(FilterComboBox* box, int index) {
    box->setCurrentIndex(index);
    if (box == CntrCb) {
        CntrCbChange();
    } else if (box == GnrCb) {
        GnrCbClick();
    } else {
        LngCbClick();
    }
}

std::string TPelnatroMainForm::BoxText(const FilterComboBox* box) const {
    const std::vector<std::string>& stored =
        box == CntrCb ? countryItems_ : (box == GnrCb ? genreItems_ : languageItems_);
    const int index = box->currentIndex();
    return index >= 0 && index < static_cast<int>(stored.size())
               ? stored[static_cast<std::size_t>(index)]
               : std::string();
}

void TPelnatroMainForm::BuildChannelList() {
    const ChannelFilters filters{BoxText(CntrCb), BoxText(GnrCb), BoxText(LngCb)};
    const ChannelKind kind = RB2->isChecked() ? ChannelKind::Radio : ChannelKind::Tv;
    const bool unfiltered = filters.country == kAllCountries && filters.genre == kAllGenres &&
                            filters.language == kAllLanguages;
    UnfilteredList& kept = unfiltered_[kind == ChannelKind::Radio ? 1 : 0];
    if (!unfiltered || !kept.records) {
        // The catalogue text never changes after start-up, so neither do the lists
        // without filters: those are built once.
        UnfilteredList list;
        if (prepared_ && prepared_->kind == kind && prepared_->filters == filters) {
            list = {prepared_->listedRecords, prepared_->names};
        } else {
            auto built = pelnatro::BuildChannelList(catalogueText_, kind, filters, *collator_);
            list = {std::make_shared<const std::string>(std::move(built.listedRecords)),
                    std::make_shared<const std::vector<std::string>>(std::move(built.names))};
        }
        if (!unfiltered) {
            listedRecords_ = std::move(list.records);
            listModel_->SetNames(std::move(list.names));
            SelectListedRows();
            return;
        }
        kept = std::move(list);
    }
    listedRecords_ = kept.records;
    listModel_->SetNames(kept.names);
    SelectListedRows();
}

void TPelnatroMainForm::SelectListedRows() {
    const std::vector<std::string>& rows = listModel_->Names();
    state_.recordingRow = FindRowByName(rows, state_.recordingName, true, state_.playingName);
    state_.playingRow = FindRowByName(rows, "", false, state_.playingName);
    ChannelList->SelectRow(state_.playingRow >= 0 ? state_.playingRow : state_.recordingRow);
}

// The prepared pieces are taken once each, and only for the inputs they were made from.
void TPelnatroMainForm::FillCountries() {
    if (prepared_ && !prepared_->countries.empty()) {
        SetBoxItems(CntrCb, countryItems_, std::exchange(prepared_->countries, {}));
        return;
    }
    SetBoxItems(CntrCb, countryItems_, pelnatro::FillCountries(catalogueText_));
}

void TPelnatroMainForm::FillGenres() {
    const std::string country = BoxText(CntrCb);
    if (prepared_ && !prepared_->genres.empty() && listedRecords_ == prepared_->listedRecords &&
        country == prepared_->genreCountry) {
        SetBoxItems(GnrCb, genreItems_, std::exchange(prepared_->genres, {}));
        return;
    }
    SetBoxItems(GnrCb, genreItems_,
                pelnatro::FillGenres(catalogueText_, *listedRecords_, country, *collator_));
}

void TPelnatroMainForm::FillLanguages() {
    if (prepared_ && !prepared_->languages.empty() && listedRecords_ == prepared_->listedRecords) {
        SetBoxItems(LngCb, languageItems_, std::exchange(prepared_->languages, {}));
        return;
    }
    SetBoxItems(LngCb, languageItems_,
                pelnatro::FillLanguages(catalogueText_, *listedRecords_, *collator_));
}

void TPelnatroMainForm::CntrCbChange() {
    state_.dropDownOpen = false;
    if (rebuilding) {
        return;
    }
    rebuilding = true;
    SelectBoxItem(GnrCb, 0);
    SelectBoxItem(LngCb, 0);
    BuildChannelList();
    FillGenres();
    FillLanguages();
    rebuilding = false;
}

void TPelnatroMainForm::GnrCbClick() {
    if (rebuilding) {
        return;
    }
    rebuilding = true;
    SelectBoxItem(LngCb, 0);
    BuildChannelList();
    FillLanguages();
    rebuilding = false;
}

void TPelnatroMainForm::LngCbClick() {
    if (rebuilding) {
        return;
    }
    BuildChannelList();
}

int TPelnatroMainForm::MarkOf(int row) const {
    return MarkForRow(row, MarkState{state_.currentMode, state_.playMode, state_.playingRow,
                                     state_.recordingRow, skinIndex});
}

void TPelnatroMainForm::RefreshMarkedRows() {
    playback_->RefreshMarkedRows();
}

// ---------------------------------------------------------------- playback

void TPelnatroMainForm::LoadPlayer() {
    playerArea_->LoadPlayer();
    controls_->PlayerLoaded();
}

void TPelnatroMainForm::ChannelListListBoxDblClick() {
    playback_->ChannelListListBoxDblClick();
    controls_->ChannelStarted();
}

void TPelnatroMainForm::WMPDragDrop(int /*row*/) {
    // The drop plays the row selected in the list, wherever it lands.
    playback_->WMPDragDrop();
    controls_->ChannelStarted();
}

void TPelnatroMainForm::WMPBuffering(bool start) {
    playback_->WMPBuffering(start);
}

void TPelnatroMainForm::WMPReconnecting(int /*attempt*/) {
    playback_->WMPReconnecting();
}

void TPelnatroMainForm::WMPMediaError(MediaErrorKind /*kind*/, const QString& reason) {
    std::fprintf(stderr, "%s\n", reason.toLocal8Bit().constData());
    playback_->WMPMediaError();
}

void TPelnatroMainForm::WMPCurrentItemChange(const QString& url) {
    if (recording_) {
        recording_->WMPCurrentItemChange(url.toStdString());
    }
}

void TPelnatroMainForm::WebBrowserDownloadComplete() {
    animate_browser->hide();
}

void TPelnatroMainForm::SB1Click() {
    playerArea_->ToggleFullScreen();
}

void TPelnatroMainForm::SB5Click() {
    if (recording_) {
        recording_->SB5Click();
    }
}

void TPelnatroMainForm::Options1Click() {
    ShowOptionsDialog();
}

void TPelnatroMainForm::ShowOptionsDialog() {
    dialogTextColor = blackSkinActive == 1 ? QColor(Qt::black) : QColor(0x21, 0x5E, 0xAF);
    // Each opening makes a dialog of its own, kept until the window goes; it stores into the
    // window's settings, so that the window's later saves keep the folder.
    auto* dialog = new TPelnatroOptions(*settings_, this);
    auto text = [this](const texts::UiText& row) {
        return localizer_->Loaded() ? Q(localizer_->GetText(row.key)) : Q(row.text);
    };
    OptionsTexts options;
    options.okButton = text(texts::kOkButton);
    options.cancelButton = text(texts::kCancelButton);
    options.outFolder = text(texts::kOutFolder);
    options.browseHint = text(texts::kBrowseHint);
    dialog->SetTexts(options);
    dialog->SetLook(dialogTextColor, blackSkinActive == 1);
    dialog->SetRecordFolder(QString::fromStdString(state_.recordFolder));
    if (ScheduledRecorder* scheduled = guide_->Recorder()) {
        dialog->AddSection(tr("Scheduled recordings"), new ScheduledRecordingsPanel(*scheduled),
                           160);
    }
    if (dialog->exec() == QDialog::Accepted) {
        state_.recordFolder = dialog->RecordFolderText();
    }
}

// ---------------------------------------------------------------- modes

void TPelnatroMainForm::RB1Click(QObject* sender) {
    state_.currentMode = 1;
    Timer1->start();
    if (sender != nullptr && sender->objectName() == QLatin1String("RB2")) {
        state_.currentMode = 2;
    }
    for (FilterComboBox* box : {CntrCb, GnrCb, LngCb}) {
        box->setEnabled(true);
    }
    AddtoFavourites1->setVisible(true);
    DeletefromFavourites1->setVisible(false);
    DeleteALLfromFavourites1->setVisible(false);
    rebuilding = true;
    SelectBoxItem(CntrCb, 0);
    SelectBoxItem(GnrCb, 0);
    SelectBoxItem(LngCb, 0);
    BuildChannelList();
    FillCountries();
    FillGenres();
    FillLanguages();
    rebuilding = false;
    SB5->setEnabled(true);
}

void TPelnatroMainForm::RB3Click() {
    SB5->setEnabled(true);
    state_.currentMode = 3;
    Timer1->start();
    for (FilterComboBox* box : {CntrCb, GnrCb, LngCb}) {
        box->setEnabled(false);
    }
    AddtoFavourites1->setVisible(false);
    DeletefromFavourites1->setVisible(true);
    DeleteALLfromFavourites1->setVisible(true);
    std::vector<std::string> names = favourites_.Names();
    SortNames(names, *collator_);
    listModel_->SetNames(std::move(names));
}

void TPelnatroMainForm::Timer1Timer() {
    switch (state_.currentMode) {
        case 1:
            RB1->setFocus();
            break;
        case 2:
            RB2->setFocus();
            break;
        case 3:
            RB3->setFocus();
            break;
        default:
            break;
    }
    Timer1->stop();
}

// ---------------------------------------------------------------- favourites

void TPelnatroMainForm::AddtoFavourites1Click() {
    const int row = ChannelList->SelectedRow();
    if (row < 0) {
        return;
    }
    try {
        favourites_.AddToFavourites(listModel_->NameAt(row), *listedRecords_);
    } catch (const std::exception& error) {
        ReportFileError(error);
    }
}

void TPelnatroMainForm::DeletefromFavourites1Click() {
    const int row = ChannelList->SelectedRow();
    if (row < 0) {
        return;
    }
    try {
        favourites_.DeleteFromFavourites(listModel_->NameAt(row));
    } catch (const std::exception& error) {
        ReportFileError(error);
    }
    // The row goes even when the file could not be written: the list shows the
    // favourites held in memory.
    listModel_->RemoveRow(row);
    ChannelList->SelectRow(-1);
}

void TPelnatroMainForm::DeleteALLfromFavourites1Click() {
    try {
        favourites_.DeleteAll();
    } catch (const std::exception& error) {
        ReportFileError(error);
    }
    listModel_->SetNames(std::vector<std::string>());
}

void TPelnatroMainForm::ReportFileError(const std::exception& error) {
    QMessageBox::warning(this, Q(texts::kApplicationTitle), QString::fromStdString(error.what()));
}

// ---------------------------------------------------------------- languages

void TPelnatroMainForm::ApplyLocalizedTexts() {
    texts::ApplyTextRows(
        [this](std::string_view key) { return localizer_->GetText(key); },
        [this](const texts::TextRow& row, const std::string& text) { PutText(row, Q(text)); });
    controls_->ApplyTexts();
}

void TPelnatroMainForm::ApplyStartupLanguage(const std::string& storedLanguage) {
    try {
        localizer_->SelectLanguage(storedLanguage);
        ApplyLocalizedTexts();
        const std::string_view item = texts::LanguageItemFor(storedLanguage);
        checkedLanguage_ = item == texts::kEnglish  ? English
                           : item == texts::kFrench ? French
                                                    : German;
        checkedLanguage_->setChecked(true);
    } catch (const std::exception&) {
        // The windows keep the texts they have and the menu its check.
    }
}

void TPelnatroMainForm::EnglishClick(QAction* item) {
    const std::string name = item->objectName().toStdString();
    try {
        if (localizer_->Loaded()) {
            localizer_->SelectLanguage(name);
            ApplyLocalizedTexts();
        }
        item->setChecked(true);
        checkedLanguage_ = item;
        settings_->WriteValue("Language", name);
    } catch (const std::exception& error) {
        checkedLanguage_->setChecked(true);
        ReportFileError(error);
    }
}

void TPelnatroMainForm::PutText(const texts::TextRow& row, const QString& text) {
    using texts::TextTarget;
    switch (row.window) {
        case texts::TextWindow::CloseBox:
            if (closeBox_ != nullptr) {
                closeBox_->SetText(row.target, text);
            }
            return;
        case texts::TextWindow::ErrorBox:
            if (errorBox_ != nullptr) {
                errorBox_->SetText(row.target, text);
            }
            return;
        case texts::TextWindow::AboutBox:
            if (aboutBox_ != nullptr) {
                aboutBox_->SetText(row.target, text);
            }
            return;
        case texts::TextWindow::MainForm:
            break;
    }
    switch (row.target) {
        case TextTarget::ChannelsHeader:
            ChannelsHeader->setText(text);
            ChannelsHeader->adjustSize();
            break;
        case TextTarget::RB1:
            RB1->setText(text);
            FitModeBoxes();
            break;
        case TextTarget::RB2:
            RB2->setText(text);
            FitModeBoxes();
            break;
        case TextTarget::RB3:
            RB3->setText(text);
            break;
        case TextTarget::Skin1:
            Skin1->setTitle(text);
            break;
        case TextTarget::SB1Hint:
            SB1->setToolTip(text);
            break;
        case TextTarget::SB2Hint:
            SB2->setToolTip(text);
            break;
        case TextTarget::SB3Hint:
            SB3->setToolTip(text);
            break;
        case TextTarget::SB4Hint:
            SB4->setToolTip(text);
            break;
        case TextTarget::SB5Hint:
            SB5->setToolTip(text);
            break;
        default: {
            const std::pair<TextTarget, QAction*> items[] = {
                {TextTarget::Classic1, Classic1},
                {TextTarget::Vista1, Vista1},
                {TextTarget::Options1, Options1},
                {TextTarget::Activate1, Activate1},
                {TextTarget::Close1, Close1},
                {TextTarget::About1, About1},
                {TextTarget::AddtoFavourites1, AddtoFavourites1},
                {TextTarget::DeletefromFavourites1, DeletefromFavourites1},
                {TextTarget::DeleteALLfromFavourites1, DeleteALLfromFavourites1}};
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
    const int row = ChannelList->RowAt(point);
    if (row < 0) {
        return;  // below the last row the hint stays as it was
    }
    const std::string& name = listModel_->NameAt(row);
    const std::string description =
        DescriptionOf(RB3->isChecked() ? favourites_.Text() : *listedRecords_, name);
    QString hint = QString::fromStdString(FormatHint(DisplayForm(description)));
    const QString guide = guide_ != nullptr ? guide_->HintOf(row) : QString();
    if (!guide.isEmpty()) {
        hint += (hint.isEmpty() ? QString() : QStringLiteral("\n")) + guide;
    }
    ChannelList->setToolTip(hint);
}

void TPelnatroMainForm::ChannelListMenuKey() {
    PopupMenuAt(FavoritesPopupMenu, ChannelList->MenuPoint());
}

void TPelnatroMainForm::ChannelListListBoxMouseDown(Qt::MouseButton button, const QPoint& point) {
    if (button != Qt::RightButton) {
        return;  // the left button's drag is the list's own
    }
    ChannelList->SelectRow(ChannelList->RowAt(point));
    PopupMenuAt(FavoritesPopupMenu, ChannelList->viewport()->mapToGlobal(point));
}

// ---------------------------------------------------------------- buttons and menus

QPoint TPelnatroMainForm::PopupPoint(const QToolButton* button) const {
    const QPoint window = pos();
    return QPoint(Panel2->x() + window.x() + button->x() + 5, SB2->y() + window.y() + 54);
}

void TPelnatroMainForm::PopupMenuAt(QMenu* menu, const QPoint& globalPoint) {
    menu->popup(globalPoint);
}

void TPelnatroMainForm::SB2Click() {
    PopupMenuAt(SettingsPopupMenu, PopupPoint(SB2));
}

void TPelnatroMainForm::SB3Click() {
    PopupMenuAt(PopupMenuHelp, PopupPoint(SB3));
}

void TPelnatroMainForm::SB4Click() {
    PopupMenuAt(FavoritesPopupMenu, PopupPoint(SB4));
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
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void TPelnatroMainForm::TrayMenuAt(const QPoint& globalPoint) {
    activateWindow();
    PopupMenuAt(PopupMenu1, globalPoint);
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
    QApplication::setWindowIcon((black ? Image8 : Image1)->pixmap());
    setWindowIcon(QIcon(black ? pictures::kIconBlack : pictures::kIconBlue));
    ApplySkin(skin);
    UpdateTrayIcon();
    SkinAboutBox(skin, black ? QColor(Qt::white) : ColourFromBgr(kNavyBgr));
    settings_->WriteValue("skin", black ? "1" : "0");
    skinIndex = black ? 1 : 0;
    SkinSmallDialogs(skin);
    SetTextColour(ChannelsHeader, black ? QColor(Qt::black) : ColourFromBgr(kBlueTextBgr));
    if (closeBox_ != nullptr) {
        closeBox_->SetFormWidth(260);
    }
    ReselectListRows();
    SetButtonGlyphs(skin, state_.recordingActive);
    blackSkinActive = black ? 1 : 0;
}

void TPelnatroMainForm::SettingsPopupMenuPopup() {
    (blackSkinActive == 1 ? Vista1 : Classic1)->setChecked(true);
}

void TPelnatroMainForm::UpdateTrayIcon() {
    trayIcon_->UpdateTrayIcon(CurrentSkin() == Skin::Black);
}

void TPelnatroMainForm::SkinStage2(const std::string& storedSkin) {
    if (SkinOfSetting(storedSkin) != Skin::Black) {
        return;
    }
    const std::filesystem::path iconFile = programFolder_ / "Vista.ico";
    QImageReader reader(QString::fromStdString(iconFile.string()));
    const QImage icon = reader.read();
    if (icon.isNull()) {
        throw FileError(iconFile, reader.errorString().toStdString());
    }
    QApplication::setWindowIcon(QIcon(QString::fromStdString(iconFile.string())));
    skinIndex = 1;
    blackSkinActive = 1;
    SetTextColour(ChannelsHeader, Qt::black);
    SkinAboutBox(Skin::Black, Qt::white);
    SkinSmallDialogs(Skin::Black);
    if (closeBox_ != nullptr) {
        closeBox_->OkButton->move(40, closeBox_->OkButton->y());
        closeBox_->CancelButton->move(135, closeBox_->CancelButton->y());
        closeBox_->SetFormWidth(260);
    }
    SetButtonGlyphs(Skin::Black, false);
}

void TPelnatroMainForm::SkinAboutBox(Skin skin, const QColor& text) {
    if (aboutBox_ != nullptr) {
        aboutBox_->ShowBlackPicture(skin == Skin::Black);
        aboutBox_->SetLabelsColour(text);
    }
}

void TPelnatroMainForm::SkinSmallDialogs(Skin skin) {
    const bool black = skin == Skin::Black;
    const QColor text = black ? QColor(Qt::black) : ColourFromBgr(kBlueTextBgr);
    if (errorBox_ != nullptr) {
        errorBox_->SetLabelsColour(text);
        errorBox_->ShowBlackPicture(black);
    }
    if (closeBox_ != nullptr) {
        closeBox_->ShowBlackPicture(black);
        closeBox_->SetLabelColour(text);
    }
}

void TPelnatroMainForm::SetButtonGlyphs(Skin skin, bool recording) {
    const std::array<int, 5> glyphs = SkinGlyphs(skin, recording);
    const std::array<QToolButton*, 5> buttons = {SB1, SB4, SB2, SB3, SB5};
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        buttons[i]->setIcon(QIcon(pictures::kButtonGlyphs[static_cast<std::size_t>(glyphs[i])]));
        buttons[i]->update();
    }
}

void TPelnatroMainForm::ReselectListRows() {
    const int selected = ChannelList->SelectedRow();
    RefreshMarkedRows();
    ChannelList->viewport()->update();
    ChannelList->SelectRow(selected);
}

}  // namespace pelnatro
