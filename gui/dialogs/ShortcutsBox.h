#pragma once
// TPelnatroShortcuts: the small box the help menu's "Keyboard shortcuts" opens, listing the
// window's keys as the help and the README list them.

#include <QDialog>

class QLabel;
class QPushButton;

namespace pelnatro {

class UiLook;

class TPelnatroShortcuts : public QDialog {
    Q_OBJECT
public:
    // The box in the built-in texts.
    explicit TPelnatroShortcuts(QWidget* parent = nullptr);
    // The box following look's language (look must outlive it): its caption is the menu
    // item's text, its key help as the installed translators give it.
    explicit TPelnatroShortcuts(const UiLook& look, QWidget* parent = nullptr);

private slots:
    // Puts look's language on the box when it changed since the box last looked.
    void FollowLook();

private:
    // The key help in the current language (as the installed translators give it).
    void ApplyTexts();

    QLabel* Keys = nullptr;
    QPushButton* OkButton = nullptr;
    const UiLook* look_ = nullptr;
    int languageSeen_ = 0;  // the look's language count the box has followed
};

}  // namespace pelnatro
