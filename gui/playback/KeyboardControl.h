#pragma once
// The window's keys (KeyMap) on the desktop: watches the key presses that reach the window's
// focused control, leaves the control the keys that are its own, and hands the rest over as
// actions.

#include <QObject>
#include <functional>

#include "core/playback/KeyMap.h"

class QAbstractItemView;
class QKeyEvent;
class QWidget;

namespace pelnatro {

class KeyboardControl : public QObject {
    Q_OBJECT
public:
    // What a key asks for is handed to perform, which says whether it took the key (a key
    // with nothing to do, as Escape outside full screen, goes on to the focused control).
    using Performer = std::function<bool(KeyAction action)>;

    // Watches the keys of window and of the windows inside it (the player's full-screen
    // display); list is the channel list; dropDownOpen tells whether a filter box's
    // drop-down list is open. All must outlive this object.
    KeyboardControl(QWidget* window, QAbstractItemView* list, std::function<bool()> dropDownOpen,
                    Performer perform);
    ~KeyboardControl() override;

    // The owner of the keys while focus has the focus.
    FocusOwner OwnerOf(const QWidget* focus) const;

    // The portable text of a key press ("Ctrl+Down"); the keypad's flag is dropped.
    static QString KeyText(const QKeyEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Inside(const QWidget* widget) const;

    QWidget* window_;
    QAbstractItemView* list_;
    std::function<bool()> dropDownOpen_;
    Performer perform_;
};

}  // namespace pelnatro
