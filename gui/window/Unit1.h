#pragma once
// TPelnatroMainForm: the main window, a view. The player area on the left, the side panel
// on the right with the list modes, the three filter boxes, the channel list and the tool
// buttons. What the list shows is the ChannelBrowser's, what plays the
// PlaybackController's; the window's handlers hand the user's actions to them.

#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "core/catalogue/SharedText.h"
#include "core/channels/StartLists.h"
#include "core/settings/TextTable.h"
#include "gui/playback/LinkOpener.h"
#include "gui/skins/Skin.h"
#include "gui/window/MainFormUi.h"
#include "modules/api/MediaPlayer.h"

class QAction;
class QCloseEvent;
class QMenu;
class QToolButton;

namespace pelnatro {

class CAppLocalizer;
class CSettings;
class CTrayIcon;
class ChannelBrowser;
class ChannelFinder;
class ChannelListDelegate;
class LocaleCollator;
class MainFormControls;
class MainFormPorts;
class PlaybackController;
class PlayerArea;
class SourcesMenuItem;
class TPelnatroAbout;
class TPelnatroClose;
class TPelnatroError;
class UiLook;
class WindowGuide;
struct ChangedCatalogue;
enum class ChannelFilter;
class FilterComboBox;

class TPelnatroMainForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPanelWidth = MainFormUi::kPanelWidth;
    static constexpr int kCollapsedPanelWidth = MainFormUi::kCollapsedPanelWidth;
    // The recorder component's file, looked for by its bare name in the current folder (and,
    // for an installed program, in its data folder too).
    static constexpr char kRecorderFile[] = "PelnatroActiveX.dll";
    // The smallest client size at which every control of the side panel stays usable.
    static constexpr int kMinimumWidth = 480;
    static constexpr int kMinimumHeight = 380;

    // What the window shows besides its controls.
    struct ViewFlags {
        bool dropDownOpen = false;        // a filter box's drop-down list is open
        bool focusJuggling = false;       // the resize focus step is moving the focus
        bool sidePanelCollapsed = false;  // Panel2 is collapsed to its handle
        bool ready = false;               // shown (or filling its lists at start-up)
    };

    // folder holds DataTV.xml, favourites.xml and settings.xml; programFolder the program's
    // own files (modules, localisation files, Vista.ico), folder when empty. settings is the
    // run's store of folder's settings.xml (opened here when null). Throws what the settings
    // store and the favourites store throw.
    explicit TPelnatroMainForm(const std::filesystem::path& folder,
                               const std::filesystem::path& programFolder = {},
                               std::shared_ptr<CSettings> settings = nullptr,
                               QWidget* parent = nullptr);
    ~TPelnatroMainForm() override;

    // Start-up's hand-over: takes the catalogue text and shows the TV channels with full
    // filter boxes. prepared, when given, holds what PrepareStartLists computed from the
    // same text; what matches is taken from it.
    void StartBrowser(SharedText catalogueText, std::unique_ptr<StartLists> prepared = nullptr);
    // The place and size kept in settings.xml when the window last closed, where its top left
    // is on a screen now; else width := screen width / 2 + 100, height := screen height / 2 +
    // 100 (frame included), centred. The handle then sits at half the height. Failures are
    // ignored.
    void SizeToScreen();
    // The banner picture (a null one keeps the picture shown) and the address a click on
    // it opens.
    void SetBanner(const QPixmap& picture, std::string link);
    // The dialogs start-up creates after the window; any may be null.
    void SetDialogs(TPelnatroAbout* about, TPelnatroError* error, TPelnatroClose* close);
    // Enables Timer2: the program ends at its first tick.
    void EndAfterStart();

    // Languages. Sets the table's texts here from the localizer's language, in table order,
    // and tells the dialogs through Look(); what the localizer throws passes out, later rows
    // unset.
    void ApplyLocalizedTexts();
    // Start-up's language step for the stored name: selects it, applies the texts and
    // checks English, French or (any other name) German. Any failure ends the step quietly.
    void ApplyStartupLanguage(const std::string& storedLanguage);

    // Start-up's second skin stage, after the dialogs are set: for a stored "1", the icon
    // from Vista.ico beside the program (FileError when it cannot be read), the black
    // pictures, colours and glyphs, and the exit buttons at 40 and 135.
    void SkinStage2(const std::string& storedSkin);
    // Sends the tray icon again with the current skin's icon.
    void UpdateTrayIcon();

    // Replaces how links are opened and how the program ends (tests).
    void SetLinkOpener(LinkOpenerFunction opener) { linkOpener_ = std::move(opener); }
    void SetTerminator(std::function<void()> terminator) { terminator_ = std::move(terminator); }

    // The controllers and parts behind the view.
    ChannelBrowser& Browser() const { return *browser_; }
    PlaybackController& Playback() const { return *playback_; }
    MainFormControls& Controls() const { return *controls_; }
    // The settings menu's "Channel sources" and its dialog; also takes playlists dropped on
    // the window.
    SourcesMenuItem& Sources() const { return *sources_; }
    PlayerArea& Player() const { return *playerArea_; }
    CAppLocalizer& Localizer() const { return *localizer_; }
    // The language and skin the window shows; the dialogs follow it.
    UiLook& Look() const { return *look_; }
    CTrayIcon* TrayIcon() const { return trayIcon_; }
    ChannelFinder& Finder() const { return *finder_; }
    ChannelListDelegate& ListDelegate() const { return *listDelegate_; }
    const ViewFlags& Flags() const { return flags_; }
    // What the programme guide adds to the window.
    WindowGuide& Guide() const { return *guide_; }
    // The mark row draws now (kMarkNone for none).
    int MarkOf(int row) const;
    // Where the menu of a side panel button opens (screen point).
    QPoint PopupPoint(const QToolButton* button) const;

    // Creates the player now (start-up does, once the window shows). Throws ModuleError.
    void LoadPlayer();
    // The window comes to the front, out of the tray or the task bar.
    void ShowFromTray();
    // A notice that needs no answer laid over the bottom of the channel list, details as its
    // tool tip, until the user dismisses it.
    void ShowNotice(const QString& text, const QString& details);
    // The programme guide: read and fetched once the window shows (start-up calls it), and
    // the selected channel's schedule.
    void StartGuide();
    void ShowSchedule();

    // The handlers, each handing the user's action to its controller.
    void CntrCbChange();
    void GnrCbClick();
    void LngCbClick();
    void RB1Click(QObject* sender);
    void RB3Click();
    void Timer1Timer();
    void ChannelListListBoxDblClick();
    void WMPDragDrop(int row);
    void WMPBuffering(bool start);
    void WMPReconnecting(int attempt);
    void WMPMediaError(MediaErrorKind kind, const QString& reason);
    void WMPCurrentItemChange(const QString& url);
    void WebBrowserDownloadComplete();
    void SB1Click();
    void SB2Click();
    void SB3Click();
    void SB4Click();
    void SB5Click();
    void Options1Click();
    void AddtoFavourites1Click();
    void DeletefromFavourites1Click();
    void DeleteALLfromFavourites1Click();
    void ChannelListListBoxMouseMove(const QPoint& point);
    void ChannelListListBoxMouseDown(Qt::MouseButton button, const QPoint& point);
    // The menu key or Shift+F10 on the list: the favourites menu at the selected row.
    void ChannelListMenuKey();
    void About1Click();
    void imgBannerClick();
    void Activate1Click();
    void Exit1Click();
    void Timer2Timer();
    void TrayMenuAt(const QPoint& globalPoint);
    // A language item chosen: applies its language when the localizer loaded, checks it and
    // stores its name under "Language". A failure is reported; the check and name stay.
    void EnglishClick(QAction* item);
    // "Blue" and "Black": re-skin every window and store "skin" ("0" or "1"). A failed save
    // is reported; the new skin stays.
    void Classic1Click();
    void Vista1Click();
    // The settings menu opens: checks the current skin's item.
    void SettingsPopupMenuPopup();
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
    void ApplyTexts();
    // Takes the place and size kept in settings.xml; false when none is kept or it does not
    // fit a screen now.
    bool RestoreGeometry();
    // Keeps the place and size (the unmaximized ones, and whether it is maximized) in
    // settings.xml once the window has been shown; a failed save is told on stderr.
    void SaveGeometry();
    // Widens the TV box to its caption and moves the radio box aside where the caption in
    // the desktop's font is wider than the design allows.
    void FitModeBoxes();
    void LayOutForFourButtons();
    void LayOutPanels();
    void ConnectHandlers();
    void ConnectBrowser();
    // Shows a filter box's items (display form) and picked index as the browser holds them.
    void ShowFilterItems(ChannelFilter filter);
    void ShowFilterPick(ChannelFilter filter);
    FilterComboBox* BoxOf(ChannelFilter filter) const;
    // The mode boxes, filter boxes, menu items and record button of a list mode.
    void ShowMode(int mode);
    void CentreAnimationOnPlayer();
    void PopupMenuAt(QMenu* menu, const QPoint& globalPoint);
    void ReportFileError(const std::exception& error);
    // Puts one text of the table on the window when its row is the window's.
    void PutText(const texts::TextRow& row, const QString& text);
    void Terminate();
    // The five buttons' glyphs for skin (SB5 shows stop while recording).
    void SetButtonGlyphs(Skin skin, bool recording);
    // What Classic1Click and Vista1Click do.
    void SwitchSkin(Skin skin);
    // Repaints the list so its marks follow the skin, keeping the selected row.
    void ReselectListRows();
    void ShowOptionsDialog();
    // A missed or failed scheduled recording, told without stopping the user.
    void ShowGuideReport(const QString& text);
    // After a sources job: the favourites and the changed catalogue are read again.
    void TakeChangedCatalogue(ChangedCatalogue catalogue);

    std::filesystem::path folder_;
    std::filesystem::path programFolder_;
    MainFormUi ui_;
    ViewFlags flags_;
    std::unique_ptr<CAppLocalizer> localizer_;
    std::unique_ptr<UiLook> look_;
    std::shared_ptr<CSettings> settings_;
    std::unique_ptr<LocaleCollator> collator_;
    ChannelBrowser* browser_ = nullptr;
    ChannelListDelegate* listDelegate_ = nullptr;
    ChannelFinder* finder_ = nullptr;
    PlayerArea* playerArea_ = nullptr;
    std::unique_ptr<MainFormPorts> ports_;
    std::unique_ptr<PlaybackController> playback_;
    std::unique_ptr<MainFormControls> controls_;
    // What the programme guide adds to the window (a child of it).
    WindowGuide* guide_ = nullptr;
    SourcesMenuItem* sources_ = nullptr;
    std::string bannerLink_;
    CTrayIcon* trayIcon_ = nullptr;
    TPelnatroAbout* aboutBox_ = nullptr;
    TPelnatroError* errorBox_ = nullptr;
    TPelnatroClose* closeBox_ = nullptr;
    // The language item checked last by this window (the group moves the check on a click
    // before the click is handled).
    QAction* checkedLanguage_ = nullptr;
    QSize laidOutSize_;
    // SizeToScreen waits for the window manager's frame to size the window by it.
    bool sizeByFrame_ = false;
    // The window has been shown: its place and size are kept when it goes.
    bool shown_ = false;
    // Side panel controls hidden while the panel is collapsed, shown again on expanding.
    std::vector<QWidget*> collapsedControls_;
    LinkOpenerFunction linkOpener_ = DesktopLinkOpener();
    std::function<void()> terminator_;
};

}  // namespace pelnatro
