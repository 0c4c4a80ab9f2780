/*
 * Builds the about box in code: two full-size background pictures, the bold product name, the
 * version line and a clickable help link. When made with a UiLook, the box connects to its Changed
 * signal and reapplies texts and skin only when the look's counters have moved past those it last
 * followed. FormResize runs from the constructor, every move and every resize, so the labels track
 * the outer width while the outer size stays fixed. An event filter on the help link turns hover
 * and focus into underlining, and a left release inside it or Enter, Return or Space into opening.
 */
#include "gui/dialogs/Aboutbox.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

#include "gui/QtText.h"
#include "gui/dialogs/DialogParts.h"
#include "gui/skins/UiLook.h"
#include "resources/Pictures.h"

namespace pelnatro {

// A tool window kept on top; CustomizeWindowHint with only WindowTitleHint gives a title bar with
// no close, minimise or maximise buttons.
TPelnatroAbout::TPelnatroAbout(QWidget* parent)
    : QDialog(parent,
              Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName("TPelnatroAbout");
    setWindowTitle(FromUtf8(texts::kAboutCaption));
    setModal(true);

    // Both pictures cover the whole box; Image2 is made after Image1, so when it is shown it sits
    // above it.
    const QRect whole(0, 0, kWidth, kHeight);
    Image1 = MakePicture(this, whole, pictures::kAboutBlue);
    Image1->setObjectName("Image1");
    Image2 = MakePicture(this, whole, pictures::kAboutBlack);
    Image2->setObjectName("Image2");
    Image2->hide();

    const QColor text = ColourFromBgr(kAboutTextBgr);
    LB1 = MakeLabel(this, QRect(7, 15, 149, 13), 11, true, ColourFromBgr(kBlueTextBgr),
                    Qt::AlignHCenter | Qt::AlignTop);
    About_Version =
        MakeLabel(this, QRect(4, 166, 157, 13), 9, false, text, Qt::AlignHCenter | Qt::AlignTop);
    HelpLink =
        MakeLabel(this, QRect(4, 178, 157, 15), 11, false, text, Qt::AlignHCenter | Qt::AlignTop);
    HelpLink->setCursor(Qt::PointingHandCursor);
    HelpLink->setMouseTracking(true);
    // Routes the label's mouse, focus and key events through eventFilter below.
    HelpLink->installEventFilter(this);
    LB1->setObjectName("LB1");
    About_Version->setObjectName("About_Version");
    HelpLink->setObjectName("HelpLink");

    setFixedSize(kWidth, kHeight);
    FormResize();
    for (texts::TextTarget target :
         {texts::TextTarget::AboutLB1, texts::TextTarget::AboutVersion}) {
        SetText(target, FromUtf8(texts::BuiltInText(texts::RowOf(target))));
    }
}

// Delegates to build the widgets first. The seen counters start at 0, so this first FollowLook
// applies the language and skin unless the look's counts are still 0.
TPelnatroAbout::TPelnatroAbout(const UiLook& look, QWidget* parent) : TPelnatroAbout(parent) {
    look_ = &look;
    connect(&look, &UiLook::Changed, this, &TPelnatroAbout::FollowLook);
    FollowLook();
}

void TPelnatroAbout::FollowLook() {
    // Counts, not values, decide: texts are reapplied only when the look's language count differs
    // from the one last followed, so skin-only changes leave the labels alone.
    if (look_->LanguageCount() != languageSeen_) {
        languageSeen_ = look_->LanguageCount();
        // The key lookup feeds every row; the sink passes on only the about box's rows, and
        // SetText ignores targets it does not own.
        texts::ApplyTextRows([this](std::string_view key) { return look_->Text(key); },
                             [this](const texts::TextRow& row, const std::string& text) {
                                 if (row.window == texts::TextWindow::AboutBox) {
                                     SetText(row.target, Q(text));
                                 }
                             });
        setWindowTitle(look_->Text(texts::kAbout));
    }
    if (look_->SkinCount() != skinSeen_) {
        skinSeen_ = look_->SkinCount();
        // At start-up only the black skin changes the box; a skin chosen later always does.
        const bool black = look_->CurrentSkin() == Skin::Black;
        // Example: at start-up with the blue skin, black and SkinSwitched are both false, so the
        // design's blue picture and colours stay; switching to blue later hides Image2 and paints
        // the labels navy.
        if (black || look_->SkinSwitched()) {
            ShowBlackPicture(black);
            SetLabelsColour(black ? QColor(Qt::white) : ColourFromBgr(kNavyBgr));
        }
    }
}

void TPelnatroAbout::SetText(texts::TextTarget target, const QString& text) {
    switch (target) {
        case texts::TextTarget::AboutLB1:
            SetProductName(text);
            break;
        case texts::TextTarget::AboutVersion:
            About_Version->setText(text);
            FitLabelsFont({About_Version});
            break;
        default:
            break;
    }
}

void TPelnatroAbout::SetProductName(const QString& caption) {
    LB1->setText(LabelTextFromCaption(caption));
    FitLabelsFont({LB1});
}

void TPelnatroAbout::SetVersionWord(const QString& versionWord) {
    SetText(texts::TextTarget::AboutVersion,
            FromUtf8(texts::VersionLine(versionWord.toStdString())));
}

void TPelnatroAbout::SetHelpLink(const QString& name, const QString& link) {
    HelpLink->setText(name);
    // Tab reaches a link that is there: Enter or Space opens it, the focus underlines it.
    HelpLink->setFocusPolicy(name.isEmpty() ? Qt::NoFocus : Qt::TabFocus);
    FitLabelsFont({HelpLink});
    helpLink_ = link;
}

void TPelnatroAbout::ShowBlackPicture(bool black) {
    Image2->setVisible(black);
}

void TPelnatroAbout::SetLabelsColour(const QColor& colour) {
    SetLabelColour(LB1, colour);
    SetLabelColour(About_Version, colour);
    SetLabelColour(HelpLink, colour);
}

void TPelnatroAbout::FormResize() {
    // The form's width is its outer width, frame included.
    const int formWidth = frameGeometry().width();
    // The widths follow the outer width: before a frame is known it is 170, giving 160 and 156
    // pixels. Fonts are fitted after the widths are set.
    LB1->setGeometry(2, LB1->y(), formWidth - 10, LB1->height());
    About_Version->setGeometry(2, About_Version->y(), formWidth - 14, About_Version->height());
    FitLabelsFont({LB1});
    FitLabelsFont({About_Version});
    // The outer size is held: the pictures fill what the frame leaves.
    HoldFrameSize(this, QSize(kWidth, kHeight));
    Image1->setGeometry(rect());
    Image2->setGeometry(rect());
}

void TPelnatroAbout::HelpLinkMouseMove(int x, int y) {
    const bool inBand = x >= 21 && x <= 139 && y >= 3 && y <= 10;
    QFont font = HelpLink->font();
    // setFont runs only when the underline state changes, so moves that stay inside or outside the
    // band do nothing. The copied font keeps the fitted size and stretch.
    if (font.underline() != inBand) {
        font.setUnderline(inBand);
        HelpLink->setFont(font);
    }
}

void TPelnatroAbout::HelpLinkClick() {
    OpenLink(helpLink_, opener_);
}

void TPelnatroAbout::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    CentreOnScreen(this);
}

void TPelnatroAbout::moveEvent(QMoveEvent* event) {
    QDialog::moveEvent(event);
    // The window manager's frame becomes known once the box is framed, which moves it.
    FormResize();
}

void TPelnatroAbout::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    FormResize();
}

bool TPelnatroAbout::eventFilter(QObject* watched, QEvent* event) {
    if (watched == HelpLink) {
        switch (event->type()) {
            case QEvent::MouseMove: {
                const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
                HelpLinkMouseMove(at.x(), at.y());
                break;
            }
            // (-1, -1) lies outside the band, so leaving or losing focus removes the underline;
            // FocusIn uses (21, 3), a corner inside it.
            case QEvent::Leave:
            case QEvent::FocusOut:
                HelpLinkMouseMove(-1, -1);
                break;
            case QEvent::FocusIn:
                HelpLinkMouseMove(21, 3);
                break;
            case QEvent::KeyPress:
                // Enter, Return and Space are consumed here and go no further; other keys continue
                // as usual.
                switch (static_cast<QKeyEvent*>(event)->key()) {
                    case Qt::Key_Return:
                    case Qt::Key_Enter:
                    case Qt::Key_Space:
                        HelpLinkClick();
                        return true;
                    default:
                        break;
                }
                break;
            case QEvent::MouseButtonRelease:
                // Opens only on a left release still inside the label, so pressing and dragging
                // off it does nothing. The event is not consumed.
                if (const auto* mouse = static_cast<QMouseEvent*>(event);
                    mouse->button() == Qt::LeftButton &&
                    HelpLink->rect().contains(mouse->position().toPoint())) {
                    HelpLinkClick();
                }
                break;
            default:
                break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace pelnatro
