/*
 * Gives GUI tests typed pointers to the main window's controls, found by object name. Each member
 * initialiser calls Named, which searches the form's whole object tree with findChild. Building a
 * MainFormParts therefore fails at once on the first control that is missing or has another type.
 * The pointers are not owned: the form's object tree keeps them, so a MainFormParts is only good
 * while the form lives.
 */
#pragma once
// The main window's controls as a test finds them: by their object names. A control that
// is not there fails the test (an exception out of the test function).

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <stdexcept>
#include <string>

#include "gui/dialogs/StripAnimation.h"
#include "gui/window/ChannelBrowser.h"
#include "gui/window/ChannelDropArea.h"
#include "gui/window/ChannelListModel.h"
#include "gui/window/ChannelListView.h"
#include "gui/window/ChannelSearchBar.h"
#include "gui/window/FilterComboBox.h"
#include "gui/window/PlaybackController.h"

namespace pelnatro::test {

// The child of parent named name, of type T; throws std::logic_error when there is none.
template <class T>
T* Named(const QObject& parent, const char* name) {
    // findChild searches recursively and returns only a child that casts to T, so a control of
    // that name but of another type counts as missing; when several match, which one comes back is
    // not to be relied on.
    T* found = parent.findChild<T*>(QString::fromLatin1(name));
    if (found == nullptr) {
        throw std::logic_error(std::string("no control named ") + name);
    }
    return found;
}

struct MainFormParts {
    // Members are initialised in declaration order, which matches this list, so the first missing
    // control in it is the one reported.
    explicit MainFormParts(const QObject& form)
        : Panel2(Named<QFrame>(form, "Panel2")),
          imgBanner(Named<QLabel>(form, "imgBanner")),
          Image1(Named<QLabel>(form, "Image1")),
          Image3(Named<QLabel>(form, "Image3")),
          Image4(Named<QLabel>(form, "Image4")),
          SB1(Named<QToolButton>(form, "SB1")),
          SB2(Named<QToolButton>(form, "SB2")),
          SB3(Named<QToolButton>(form, "SB3")),
          SB4(Named<QToolButton>(form, "SB4")),
          SB5(Named<QToolButton>(form, "SB5")),
          CntrCb(Named<FilterComboBox>(form, "CntrCb")),
          GnrCb(Named<FilterComboBox>(form, "GnrCb")),
          LngCb(Named<FilterComboBox>(form, "LngCb")),
          RB1(Named<QRadioButton>(form, "RB1")),
          RB2(Named<QRadioButton>(form, "RB2")),
          RB3(Named<QRadioButton>(form, "RB3")),
          ChannelsHeader(Named<QLabel>(form, "ChannelsHeader")),
          ChannelList(Named<ChannelListView>(form, "ChannelList")),
          SearchBar(Named<ChannelSearchBar>(form, "ChannelSearchBar")),
          WMP(Named<ChannelDropArea>(form, "WMP")),
          Panel1(Named<ChannelDropArea>(form, "Panel1")),
          animate(Named<CStripAnimation>(form, "animate")),
          animate_browser(Named<CStripAnimation>(form, "animate_browser")),
          Timer1(Named<QTimer>(form, "Timer1")),
          Timer2(Named<QTimer>(form, "Timer2")),
          FavoritesPopupMenu(Named<QMenu>(form, "FavoritesPopupMenu")),
          AddtoFavourites1(Named<QAction>(form, "AddtoFavourites1")),
          DeletefromFavourites1(Named<QAction>(form, "DeletefromFavourites1")),
          DeleteALLfromFavourites1(Named<QAction>(form, "DeleteALLfromFavourites1")),
          PopupMenu1(Named<QMenu>(form, "PopupMenu1")),
          Activate1(Named<QAction>(form, "Activate1")),
          Close1(Named<QAction>(form, "Close1")),
          SettingsPopupMenu(Named<QMenu>(form, "SettingsPopupMenu")),
          Skin1(Named<QMenu>(form, "Skin1")),
          Classic1(Named<QAction>(form, "Classic1")),
          Vista1(Named<QAction>(form, "Vista1")),
          Options1(Named<QAction>(form, "Options1")),
          Languages1(Named<QMenu>(form, "Languages1")),
          English(Named<QAction>(form, "English")),
          French(Named<QAction>(form, "French")),
          German(Named<QAction>(form, "German")),
          PopupMenuHelp(Named<QMenu>(form, "PopupMenuHelp")),
          About1(Named<QAction>(form, "About1")) {}

    // Each pointer is looked up once; a control the form replaces later is not seen here.
    QFrame* Panel2;
    QLabel* imgBanner;
    QLabel* Image1;
    QLabel* Image3;
    QLabel* Image4;
    QToolButton* SB1;
    QToolButton* SB2;
    QToolButton* SB3;
    QToolButton* SB4;
    QToolButton* SB5;
    // The three filter boxes are found as FilterComboBox, so a plain QComboBox of the same name
    // would fail the lookup.
    FilterComboBox* CntrCb;
    FilterComboBox* GnrCb;
    FilterComboBox* LngCb;
    QRadioButton* RB1;
    QRadioButton* RB2;
    QRadioButton* RB3;
    QLabel* ChannelsHeader;
    ChannelListView* ChannelList;
    // Searched under the object name ChannelSearchBar, which differs from this member's name.
    ChannelSearchBar* SearchBar;
    // Two controls share the ChannelDropArea type and are told apart by name alone.
    ChannelDropArea* WMP;
    ChannelDropArea* Panel1;
    CStripAnimation* animate;
    CStripAnimation* animate_browser;
    // Timers, menus and actions are found like widgets, so each must sit in the form's object
    // tree, directly or under another child.
    QTimer* Timer1;
    QTimer* Timer2;
    QMenu* FavoritesPopupMenu;
    QAction* AddtoFavourites1;
    QAction* DeletefromFavourites1;
    QAction* DeleteALLfromFavourites1;
    QMenu* PopupMenu1;
    QAction* Activate1;
    QAction* Close1;
    QMenu* SettingsPopupMenu;
    // Skin1 and Languages1 are submenus and are looked up as QMenu, not as QAction.
    QMenu* Skin1;
    QAction* Classic1;
    QAction* Vista1;
    QAction* Options1;
    QMenu* Languages1;
    QAction* English;
    QAction* French;
    QAction* German;
    QMenu* PopupMenuHelp;
    QAction* About1;
};

}  // namespace pelnatro::test
