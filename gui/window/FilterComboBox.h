#pragma once
// A filter box that reports its drop-down opening and closing, losing the focus and the
// pointer entering it, so the window knows when a drop-down list is open.

#include <QComboBox>

namespace pelnatro {

class FilterComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit FilterComboBox(QWidget* parent = nullptr);

    // The first item's shown text (the "All ..." item), kept when the items are replaced.
    void SetFirstItemText(const QString& text);

    void showPopup() override;
    void hidePopup() override;

signals:
    void droppedDown();
    void closedUp();
    void exited();
    void mouseEntered();

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;

private:
    bool popupOpen_ = false;
    QString firstItemText_;
};

}  // namespace pelnatro
