#pragma once
// The main window's controls and menus, made as a designer lays them out: names, places,
// pictures and fonts. The window keeps them private and gives them behaviour.

#include <QRect>

class QAction;
class QActionGroup;
class QFrame;
class QLabel;
class QMenu;
class QRadioButton;
class QTimer;
class QToolButton;
class QWidget;

namespace pelnatro {

class ChannelDropArea;
class ChannelListView;
class ChannelSearchBar;
class CStripAnimation;
class FilterComboBox;

struct MainFormUi {
    // Design size of the window's client area (and of the side panel's height).
    static constexpr int kDesignWidth = 824;
    static constexpr int kDesignHeight = 664;
    // Side panel width, expanded and collapsed to its handle.
    static constexpr int kPanelWidth = 220;
    static constexpr int kCollapsedPanelWidth = 7;
    // Design places of the TV and radio boxes.
    static constexpr QRect kTvBox{5, 0, 93, 25};
    static constexpr QRect kRadioBox{98, 0, 125, 25};

    // Makes every control and menu as a child of form, each named by its form name.
    void Setup(QWidget* form);

    QFrame* Panel2 = nullptr;
    QLabel* imgBanner = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Image3 = nullptr;
    QLabel* Image4 = nullptr;
    QLabel* Image5 = nullptr;
    QLabel* Image6 = nullptr;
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

    QMenu* FavoritesPopupMenu = nullptr;
    QAction* AddtoFavourites1 = nullptr;
    QAction* DeletefromFavourites1 = nullptr;
    QAction* DeleteALLfromFavourites1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Activate1 = nullptr;
    QAction* Close1 = nullptr;
    QMenu* SettingsPopupMenu = nullptr;
    QMenu* Skin1 = nullptr;
    QActionGroup* skinGroup = nullptr;
    QAction* Classic1 = nullptr;
    QAction* Vista1 = nullptr;
    QAction* Options1 = nullptr;
    QMenu* Languages1 = nullptr;
    QActionGroup* languageGroup = nullptr;
    QAction* English = nullptr;
    QAction* French = nullptr;
    QAction* German = nullptr;
    QMenu* PopupMenuHelp = nullptr;
    QAction* About1 = nullptr;

private:
    void SetupControls(QWidget* form);
    void SetupMenus(QWidget* form);
};

}  // namespace pelnatro
