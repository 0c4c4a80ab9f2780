#include "gui/window/FilterComboBox.h"

#include <QAbstractItemModel>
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
    // The items come anew with every list rebuild: a new first item takes the shown text.
    connect(model(), &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex& parent, int first) {
                if (!parent.isValid() && first == 0 && !firstItemText_.isEmpty()) {
                    setItemText(0, firstItemText_);
                }
            });
}

void FilterComboBox::SetFirstItemText(const QString& text) {
    firstItemText_ = text;
    if (count() > 0 && !text.isEmpty()) {
        setItemText(0, text);
    }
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
