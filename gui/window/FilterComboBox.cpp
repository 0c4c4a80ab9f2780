#include "gui/window/FilterComboBox.h"

#include <QFocusEvent>
#include <QStyledItemDelegate>

namespace pelnatro {

FilterComboBox::FilterComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    setInsertPolicy(QComboBox::NoInsert);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMaxVisibleItems(20);
    // Items drawn as view items, so that the skin's item and highlight colours apply to
    // the drop-down list (the menu-like default draws the highlight in its own colours).
    setItemDelegate(new QStyledItemDelegate(this));
}

void FilterComboBox::showPopup() {
    popupOpen_ = true;
    emit droppedDown();
    QComboBox::showPopup();
}

void FilterComboBox::hidePopup() {
    QComboBox::hidePopup();
    popupOpen_ = false;
    emit closedUp();
}

void FilterComboBox::focusOutEvent(QFocusEvent* event) {
    QComboBox::focusOutEvent(event);
    // The box's own drop-down list taking the keyboard is not leaving the box.
    if (!popupOpen_ && event->reason() != Qt::PopupFocusReason) {
        emit exited();
    }
}

void FilterComboBox::enterEvent(QEnterEvent* event) {
    QComboBox::enterEvent(event);
    emit mouseEntered();
}

}  // namespace pelnatro
