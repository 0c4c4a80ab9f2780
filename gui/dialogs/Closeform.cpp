#include "gui/dialogs/Closeform.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "gui/dialogs/DialogParts.h"
#include "resources/Pictures.h"

namespace pelnatro {

TPelnatroClose::TPelnatroClose(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName("TPelnatroClose");
    setModal(true);
    setFixedSize(252, 99);

    Panel = MakePanel(this);
    Image1 = MakePicture(Panel, QRect(10, 10, 32, 32), pictures::kDialogQuestionBlue);
    Image2 = MakePicture(Panel, QRect(10, 10, 32, 32), pictures::kDialogQuestionBlack);
    Image2->hide();

    LB = MakeLabel(Panel, QRect(55, 18, 217, 22), 12, false, ColourFromBgr(kBlueTextBgr));
    LB->setObjectName("LB");

    OkButton = new QPushButton(Panel);
    OkButton->setObjectName("OkButton");
    OkButton->setGeometry(45, 50, 80, 25);
    CancelButton = new QPushButton(Panel);
    CancelButton->setObjectName("CancelButton");
    CancelButton->setGeometry(140, 50, 80, 25);
    // Enter and Escape are handled by FormKeyDown, whatever button has the focus.
    OkButton->setAutoDefault(false);
    CancelButton->setAutoDefault(false);
    connect(OkButton, &QPushButton::clicked, this, &TPelnatroClose::OkButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &TPelnatroClose::CancelButtonClick);

    for (texts::TextTarget target :
         {texts::TextTarget::CloseCaption, texts::TextTarget::CloseLB,
          texts::TextTarget::CloseOkButton, texts::TextTarget::CloseCancelButton}) {
        SetText(target, FromUtf8(texts::BuiltInText(texts::RowOf(target))));
    }
}

void TPelnatroClose::SetText(texts::TextTarget target, const QString& text) {
    switch (target) {
        case texts::TextTarget::CloseCaption:
            setWindowTitle(text);
            break;
        case texts::TextTarget::CloseLB:
            LB->setText(text);
            FitLabelsFont({LB});
            break;
        case texts::TextTarget::CloseOkButton:
            OkButton->setText(text);
            break;
        case texts::TextTarget::CloseCancelButton:
            CancelButton->setText(text);
            break;
        default:
            break;
    }
}

void TPelnatroClose::SetTexts(const QString& caption, const QString& question,
                              const QString& okCaption, const QString& cancelCaption) {
    SetText(texts::TextTarget::CloseCaption, caption);
    SetText(texts::TextTarget::CloseLB, question);
    SetText(texts::TextTarget::CloseOkButton, okCaption);
    SetText(texts::TextTarget::CloseCancelButton, cancelCaption);
}

void TPelnatroClose::ShowBlackPicture(bool black) {
    Image2->setVisible(black);
}

void TPelnatroClose::SetLabelColour(const QColor& colour) {
    pelnatro::SetLabelColour(LB, colour);
}

void TPelnatroClose::SetFormWidth(int width) {
    setFixedSize(width, height());
    Panel->resize(size());
}

void TPelnatroClose::OkButtonClick() {
    accept();
}

void TPelnatroClose::CancelButtonClick() {
    reject();
}

void TPelnatroClose::FormKeyDown(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            event->accept();
            OkButtonClick();
            return;
        case Qt::Key_Escape:
            event->accept();
            CancelButtonClick();
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

void TPelnatroClose::keyPressEvent(QKeyEvent* event) {
    FormKeyDown(event);
}

void TPelnatroClose::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    Panel->resize(size());
}

void TPelnatroClose::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    CentreOnScreen(this);
}

}  // namespace pelnatro
