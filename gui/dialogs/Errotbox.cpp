/*
 * Builds the modal, fixed-size error box: a panel with two stacked pictures, two text lines and an
 * OK button, first filled from the built-in text rows. When built with a UiLook, FollowLook puts
 * the look's language and skin on the box each time the look reports a change. SetText sends each
 * target to the window caption or to one of the labels, and refits the label fonts after a label
 * changes. The box centres itself on the screen each time it is shown.
 */
#include "gui/dialogs/Errotbox.h"

#include <QLabel>
#include <QPushButton>

#include "gui/QtText.h"
#include "gui/dialogs/DialogParts.h"
#include "gui/skins/UiLook.h"
#include "resources/Pictures.h"

namespace pelnatro {

TPelnatroError::TPelnatroError(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName("TPelnatroError");
    setModal(true);
    setFixedSize(345, 100);

    Panel = MakePanel(this);
    // Image1 and Image2 share the same rectangle. Image2 starts hidden, so the blue picture shows
    // until ShowBlackPicture(true) uncovers the black one on top.
    Image1 = MakePicture(Panel, QRect(10, 10, 32, 32), pictures::kDialogInfoBlue);
    Image1->setObjectName("Image1");
    Image2 = MakePicture(Panel, QRect(10, 10, 32, 32), pictures::kDialogInfoBlack);
    Image2->setObjectName("Image2");
    Image2->hide();

    const QColor text = ColourFromBgr(kBlueTextBgr);
    LB = MakeLabel(Panel, QRect(48, 11, 293, 18), 12, false, text);
    LB->setObjectName("LB");
    // The second line takes the first line's font.
    LB2 = MakeLabel(Panel, QRect(48, 27, 285, 18), 12, false, text);
    LB2->setFont(LB->font());
    LB2->setObjectName("LB2");

    spSkinSpeedButton1 = new QPushButton(FromUtf8(texts::kErrorOkButton), Panel);
    spSkinSpeedButton1->setObjectName("spSkinSpeedButton1");
    spSkinSpeedButton1->setGeometry(105, 50, 113, 25);
    spSkinSpeedButton1->setDefault(true);
    connect(spSkinSpeedButton1, &QPushButton::clicked, this,
            &TPelnatroError::spSkinSpeedButton1Click);

    // The built-in texts give the box a caption and both lines even when no UiLook is ever
    // attached.
    for (texts::TextTarget target : {texts::TextTarget::ErrorCaption, texts::TextTarget::ErrorLB,
                                     texts::TextTarget::ErrorLB2}) {
        SetText(target, FromUtf8(texts::BuiltInText(texts::RowOf(target))));
    }
}

TPelnatroError::TPelnatroError(const UiLook& look, QWidget* parent) : TPelnatroError(parent) {
    // look_ must be set before FollowLook runs, because FollowLook dereferences it. languageSeen_
    // and skinSeen_ start at 0, so this first call applies the look unless its counts are still 0.
    // For example, a language count of 1 against a seen count of 0 loads the texts.
    look_ = &look;
    connect(&look, &UiLook::Changed, this, &TPelnatroError::FollowLook);
    FollowLook();
}

void TPelnatroError::FollowLook() {
    if (look_->LanguageCount() != languageSeen_) {
        languageSeen_ = look_->LanguageCount();
        // ApplyTextRows gets a lookup into the look's texts and a setter. The setter keeps only
        // the rows of the ErrorBox window, so other windows' rows are dropped.
        texts::ApplyTextRows([this](std::string_view key) { return look_->Text(key); },
                             [this](const texts::TextRow& row, const std::string& text) {
                                 if (row.window == texts::TextWindow::ErrorBox) {
                                     SetText(row.target, Q(text));
                                 }
                             });
    }
    if (look_->SkinCount() != skinSeen_) {
        skinSeen_ = look_->SkinCount();
        // At start-up only the black skin changes the box; a skin chosen later always does.
        const bool black = look_->CurrentSkin() == Skin::Black;
        if (black || look_->SkinSwitched()) {
            // When a switch lands on a non-black skin, the labels go back to blue and Image2 is
            // hidden again.
            SetLabelsColour(black ? QColor(Qt::black) : ColourFromBgr(kBlueTextBgr));
            ShowBlackPicture(black);
        }
    }
}

void TPelnatroError::SetText(texts::TextTarget target, const QString& text) {
    switch (target) {
        case texts::TextTarget::ErrorCaption:
            setWindowTitle(text);
            // The caption returns without refitting. A label change breaks out of the switch so
            // both labels are refitted together.
            return;
        case texts::TextTarget::ErrorLB:
            LB->setText(text);
            break;
        case texts::TextTarget::ErrorLB2:
            LB2->setText(text);
            break;
        default:
            return;
    }
    FitLabelsFont({LB, LB2});
}

void TPelnatroError::SetTexts(const QString& caption, const QString& line1, const QString& line2) {
    SetText(texts::TextTarget::ErrorCaption, caption);
    SetText(texts::TextTarget::ErrorLB, line1);
    SetText(texts::TextTarget::ErrorLB2, line2);
}

void TPelnatroError::ShowBlackPicture(bool black) {
    Image2->setVisible(black);
}

void TPelnatroError::SetLabelsColour(const QColor& colour) {
    SetLabelColour(LB, colour);
    SetLabelColour(LB2, colour);
}

void TPelnatroError::spSkinSpeedButton1Click() {
    accept();
}

void TPelnatroError::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The box is centred after the base handling, on every show.
    CentreOnScreen(this);
}

}  // namespace pelnatro
