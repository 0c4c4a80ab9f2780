#pragma once
// TPelnatroMainForm: the main window. The player area on the left, the side panel on the
// right with the list modes, the three filter boxes, the channel list and the tool
// buttons. The list logic is the core's (ChannelListBuilder, FavouritesStore); this class
// binds it to the controls and keeps the window's state.

#include <QColor>
#include <QWidget>
#include <array>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "core/channels/FavouritesStore.h"
#include "core/channels/RowMarks.h"
#include "core/channels/StartLists.h"
#include "core/playback/PlaybackState.h"
#include "core/settings/TextTable.h"
#include "gui/playback/LinkOpener.h"
#include "gui/skins/Skin.h"
#include "modules/api/MediaPlayer.h"

class QAction;
class QActionGroup;
class QCloseEvent;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QRadioButton;
class QTimer;
class QToolButton;

namespace pelnatro {

class CAppLocalizer;
class CMediaRecord;
class RecordingControl;
class ChannelPlayback;
class MainFormPorts;
class PlayerArea;
class CSettings;
class CStripAnimation;
class CTrayIcon;
class ChannelDropArea;
class ChannelFinder;
class ChannelSearchBar;
class ChannelListDelegate;
class ChannelListModel;
class ChannelListView;
class FilterComboBox;
class LocaleCollator;
class MainFormControls;
class TPelnatroAbout;
class TPelnatroClose;
class TPelnatroError;
class WindowGuide;

// The main window's state: what playback and recording share, and the window's own flags.
struct MainFormState : PlaybackState {
    bool dropDownOpen = false;        // a filter box's drop-down list is open
    bool focusJuggling = false;       // the resize focus step is moving the focus
    bool sidePanelCollapsed = false;  // Panel2 is collapsed to its handle
};

class TPelnatroMainForm : public QWidget {
    Q_OBJECT
public:
    // Side panel width, expanded and collapsed to its handle.
    static constexpr int kPanelWidth = 220;
    static constexpr int kCollapsedPanelWidth = 7;
    // The recorder component's file, looked for by its bare name in the current folder (and,
    // for an installed program, in its data folder too).
    static constexpr char kRecorderFile[] = "PelnatroActiveX.dll";

    // folder holds DataTV.xml, favourites.xml, settings.xml and the localisation files
    // (the executable's folder in the program). Throws what the settings store and the
    // catalogue's second reading throw.
    explicit TPelnatroMainForm(const std::filesystem::path& folder, QWidget* parent = nullptr);
    // The same with the catalogue's document check already running (StartCatalogueCheck),
    // so that start-up can begin it before the display is open.
    TPelnatroMainForm(const std::filesystem::path& folder, std::future<void> catalogueCheck,
                      QWidget* parent = nullptr);
    // The same for an installed program, whose data files are in folder and whose own
    // files (modules, localisation files, Vista.ico) are in programFolder.
    TPelnatroMainForm(const std::filesystem::path& folder,
                      const std::filesystem::path& programFolder, std::future<void> catalogueCheck,
                      QWidget* parent = nullptr);
    // Reads folder's DataTV.xml as a document on a worker and keeps nothing; the future
    // gives what the reading threw. StartBrowser waits for it.
    static std::future<void> StartCatalogueCheck(const std::filesystem::path& folder);
    ~TPelnatroMainForm() override;

    // Start-up's hand-over: takes the catalogue text, resets the language box and fills
    // the list and the three boxes with the TV channels. prepared, when given, holds what
    // PrepareStartLists computed from the same text; what matches is taken from it.
    void StartBrowser(std::string catalogueText, std::unique_ptr<StartLists> prepared = nullptr);
    // Width := screen width / 2 + 100, height := screen height / 2 + 100 (frame
    // included); the handle then sits at half the height. Failures are ignored.
    void SizeToScreen();
    // The banner picture and the address a click on it opens.
    void SetBanner(const QPixmap& picture, std::string link);
    // The dialogs start-up creates after the window; any may be null.
    void SetDialogs(TPelnatroAbout* about, TPelnatroError* error, TPelnatroClose* close);
    // Enables Timer2: the program ends at its first tick.
    void EndAfterStart();

    // Languages. Sets the table's 28 texts here and in the dialogs from the localizer's
    // language, in table order; what the localizer throws passes out, later rows unset.
    void ApplyLocalizedTexts();
    // Start-up's language step for the stored name: selects it, applies the texts and
    // checks English, French or (any other name) German. Any failure ends the step quietly.
    void ApplyStartupLanguage(const std::string& storedLanguage);
    // A language item chosen: applies its language when the localizer loaded, checks it and
    // stores its name under "Language". A failure is reported; the check and name stay.
    void EnglishClick(QAction* item);

    // Skins. "Blue" and "Black" of the settings menu: re-skin every window, set the icons,
    // the dialogs' pictures and colours, the button glyphs, and store "skin" ("0" or "1").
    // What the settings store throws passes out; the changes made before it stay.
    void Classic1Click();
    void Vista1Click();
    // The settings menu opens: checks "Black" while blackSkinActive is 1, else "Blue".
    void SettingsPopupMenuPopup();
    // Sends the tray icon again with the current skin's icon.
    void UpdateTrayIcon();
    // Start-up's second skin stage, after the dialogs are set: for a stored "1", the icon
    // from Vista.ico beside the program (FileError when it cannot be read), the black
    // pictures, colours and glyphs, and the exit buttons at 40 and 135.
    void SkinStage2(const std::string& storedSkin);
    // The smallest client size at which every control of the side panel stays usable.
    static constexpr int kMinimumWidth = 480;
    static constexpr int kMinimumHeight = 380;

    // Replaces how links are opened and how the program ends (tests).
    void SetLinkOpener(LinkOpenerFunction opener) { linkOpener_ = std::move(opener); }
    void SetTerminator(std::function<void()> terminator) { terminator_ = std::move(terminator); }

    // State, fields and parts other units use.
    MainFormState& State() { return state_; }
    const std::string& CatalogueText() const { return catalogueText_; }
    const std::string& ListedRecords() const { return *listedRecords_; }
    const std::string& FavouritesText() const { return favourites_.Text(); }
    FavouritesStore& Favourites() { return favourites_; }
    const std::string& BannerLink() const { return bannerLink_; }
    int skinIndex = 0;
    int blackSkinActive = 0;
    QColor dialogTextColor;
    bool windowReady = false;
    bool rebuilding = false;
    bool startupDone = false;
    CAppLocalizer& Localizer() { return *localizer_; }
    CSettings& Settings() { return *settings_; }
    CTrayIcon* TrayIcon() const { return trayIcon_; }
    TPelnatroAbout* AboutBox() const { return aboutBox_; }
    TPelnatroError* ErrorBox() const { return errorBox_; }
    TPelnatroClose* CloseBox() const { return closeBox_; }
    ChannelListModel& ListModel() const { return *listModel_; }
    ChannelListDelegate& ListDelegate() const { return *listDelegate_; }
    // The channel search: its line, the rows shown and the empty list's text.
    ChannelFinder& Finder() const { return *finder_; }
    // The mark row draws now (kMarkNone for none).
    int MarkOf(int row) const;

    // Controls, by their form names.
    QFrame* Panel2 = nullptr;
    QLabel* imgBanner = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Image2 = nullptr;
    QLabel* Image3 = nullptr;
    QLabel* Image4 = nullptr;
    QLabel* Image5 = nullptr;
    QLabel* Image6 = nullptr;
    QLabel* Image7 = nullptr;
    QLabel* Image8 = nullptr;
    QToolButton* SB1 = nullptr;
    QToolButton* SB2 = nullptr;
    QToolButton* SB3 = nullptr;
    QToolButton* SB4 = nullptr;
    QToolButton* SB5 = nullptr;
    FilterComboBox* CntrCb = nullptr;
    FilterComboBox* GnrCb = nullptr;
    FilterComboBox* LngCb = nullptr;
    QRadioButton* RB1 = nullptr;
    QRadioButton* RB2 = nullptr;
    QRadioButton* RB3 = nullptr;
    QFrame* spSkinPanel1 = nullptr;
    QLabel* ChannelsHeader = nullptr;
    ChannelListView* ChannelList = nullptr;
    ChannelSearchBar* SearchBar = nullptr;
    ChannelDropArea* WMP = nullptr;
    ChannelDropArea* Panel1 = nullptr;
    CStripAnimation* animate = nullptr;
    CStripAnimation* animate_browser = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;

    // Menus and their items.
    QMenu* FavoritesPopupMenu = nullptr;
    QAction* AddtoFavourites1 = nullptr;
    QAction* DeletefromFavourites1 = nullptr;
    QAction* DeleteALLfromFavourites1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Activate1 = nullptr;
    QAction* Close1 = nullptr;
    QMenu* SettingsPopupMenu = nullptr;
    QMenu* Skin1 = nullptr;
    QAction* Classic1 = nullptr;
    QAction* Vista1 = nullptr;
    QAction* Options1 = nullptr;
    QMenu* Languages1 = nullptr;
    QAction* English = nullptr;
    QAction* French = nullptr;
    QAction* German = nullptr;
    QMenu* PopupMenuHelp = nullptr;
    QAction* About1 = nullptr;

    // List and filter binding.
    void BuildChannelList();
    void FillCountries();
    void FillGenres();
    void FillLanguages();
    void CntrCbChange();
    void GnrCbClick();
    void LngCbClick();
    // Repaints the rows whose marks may have changed (previous and current rows).
    void RefreshMarkedRows();

    // Playback: the player and the web view come from their modules on first use.
    // Creates the player now (start-up does, once the window shows). Throws ModuleError.
    void LoadPlayer();
    PlayerArea& Player() const { return *playerArea_; }
    // The keys, the session bus's player interface and the values kept between runs.
    MainFormControls& Controls() const { return *controls_; }
    void ChannelListListBoxDblClick();
    void WMPDragDrop(int row);
    void WMPBuffering(bool start);
    void WMPReconnecting(int attempt);
    void WMPMediaError(MediaErrorKind kind, const QString& reason);
    void WMPCurrentItemChange(const QString& url);
    void WebBrowserDownloadComplete();
    // The player's own full-screen display.
    void SB1Click();

    // The programme guide: read and fetched once the window shows (start-up calls it), and
    // the selected channel's schedule.
    void StartGuide();
    void ShowSchedule();
    WindowGuide& Guide() const { return *guide_; }

    // Recording: the record button, and the options dialog with the output folder.
    void SB5Click();
    void Options1Click();
    void ShowOptionsDialog();

    // Modes.
    void RB1Click(QObject* sender);
    void RB3Click();
    void Timer1Timer();

    // Favourites.
    void AddtoFavourites1Click();
    void DeletefromFavourites1Click();
    void DeleteALLfromFavourites1Click();

    // The channel list's mouse.
    void ChannelListListBoxMouseMove(const QPoint& point);
    void ChannelListListBoxMouseDown(Qt::MouseButton button, const QPoint& point);
    // The menu key or Shift+F10 on the list: the favourites menu at the selected row.
    void ChannelListMenuKey();

    // Buttons, menus, links and the end of the program.
    void SB2Click();
    void SB3Click();
    void SB4Click();
    // Where the menu of a side panel button opens (screen point).
    QPoint PopupPoint(const QToolButton* button) const;
    void About1Click();
    void imgBannerClick();
    void Activate1Click();
    void Exit1Click();
    void Timer2Timer();
    // The tray icon asked for the window, or for its menu at a screen point.
    void ShowFromTray();
    void TrayMenuAt(const QPoint& globalPoint);

    // Layout and focus.
    void FormCreate();
    void FormShow();
    void FormResize();
    void Panel3ConstrainedResize();
    void Image4Click();
    void RB1Enter();
    void LngCbDropDown();
    void LngCbCloseUp();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void CreateMenus();
    void ApplyTexts();
    // Widens the TV box to its caption and moves the radio box aside where the caption in
    // the desktop's font is wider than the design allows.
    void FitModeBoxes();
    void LayOutForFourButtons();
    void LayOutPanels();
    void ConnectHandlers();
    // Sets the items (stored form) of a filter box, shown in display form.
    void SetBoxItems(FilterComboBox* box, std::vector<std::string>& stored,
                     std::vector<std::string> items);
    // Selects an item from code; the box's pick handler runs as for a user's pick.
    void SelectBoxItem(FilterComboBox* box, int index);
    // Finds the playing and recording rows again by name and selects one of them.
    void SelectListedRows();
    // The stored text of a filter box's selected item.
    std::string BoxText(const FilterComboBox* box) const;
    void CentreAnimationOnPlayer();
    void PopupMenuAt(QMenu* menu, const QPoint& globalPoint);
    void ReportFileError(const std::exception& error);
    // Puts one text of the table where its row says (the window or a dialog).
    void PutText(const texts::TextRow& row, const QString& text);
    void Terminate();
    // The five buttons' glyphs for skin (SB5 shows stop while recording).
    void SetButtonGlyphs(Skin skin, bool recording);
    // What Classic1Click and Vista1Click do: the whole application, the tray icon, the
    // dialogs, the list's marks and the stored setting switch to skin.
    void SwitchSkin(Skin skin);
    // The about box's picture and label colour for a skin.
    void SkinAboutBox(Skin skin, const QColor& text);
    // The channel-unavailable box's and the exit confirmation's pictures and label colours.
    void SkinSmallDialogs(Skin skin);
    // Repaints the list so its marks follow skinIndex, keeping the selected row.
    void ReselectListRows();

    std::filesystem::path folder_;
    std::filesystem::path programFolder_;
    MainFormState state_;
    // The catalogue read once more as a document, on a worker; start-up waits for it.
    std::future<void> catalogueCheck_;
    std::unique_ptr<CAppLocalizer> localizer_;
    std::unique_ptr<CSettings> settings_;
    std::unique_ptr<LocaleCollator> collator_;
    FavouritesStore favourites_;
    std::string catalogueText_;
    std::shared_ptr<const std::string> listedRecords_;
    // The lists without filters, per kind (TV, radio): built once, shared with the list.
    struct UnfilteredList {
        std::shared_ptr<const std::string> records;
        std::shared_ptr<const std::vector<std::string>> names;
    };
    std::array<UnfilteredList, 2> unfiltered_;
    // The lists computed ahead for start-up, while StartBrowser runs.
    std::unique_ptr<StartLists> prepared_;
    std::string bannerLink_;
    std::vector<std::string> countryItems_;
    std::vector<std::string> genreItems_;
    std::vector<std::string> languageItems_;
    ChannelListModel* listModel_ = nullptr;
    ChannelListDelegate* listDelegate_ = nullptr;
    ChannelFinder* finder_ = nullptr;
    PlayerArea* playerArea_ = nullptr;
    std::unique_ptr<MainFormPorts> ports_;
    std::unique_ptr<ChannelPlayback> playback_;
    std::unique_ptr<MainFormControls> controls_;
    // The recorder and the record button's rules, present when the recorder's marker is.
    std::unique_ptr<CMediaRecord> recorder_;
    std::unique_ptr<RecordingControl> recording_;
    // What the programme guide adds to the window (a child of it).
    WindowGuide* guide_ = nullptr;
    CTrayIcon* trayIcon_ = nullptr;
    TPelnatroAbout* aboutBox_ = nullptr;
    TPelnatroError* errorBox_ = nullptr;
    TPelnatroClose* closeBox_ = nullptr;
    QActionGroup* skinGroup_ = nullptr;
    QActionGroup* languageGroup_ = nullptr;
    // The language item checked last by this window (the group moves the check on a click
    // before the click is handled).
    QAction* checkedLanguage_ = nullptr;
    QSize laidOutSize_;
    // SizeToScreen waits for the window manager's frame to size the window by it.
    bool sizeByFrame_ = false;
    // Side panel controls hidden while the panel is collapsed, shown again on expanding.
    std::vector<QWidget*> collapsedControls_;
    LinkOpenerFunction linkOpener_ = DesktopLinkOpener();
    std::function<void()> terminator_;
};

}  // namespace pelnatro
