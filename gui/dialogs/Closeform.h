#pragma once
// TPelnatroClose: asks whether to exit. exec() returns Accepted for OK or Enter (the
// caller then ends the program) and Rejected for CANCEL or Escape.

#include <QDialog>

#include "core/settings/TextTable.h"

class QLabel;
class QPushButton;

namespace pelnatro {

class TPelnatroClose : public QDialog {
    Q_OBJECT

public:
    explicit TPelnatroClose(QWidget* parent = nullptr);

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

    // The skins widen the box to 260; its height stays 99.
    void SetFormWidth(int width);

    void OkButtonClick();
    void CancelButtonClick();
    // Enter (13) accepts, Escape (27) rejects; other keys go on as usual.
    void FormKeyDown(QKeyEvent* event);

    QWidget* Panel = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Image2 = nullptr;
    QLabel* LB = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
};

}  // namespace pelnatro
