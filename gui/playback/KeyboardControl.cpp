#include "gui/playback/KeyboardControl.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace pelnatro {

KeyboardControl::KeyboardControl(QWidget* window, QAbstractItemView* list,
                                 std::function<bool()> dropDownOpen, Performer perform)
    : QObject(window),
      window_(window),
      list_(list),
      dropDownOpen_(std::move(dropDownOpen)),
      perform_(std::move(perform)) {
    qApp->installEventFilter(this);
}

KeyboardControl::~KeyboardControl() {
    qApp->removeEventFilter(this);
}

FocusOwner KeyboardControl::OwnerOf(const QWidget* focus) const {
    if (dropDownOpen_ && dropDownOpen_()) {
        return FocusOwner::OpenDropDown;
    }
    if (focus == nullptr) {
        return FocusOwner::Window;
    }
    if (qobject_cast<const QLineEdit*>(focus) != nullptr ||
        qobject_cast<const QTextEdit*>(focus) != nullptr ||
        qobject_cast<const QPlainTextEdit*>(focus) != nullptr ||
        qobject_cast<const QAbstractSpinBox*>(focus) != nullptr) {
        return FocusOwner::TextLine;
    }
    if (qobject_cast<const QComboBox*>(focus) != nullptr) {
        return FocusOwner::FilterBox;
    }
    if (qobject_cast<const QAbstractButton*>(focus) != nullptr) {
        return FocusOwner::Button;
    }
    if (focus == list_ || (list_ != nullptr && list_->isAncestorOf(focus))) {
        return FocusOwner::List;
    }
    return FocusOwner::Window;
}

QString KeyboardControl::KeyText(const QKeyEvent& event) {
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    const auto key = static_cast<Qt::Key>(event.key());
    return QKeySequence(QKeyCombination(modifiers, key)).toString(QKeySequence::PortableText);
}

bool KeyboardControl::Inside(const QWidget* widget) const {
    // The player's full-screen display is a window of its own that keeps its parent; a
    // dialog is not the window, even one the window owns: its keys are its own.
    for (; widget != nullptr; widget = widget->parentWidget()) {
        if (widget == window_) {
            return true;
        }
        if (qobject_cast<const QDialog*>(widget) != nullptr) {
            return false;
        }
    }
    return false;
}

bool KeyboardControl::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) {
        return false;
    }
    // Only the first delivery counts: to the focused control, or to the window when no
    // control has the focus. A key the control leaves goes on to its parents as it is.
    auto* widget = static_cast<QWidget*>(watched);
    QWidget* focus = QApplication::focusWidget();
    if (widget != (focus != nullptr ? focus : QApplication::activeWindow()) || !Inside(widget)) {
        return false;
    }
    if (QApplication::activePopupWidget() != nullptr ||
        QApplication::activeModalWidget() != nullptr) {
        return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    const KeyAction action = ActionFor(KeyText(*key).toStdString(), OwnerOf(focus));
    if (action == KeyAction::None) {
        return false;
    }
    const bool repeats = action == KeyAction::VolumeUp || action == KeyAction::VolumeDown;
    if (key->isAutoRepeat() && !repeats) {
        return true;
    }
    return perform_(action);
}

}  // namespace pelnatro
