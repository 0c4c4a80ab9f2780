/*
 * A line edit that hides itself when built and turns Escape, Down, Return and Enter into the three
 * request signals instead of editing. It claims those keys in the shortcut-override stage first,
 * so its keyPressEvent gets them before any window shortcut can.
 */
#include "gui/window/ChannelSearchBar.h"

#include <QKeyEvent>

namespace pelnatro {

ChannelSearchBar::ChannelSearchBar(QWidget* parent) : QLineEdit(parent) {
    setObjectName("ChannelSearchBar");
    setClearButtonEnabled(true);
    hide();
}

bool ChannelSearchBar::IsOwnKey(const QKeyEvent& key) {
    // Only the keypad modifier is ignored, so keypad Enter counts, while Shift+Down or Ctrl+Return
    // go to the line edit as usual.
    if ((key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        return false;
    }
    switch (key.key()) {
        case Qt::Key_Escape:
        case Qt::Key_Down:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return true;
        default:
            return false;
    }
}

bool ChannelSearchBar::event(QEvent* event) {
    // A shortcut of the window must not take these keys while the line has the focus.
    if (event->type() == QEvent::ShortcutOverride && IsOwnKey(*static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QLineEdit::event(event);
}

void ChannelSearchBar::keyPressEvent(QKeyEvent* event) {
    if (!IsOwnKey(*event)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    event->accept();
    if (event->key() == Qt::Key_Escape) {
        emit closeRequested();
    } else if (event->key() == Qt::Key_Down) {
        emit listRequested();
    } else {
        emit playRequested();
    }
}

}  // namespace pelnatro
