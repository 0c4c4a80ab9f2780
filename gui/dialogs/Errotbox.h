#pragma once
// TPelnatroError: the box playback shows when a channel cannot be loaded.

#include <QDialog>

#include "core/settings/TextTable.h"

class QLabel;
class QPushButton;

namespace pelnatro {

class UiLook;

class TPelnatroError : public QDialog {
    Q_OBJECT

public:
    explicit TPelnatroError(QWidget* parent = nullptr);
    // The box following look's language and skin (look must outlive it).
    explicit TPelnatroError(const UiLook& look, QWidget* parent = nullptr);

    // Sets the caption (ErrorCaption) or a line (ErrorLB, ErrorLB2), as plain text; the
    // other targets are not the box's and are ignored.
    void SetText(texts::TextTarget target, const QString& text);
    // Window caption and the two lines, as plain texts.
    void SetTexts(const QString& caption, const QString& line1, const QString& line2);
    // Shows the black picture Image2 over Image1, or hides it.
    void ShowBlackPicture(bool black);
    // Text colour of LB and LB2.
    void SetLabelsColour(const QColor& colour);

    // The OK button's click: closes the box.
    void spSkinSpeedButton1Click();

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    // Puts look's language and skin on the box where they changed since it last looked.
    void FollowLook();

private:
    QWidget* Panel = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Image2 = nullptr;
    QLabel* LB = nullptr;
    QLabel* LB2 = nullptr;
    QPushButton* spSkinSpeedButton1 = nullptr;

    const UiLook* look_ = nullptr;
    int languageSeen_ = 0;  // the look's counts the box has followed
    int skinSeen_ = 0;
};

}  // namespace pelnatro
