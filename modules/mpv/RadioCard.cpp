/*
 * Draws the card for a stream without video: a dark vertical gradient with four faint rings, and
 * two centred labels, the station's name large and bold above the stream's title. The title label
 * is hidden whenever its text is empty, and StreamTitle reads that hidden state, so an empty title
 * and a hidden one both read back as "". All text is shown as plain text.
 */
#include "modules/mpv/RadioCard.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

namespace pelnatro {

namespace {

QLabel* CenteredLabel(QWidget* parent, qreal pointSizeFactor, bool bold, const QColor& colour) {
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);  // the stream's own text is never markup
    QFont font = label->font();
    // The factor scales the label's inherited point size: 2.0 doubles it for the station, 1.25
    // enlarges the title.
    font.setPointSizeF(font.pointSizeF() * pointSizeFactor);
    font.setBold(bold);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

}  // namespace

RadioCard::RadioCard(QWidget* parent)
    : QWidget(parent),
      station_(CenteredLabel(this, 2.0, true, QColor(0xf2, 0xf4, 0xf8))),
      title_(CenteredLabel(this, 1.25, false, QColor(0xb8, 0xc8, 0xe0))) {
    station_->setObjectName("RadioStation");
    title_->setObjectName("RadioStreamTitle");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    // Stretches of 2 above and 3 below put the labels a little above the middle, near the rings'
    // centre at 40% of the height.
    layout->addStretch(2);
    layout->addWidget(station_);
    layout->addSpacing(12);
    layout->addWidget(title_);
    layout->addStretch(3);
    // Stays hidden until a non-empty title arrives.
    title_->hide();
}

void RadioCard::SetStation(const QString& name) {
    station_->setText(name);
}

void RadioCard::SetStreamTitle(const QString& title) {
    title_->setText(title);
    title_->setVisible(!title.isEmpty());
}

QString RadioCard::Station() const {
    return station_->text();
}

QString RadioCard::StreamTitle() const {
    return title_->isHidden() ? QString() : title_->text();
}

void RadioCard::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    QLinearGradient background(0, 0, 0, height());
    background.setColorAt(0, QColor(0x10, 0x1c, 0x30));
    background.setColorAt(1, QColor(0x04, 0x06, 0x0c));
    painter.fillRect(rect(), background);
    // A few rings behind the name: the station's mark, whatever it plays.
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(width() / 2.0, height() * 0.4);
    // The ring spacing is a twelfth of the shorter side, at least 12 px: a 600x360 card gives 30,
    // so radii 48, 96, 144 and 192.
    const qreal step = std::max(12.0, std::min(width(), height()) / 12.0);
    for (int ring = 1; ring <= 4; ++ring) {
        // Alpha falls 72, 54, 36, 18 from the inner ring outward.
        painter.setPen(QPen(QColor(0x40, 0x70, 0xb0, 90 - ring * 18), 2));
        painter.drawEllipse(centre, step * ring * 1.6, step * ring * 1.6);
    }
}

}  // namespace pelnatro
