/*
 * Builds every control and menu of the main window as Qt children of the form, so Qt frees them
 * with it. SetupControls makes the video areas, busy animations and side panel, giving each widget
 * its object name, design geometry, picture and font, then sets the Tab order and makes the two
 * timers without starting them. SetupMenus makes the popup menus, whose actions all start with
 * empty text, and puts the skin and language items into groups so that one item in each stays
 * checked. The window fills the texts later and moves these design positions as it resizes.
 */
#include "gui/window/MainFormUi.h"

#include <QAction>
#include <QActionGroup>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <iterator>
#include <string_view>

#include "core/channels/ChannelListBuilder.h"
#include "gui/dialogs/StripAnimation.h"
#include "gui/skins/Skin.h"
#include "gui/window/ChannelDropArea.h"
#include "gui/window/ChannelListView.h"
#include "gui/window/ChannelSearchBar.h"
#include "gui/window/FilterComboBox.h"
#include "gui/window/MainFormLook.h"
#include "resources/Pictures.h"

namespace pelnatro {

namespace {

// Both busy animations get the same strip picture and this frame count.
constexpr int kAnimationFrames = 12;
// The window restarts Timer1 whenever a list mode is shown; a second later focus moves to that
// mode's box and the timer stops itself.
constexpr int kTimer1Interval = 1000;
// Once started, Timer2 fires on an early pass of the event loop, and the window ends the program
// on it.
constexpr int kTimer2Interval = 1;

// Scaled contents stretch the pixmap to place. Pictures made with visible false still hold a
// pixmap: the window reads Image5 and Image6 for the panel handle and Image1 and Image8 for the
// application icon.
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

// glyph must be a valid index into pictures::kButtonGlyphs. The window later replaces these icons
// by skin and recording state through SetButtonGlyphs.
QToolButton* MakeButton(QWidget* parent, const char* name, const QRect& place, int glyph) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setGeometry(place);
    button->setIcon(QIcon(pictures::kButtonGlyphs[static_cast<std::size_t>(glyph)]));
    button->setIconSize(QSize(18, 18));
    button->setAutoRaise(false);
    // Reached with Tab, not taken by a click: the keys stay with the list.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

// The three filter boxes share x 6, width 213 and height 20 and differ only in top (51, 72, 93, 21
// pixels apart). The first item is the box's "all" entry until the window refills the items from
// the browser.
FilterComboBox* MakeBox(QWidget* parent, const char* name, int top, std::string_view first) {
    auto* box = new FilterComboBox(parent);
    box->setObjectName(name);
    box->setGeometry(6, top, 213, 20);
    box->addItem(QString::fromUtf8(first.data(), static_cast<qsizetype>(first.size())));
    return box;
}

// The mode boxes get their captions later; the window widens RB1 and moves RB2 to fit the
// translated text.
QRadioButton* MakeModeBox(QWidget* parent, const char* name, const QRect& place) {
    auto* box = new QRadioButton(parent);
    box->setObjectName(name);
    box->setGeometry(place);
    return box;
}

// Actions start with empty text. checkable is set only for the skin and language items, which are
// then put into an action group.
QAction* MakeItem(QMenu* menu, const char* name, bool checkable = false) {
    QAction* item = menu->addAction(QString());
    item->setObjectName(name);
    item->setCheckable(checkable);
    return item;
}

}  // namespace

void MainFormUi::Setup(QWidget* form) {
    // Controls come first; the menus only need form as their parent.
    SetupControls(form);
    SetupMenus(form);
}

void MainFormUi::SetupControls(QWidget* form) {
    // The form starts at the 824 by 664 design size; resizing later moves the panels and list to
    // fit.
    form->resize(kDesignWidth, kDesignHeight);
    form->setFont(look::PixelFont(look::kFormFontPixels));

    // WMP gets no geometry here; LayOutPanels sizes it to everything left of the side panel.
    WMP = new ChannelDropArea(form);
    WMP->setObjectName("WMP");
    // Panel1 starts hidden at 501 by 401; FormResize sizes it from the window, and the busy
    // animation made next is its child, so it shows and hides with the panel.
    Panel1 = new ChannelDropArea(form);
    Panel1->setObjectName("Panel1");
    Panel1->setGeometry(0, 0, 501, 401);
    Panel1->hide();
    animate = new CStripAnimation(pictures::kBusyStrip, kAnimationFrames, Panel1);
    animate->setObjectName("animate");
    // The browser's animation is a child of the form, not of Panel1, so it can show while the
    // loading panel is hidden.
    animate_browser = new CStripAnimation(pictures::kBusyStrip, kAnimationFrames, form);
    animate_browser->setObjectName("animate_browser");
    animate_browser->move(272, 264);
    animate_browser->hide();

    Panel2 = new QFrame(form);
    Panel2->setObjectName("Panel2");
    // The side panel is pinned to the right edge: x = 824 - 220 = 604, full design height.
    Panel2->setGeometry(kDesignWidth - kPanelWidth, 0, kPanelWidth, kDesignHeight);
    Panel2->setAttribute(Qt::WA_StyledBackground);

    imgBanner = MakePicture(Panel2, "imgBanner", QRect(5, 598, 214, 65),
                            QPixmap(pictures::kBannerPlaceholder), true);
    imgBanner->setCursor(Qt::PointingHandCursor);
    // A 17 by 17 placeholder rectangle for pictures that are never shown.
    const QRect hidden(0, 0, 17, 17);
    Image1 = MakePicture(Panel2, "Image1", hidden, QPixmap(pictures::kIconBlue), false);
    Image8 = MakePicture(Panel2, "Image8", hidden, QPixmap(pictures::kIconBlack), false);
    // A 5-pixel-wide edge picture along the panel's left side, full height.
    Image3 = MakePicture(Panel2, "Image3", QRect(0, 0, 5, kDesignHeight),
                         QPixmap(pictures::kPanelEdge), true);
    Image5 = MakePicture(Panel2, "Image5", hidden, QPixmap(pictures::kHandleExpanded), false);
    Image6 = MakePicture(Panel2, "Image6", hidden, QPixmap(pictures::kHandleCollapsed), false);
    // The handle starts with Image5's picture; a click swaps it with Image6's as the panel
    // collapses or expands.
    Image4 = MakePicture(Panel2, "Image4", QRect(2, 188, 5, 11), Image5->pixmap(), true);
    Image4->setCursor(Qt::PointingHandCursor);

    CntrCb = MakeBox(Panel2, "CntrCb", 51, kAllCountries);
    GnrCb = MakeBox(Panel2, "GnrCb", 72, kAllGenres);
    LngCb = MakeBox(Panel2, "LngCb", 93, kAllLanguages);

    // TV is checked from the start, matching the TV list the browser shows first.
    RB1 = MakeModeBox(Panel2, "RB1", kTvBox);
    RB1->setFont(look::PixelFont(look::kFormFontPixels, true));
    RB1->setChecked(true);
    RB2 = MakeModeBox(Panel2, "RB2", kRadioBox);
    // RB3 sits on a second row at y 24, under the TV and radio boxes.
    RB3 = MakeModeBox(Panel2, "RB3", QRect(5, 24, 90, 25));

    spSkinPanel1 = new QFrame(Panel2);
    spSkinPanel1->setObjectName("spSkinPanel1");
    spSkinPanel1->setGeometry(7, 113, 212, 25);
    ChannelsHeader = new QLabel(spSkinPanel1);
    ChannelsHeader->setObjectName("ChannelsHeader");
    ChannelsHeader->move(74, 5);
    ChannelsHeader->setFont(look::PixelFont(look::kHeaderFontPixels, true));
    SetTextColour(ChannelsHeader, ColourFromBgr(kBlueTextBgr));

    // The list's design place is replaced by FormResize, which puts its top at 138 and sizes it
    // from the panel's height.
    ChannelList = new ChannelListView(Panel2);
    ChannelList->setObjectName("ChannelList");
    ChannelList->setGeometry(7, 124, 212, 361);
    SearchBar = new ChannelSearchBar(Panel2);

    // The record button starts disabled until playback enables it. The five buttons run left to
    // right, each about 41 pixels wide with a 1-pixel gap: 7, 50, 92, 134, 176.
    SB5 = MakeButton(Panel2, "SB5", QRect(7, 572, 42, 25), 8);
    SB5->setEnabled(false);
    SB1 = MakeButton(Panel2, "SB1", QRect(50, 572, 41, 25), 0);
    SB4 = MakeButton(Panel2, "SB4", QRect(92, 572, 41, 25), 2);
    SB2 = MakeButton(Panel2, "SB2", QRect(134, 572, 41, 25), 4);
    SB3 = MakeButton(Panel2, "SB3", QRect(176, 572, 42, 25), 6);

    // Tab goes down the side panel as it reads: the list modes, the filter boxes, the search
    // line, the list, the buttons from left to right; the player's bar comes after them.
    QWidget* const order[] = {RB1,         RB2, RB3, CntrCb, GnrCb, LngCb, SearchBar,
                              ChannelList, SB5, SB1, SB4,    SB2,   SB3};
    // Each pair chains the earlier widget to the next, so the 13 widgets give 12 setTabOrder
    // calls.
    for (std::size_t i = 1; i < std::size(order); ++i) {
        QWidget::setTabOrder(order[i - 1], order[i]);
    }

    // Both timers are only configured here; the window starts Timer1 and starts Timer2 only to end
    // the program.
    Timer1 = new QTimer(form);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(kTimer1Interval);
    Timer2 = new QTimer(form);
    Timer2->setObjectName("Timer2");
    Timer2->setInterval(kTimer2Interval);
}

// The menus are parented to form but not shown; the window pops them up at computed points.
void MainFormUi::SetupMenus(QWidget* form) {
    FavoritesPopupMenu = new QMenu(form);
    FavoritesPopupMenu->setObjectName("FavoritesPopupMenu");
    AddtoFavourites1 = MakeItem(FavoritesPopupMenu, "AddtoFavourites1");
    DeletefromFavourites1 = MakeItem(FavoritesPopupMenu, "DeletefromFavourites1");
    DeleteALLfromFavourites1 = MakeItem(FavoritesPopupMenu, "DeleteALLfromFavourites1");

    PopupMenu1 = new QMenu(form);
    PopupMenu1->setObjectName("PopupMenu1");
    Activate1 = MakeItem(PopupMenu1, "Activate1");
    Close1 = MakeItem(PopupMenu1, "Close1");

    SettingsPopupMenu = new QMenu(form);
    SettingsPopupMenu->setObjectName("SettingsPopupMenu");
    // Skin1 and Languages1 are submenus of the settings menu.
    Skin1 = SettingsPopupMenu->addMenu(QString());
    Skin1->setObjectName("Skin1");
    // An action group is exclusive by default, so checking one skin unchecks the other.
    skinGroup = new QActionGroup(form);
    Classic1 = MakeItem(Skin1, "Classic1", true);
    Vista1 = MakeItem(Skin1, "Vista1", true);
    skinGroup->addAction(Classic1);
    skinGroup->addAction(Vista1);
    // Classic starts checked; the window checks the real skin each time the settings menu opens.
    Classic1->setChecked(true);
    Options1 = MakeItem(SettingsPopupMenu, "Options1");
    Languages1 = SettingsPopupMenu->addMenu(QString());
    Languages1->setObjectName("Languages1");
    languageGroup = new QActionGroup(form);
    // Each language action's object name is the language name the window passes to the localizer
    // on a click.
    English = MakeItem(Languages1, "English", true);
    French = MakeItem(Languages1, "French", true);
    German = MakeItem(Languages1, "German", true);
    for (QAction* language : {English, French, German}) {
        languageGroup->addAction(language);
    }
    // English starts checked; the window also records it as its checked language, so a failed
    // change can restore the check.
    English->setChecked(true);

    PopupMenuHelp = new QMenu(form);
    PopupMenuHelp->setObjectName("PopupMenuHelp");
    About1 = MakeItem(PopupMenuHelp, "About1");
}

}  // namespace pelnatro
