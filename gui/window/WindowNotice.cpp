/*
 * Lays a dismissible notice over the bottom edge of another widget, as that widget's sibling, and
 * keeps it there. The constructor builds a wrapped label and a close button. event re-places the
 * notice once its own style or font settles, and eventFilter, installed on the covered widget,
 * follows that widget's moves, resizes, showing and hiding. Place is where the geometry is worked
 * out.
 */
#include "gui/window/WindowNotice.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <algorithm>

namespace pelnatro {

WindowNotice::WindowNotice(QWidget* over, const QString& text, const QString& details,
                           const QString& dismissHint)
    : QFrame(over->parentWidget()), over_(over) {
    setObjectName("WindowNotice");
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(5, 3, 3, 3);
    layout->setSpacing(4);
    setToolTip(details);
    Text = new QLabel(text, this);
    Text->setObjectName("NoticeText");
    Text->setTextFormat(Qt::PlainText);
    Text->setWordWrap(true);
    QFont font = Text->font();
    font.setPixelSize(11);
    Text->setFont(font);
    layout->addWidget(Text, 1, Qt::AlignTop);
    Dismiss = new QToolButton(this);
    Dismiss->setObjectName("NoticeDismiss");
    Dismiss->setText(QStringLiteral("×"));
    Dismiss->setToolTip(dismissHint);
    Dismiss->setAccessibleName(dismissHint);
    Text->setBuddy(Dismiss);
    Dismiss->setAutoRaise(true);
    Dismiss->setFocusPolicy(Qt::TabFocus);
    layout->addWidget(Dismiss, 0, Qt::AlignTop);
    // Connected in this order, a click first queues the deletion and then hides the notice at
    // once; it is destroyed when control returns to the event loop.
    connect(Dismiss, &QToolButton::clicked, this, &QObject::deleteLater);
    connect(Dismiss, &QToolButton::clicked, this, &QWidget::hide);
    over_->installEventFilter(this);
    Place();
    // Starts shown only when the covered widget is not itself hidden; raise then stacks it above
    // that sibling.
    setVisible(!over_->isHidden());
    raise();
}

void WindowNotice::Place() {
    const int width = over_->width();
    // Takes the layout's height for the full width, capped at the covered widget's height: a 200
    // by 300 widget whose text needs 40 gives the geometry (x, y + 260, 200, 40).
    const int height = std::min(heightForWidth(width), over_->height());
    setGeometry(over_->x(), over_->y() + over_->height() - height, width, height);
}

bool WindowNotice::event(QEvent* event) {
    const bool handled = QFrame::event(event);
    // The style sheet's fonts and margins come with polishing: the height follows them.
    switch (event->type()) {
        case QEvent::Polish:
        case QEvent::Show:
        case QEvent::StyleChange:
        case QEvent::FontChange:
            Place();
            break;
        default:
            break;
    }
    return handled;
}

bool WindowNotice::eventFilter(QObject* watched, QEvent* event) {
    if (watched == over_) {
        switch (event->type()) {
            case QEvent::Move:
            case QEvent::Resize:
                Place();
                break;
            case QEvent::Show:
                show();
                raise();
                break;
            case QEvent::Hide:
                hide();
                break;
            default:
                break;
        }
    }
    // Returns the base result, so the covered widget still receives every event.
    return QFrame::eventFilter(watched, event);
}

}  // namespace pelnatro
