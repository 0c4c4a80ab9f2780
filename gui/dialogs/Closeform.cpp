/*
 * Builds the exit question box in code: a panel with a question picture, the question label and OK
 * and Cancel buttons, 252 x 99 by design. Every text change runs LayOutForTexts. It keeps the
 * design width and button places while the texts fit; otherwise it widens the box up to kMaxWidth
 * and centres buttons sized to their captions. keyPressEvent handles Enter and Escape whichever
 * button has the focus. With a UiLook, the box reapplies language and skin only when the look's
 * counters move.
 */
#include "gui/dialogs/Closeform.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "gui/QtText.h"
#include "gui/dialogs/DialogParts.h"
#include "gui/skins/UiLook.h"
#include "resources/Pictures.h"

namespace pelnatro {

namespace {

// Design metrics: the question runs from x 55 to 10 pixels short of the right edge; buttons are 80
// wide and 15 apart, with at least 20 on either side when centred.
constexpr int kLabelLeft = 55;
constexpr int kLabelRight = 10;
constexpr int kButtonWidth = 80;
constexpr int kButtonGap = 15;
constexpr int kButtonMargin = 20;

int ButtonWidth(QPushButton* button) {
    // Polishing first lets the style set the font, so sizeHint measures the caption as it will
    // draw. The result never drops below 80.
    button->ensurePolished();
    return std::max(kButtonWidth, button->sizeHint().width());
}

}  // namespace

TPelnatroClose::TPelnatroClose(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName("TPelnatroClose");
    setModal(true);
    // The size is fixed before MakePanel, which takes the parent's current size.
    setFixedSize(252, 99);

    Panel = MakePanel(this);
    Image1 = MakePicture(Panel, QRect(10, 10, 32, 32), pictures::kDialogQuestionBlue);
    Image1->setObjectName("Image1");
    Image2 = MakePicture(Panel, QRect(10, 10, 32, 32), pictures::kDialogQuestionBlack);
    Image2->setObjectName("Image2");
    Image2->hide();

    LB = MakeLabel(Panel, QRect(kLabelLeft, 18, 252 - kLabelLeft - kLabelRight, 22), 12, false,
                   ColourFromBgr(kBlueTextBgr));
    LB->setObjectName("LB");

    OkButton = new QPushButton(Panel);
    OkButton->setObjectName("OkButton");
    // Design places: 45 + 80 + 15 = 140, the same gap kButtonGap keeps when the buttons are
    // centred.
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

TPelnatroClose::TPelnatroClose(const UiLook& look, QWidget* parent) : TPelnatroClose(parent) {
    look_ = &look;
    connect(&look, &UiLook::Changed, this, &TPelnatroClose::FollowLook);
    FollowLook();
}

void TPelnatroClose::FollowLook() {
    if (look_->LanguageCount() != languageSeen_) {
        languageSeen_ = look_->LanguageCount();
        texts::ApplyTextRows([this](std::string_view key) { return look_->Text(key); },
                             [this](const texts::TextRow& row, const std::string& text) {
                                 if (row.window == texts::TextWindow::CloseBox) {
                                     SetText(row.target, Q(text));
                                 }
                             });
    }
    if (look_->SkinCount() != skinSeen_) {
        skinSeen_ = look_->SkinCount();
        // At start-up only the black skin changes the box, and puts its buttons at 40 and
        // 135; a skin chosen later recolours it and widens it to 260.
        const bool black = look_->CurrentSkin() == Skin::Black;
        if (black || look_->SkinSwitched()) {
            ShowBlackPicture(black);
            SetLabelColour(black ? QColor(Qt::black) : ColourFromBgr(kBlueTextBgr));
            // The moved places become the design places that LayOutForTexts records, as long as
            // the box has not been widened.
            if (!look_->SkinSwitched()) {
                OkButton->move(40, OkButton->y());
                CancelButton->move(135, CancelButton->y());
            }
            SetFormWidth(260);
        }
    }
}

void TPelnatroClose::SetText(texts::TextTarget target, const QString& text) {
    switch (target) {
        case texts::TextTarget::CloseCaption:
            setWindowTitle(text);
            break;
        case texts::TextTarget::CloseLB:
            LB->setText(text);
            break;
        case texts::TextTarget::CloseOkButton:
            OkButton->setText(text);
            break;
        case texts::TextTarget::CloseCancelButton:
            CancelButton->setText(text);
            break;
        default:
            return;
    }
    LayOutForTexts();
}

void TPelnatroClose::LayOutForTexts() {
    // Measured in the design font, so a smaller font that FitLabelsFont chose earlier does not
    // understate the width the question needs.
    const int question = QFontMetrics(DesignFont(LB)).horizontalAdvance(LB->text());
    const int okWidth = ButtonWidth(OkButton);
    const int cancelWidth = ButtonWidth(CancelButton);
    const int buttons = okWidth + kButtonGap + cancelWidth;
    // Example: a 300-pixel question needs 55 + 300 + 10 = 365. That is more than 252 and more than
    // 80 + 15 + 80 + 40 = 215, so the box becomes 365 wide. A 500-pixel question would need 565
    // and is capped at 480.
    const int width = std::min(
        kMaxWidth,
        std::max({askedWidth_, kLabelLeft + question + kLabelRight, buttons + 2 * kButtonMargin}));
    // The design layout holds only when nothing forced the width past askedWidth_ and both
    // captions fit 80-pixel buttons.
    const bool fitsDesign =
        width == askedWidth_ && okWidth == kButtonWidth && cancelWidth == kButtonWidth;
    // Places are recorded only while the buttons are not centred. After widening, they still hold
    // the design places, so a later short text puts the buttons back there.
    if (!widened_) {
        // The places the form or a skin gave the buttons.
        designOkLeft_ = OkButton->x();
        designCancelLeft_ = CancelButton->x();
    }
    if (fitsDesign) {
        OkButton->setGeometry(designOkLeft_, OkButton->y(), kButtonWidth, OkButton->height());
        CancelButton->setGeometry(designCancelLeft_, CancelButton->y(), kButtonWidth,
                                  CancelButton->height());
    } else {
        // Example: with width 365 and buttons 175 wide, left is 95, so OK starts at 95 and Cancel
        // at 190.
        const int left = (width - buttons) / 2;
        OkButton->setGeometry(left, OkButton->y(), okWidth, OkButton->height());
        CancelButton->setGeometry(left + okWidth + kButtonGap, CancelButton->y(), cancelWidth,
                                  CancelButton->height());
    }
    widened_ = !fitsDesign;
    // Only the width changes; the height stays at the 99 the constructor fixed.
    setFixedSize(width, height());
    Panel->resize(size());
    LB->resize(width - kLabelLeft - kLabelRight, LB->height());
    // Past the widest box, a smaller font.
    FitLabelsFont({LB});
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
    // Stored, so every later layout keeps this as its least width.
    askedWidth_ = width;
    LayOutForTexts();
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
    // Keeps the panel covering the whole client area at any size.
    Panel->resize(size());
}

void TPelnatroClose::showEvent(QShowEvent* event) {
    // The skin's style decides how wide a caption draws.
    LayOutForTexts();
    QDialog::showEvent(event);
    CentreOnScreen(this);
}

}  // namespace pelnatro
