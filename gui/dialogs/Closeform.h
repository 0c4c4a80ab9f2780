#pragma once
// TPelnatroClose: asks whether to exit. exec() returns Accepted for OK or Enter (the
// caller then ends the program) and Rejected for CANCEL or Escape.

#include <QDialog>

#include "core/settings/TextTable.h"

class QLabel;
class QPushButton;

namespace pelnatro {

class UiLook;

class TPelnatroClose : public QDialog {
    Q_OBJECT

public:
    explicit TPelnatroClose(QWidget* parent = nullptr);
    // The box following look's language and skin (look must outlive it).
    explicit TPelnatroClose(const UiLook& look, QWidget* parent = nullptr);

    // Sets the caption (CloseCaption), the question (CloseLB) or a button caption
    // (CloseOkButton, CloseCancelButton, form notation); other targets are ignored.
    void SetText(texts::TextTarget target, const QString& text);
    // Window caption, question and the two button captions (button captions in the form
    // notation: "&&" shows "&", a single "&" marks the accelerator).
    void SetTexts(const QString& caption, const QString& question, const QString& okCaption,
                  const QString& cancelCaption);
    // Shows the black picture Image2 over Image1, or hides it.
    void ShowBlackPicture(bool black);
    // Text colour of LB.
    void SetLabelColour(const QColor& colour);

    // The skins widen the box to 260; its height stays 99. The box grows further when its
    // question or a button caption needs it (see LayOutForTexts).
    void SetFormWidth(int width);
    // Lays the box out for its texts: at the width asked for, with the buttons where they
    // were put, while the question and the 80-pixel buttons fit; otherwise as wide as the
    // question needs (up to kMaxWidth), the buttons as wide as their captions, centred.
    void LayOutForTexts();

    // The widest the box grows for its texts; past it the question takes a smaller font.
    static constexpr int kMaxWidth = 480;

    void OkButtonClick();
    void CancelButtonClick();
    // Enter (13) accepts, Escape (27) rejects; other keys go on as usual.
    void FormKeyDown(QKeyEvent* event);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private slots:
    // Puts look's language and skin on the box where they changed since it last looked.
    void FollowLook();

private:
    QWidget* Panel = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Image2 = nullptr;
    QLabel* LB = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;

    const UiLook* look_ = nullptr;
    int languageSeen_ = 0;  // the look's counts the box has followed
    int skinSeen_ = 0;
    int askedWidth_ = 252;   // the width the form or a skin asked for
    bool widened_ = false;   // laid out for texts that do not fit the design
    int designOkLeft_ = 45;  // the buttons' places in the design layout
    int designCancelLeft_ = 140;
};

}  // namespace pelnatro
