/*
 * A fixed-choice combo box that adds signals around the base behaviour. droppedDown fires before
 * the popup opens and closedUp after it closes, while exited and mouseEntered follow focus loss
 * and pointer entry.
 */
#include "browser/FilterComboBox.h"

namespace pelnatro {

FilterComboBox::FilterComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    setInsertPolicy(QComboBox::NoInsert);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMaxVisibleItems(20);
}

void FilterComboBox::showPopup() {
    emit droppedDown();
    QComboBox::showPopup();
}

void FilterComboBox::hidePopup() {
    QComboBox::hidePopup();
    emit closedUp();
}

void FilterComboBox::focusOutEvent(QFocusEvent* event) {
    QComboBox::focusOutEvent(event);
    emit exited();
}

void FilterComboBox::enterEvent(QEnterEvent* event) {
    QComboBox::enterEvent(event);
    emit mouseEntered();
}

}  // namespace pelnatro
