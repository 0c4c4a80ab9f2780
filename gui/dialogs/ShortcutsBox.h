#pragma once
// TPelnatroShortcuts: the small box the help menu's "Keyboard shortcuts" opens, listing the
// window's keys as the help and the README list them.

#include <QDialog>

class QLabel;
class QPushButton;

namespace pelnatro {

class TPelnatroShortcuts : public QDialog {
    Q_OBJECT
public:
    explicit TPelnatroShortcuts(QWidget* parent = nullptr);

    // The window caption (the localized menu text).
    void SetCaption(const QString& caption);
    // The key help in the current language (as the installed translators give it).
    void ApplyTexts();

    QLabel* Keys = nullptr;
    QPushButton* OkButton = nullptr;
};

}  // namespace pelnatro
