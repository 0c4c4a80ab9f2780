/*
 * Draws a one-line plain-text label cut to whatever width it is given, with a trailing ellipsis,
 * while text() keeps the whole string.
 */
#include "modules/mpv/ElidedLabel.h"

#include <QPainter>
#include <QStyle>

namespace pelnatro {

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QSize ElidedLabel::minimumSizeHint() const {
    // Only the width goes down to one pixel; the height stays QLabel's, so the line is never
    // clipped vertically.
    return {1, QLabel::minimumSizeHint().height()};
}

void ElidedLabel::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const QRect area = contentsRect();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
    style()->drawItemText(&painter, area, static_cast<int>(alignment()), palette(), isEnabled(),
                          shown, foregroundRole());
}

}  // namespace pelnatro
