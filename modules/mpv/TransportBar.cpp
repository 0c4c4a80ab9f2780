#include "modules/mpv/TransportBar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QToolButton>

#include "modules/mpv/ElidedLabel.h"

namespace pelnatro {

namespace {

QToolButton* Button(QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    // Reached with Tab, not taken by a click: the keys stay where the user put them.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

}  // namespace

TransportBar::TransportBar(QWidget* parent)
    : QWidget(parent),
      playPause_(Button(this)),
      stop_(Button(this)),
      caption_(new ElidedLabel(this)),
      notice_(new ElidedLabel(this)),
      mute_(Button(this)),
      volume_(new QSlider(Qt::Horizontal, this)),
      fullScreen_(Button(this)) {
    playPause_->setObjectName("playPause");
    // Black of its own, as the picture's surround: in the window and in full screen, where
    // nothing of the window lies beneath it, its light texts read in either skin.
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    mute_->setCheckable(true);
    volume_->setRange(0, 100);
    volume_->setValue(50);
    volume_->setMaximumWidth(120);
    volume_->setFocusPolicy(Qt::TabFocus);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(playPause_);
    layout->addWidget(stop_);
    // The caption takes what the notice leaves, cut with an ellipsis where it is too long.
    caption_->setObjectName("caption");
    caption_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The bar lies on the picture's black surround in either skin.
    QPalette light = caption_->palette();
    light.setColor(QPalette::WindowText, QColor(0xE8, 0xE8, 0xE8));
    caption_->setPalette(light);
    layout->addSpacing(6);
    layout->addWidget(caption_, 1);
    // The notice takes its whole width before the caption; where the bar is too narrow for
    // it, it is cut with an ellipsis and never widens the bar.
    notice_->setObjectName("PlayerNotice");
    // The bar lies on the black under the picture in either skin.
    QPalette palette = notice_->palette();
    palette.setColor(QPalette::WindowText, QColor(0xf0, 0xc0, 0x60));
    notice_->setPalette(palette);
    layout->addWidget(notice_);
    layout->addWidget(mute_);
    layout->addWidget(volume_);
    layout->addWidget(fullScreen_);

    connect(playPause_, &QToolButton::clicked, this, &TransportBar::PlayPauseClicked);
    connect(stop_, &QToolButton::clicked, this, &TransportBar::StopClicked);
    connect(mute_, &QToolButton::clicked, this, &TransportBar::MuteClicked);
    connect(volume_, &QSlider::valueChanged, this, &TransportBar::VolumeMoved);
    connect(fullScreen_, &QToolButton::clicked, this, &TransportBar::FullScreenClicked);
    stop_->installEventFilter(this);
    ShowGlyphs();
    ShowTexts();
}

// The texts in the language the application's translators give now.
void TransportBar::ShowTexts() {
    ShowPlayPauseText();
    stop_->setToolTip(tr("Stop"));
    mute_->setToolTip(tr("Mute"));
    volume_->setToolTip(tr("Volume"));
    fullScreen_->setToolTip(tr("Full screen"));
    // What a screen reader says: the glyphs have no text of their own.
    stop_->setAccessibleName(stop_->toolTip());
    stop_->setAccessibleDescription(tr("Stops what plays"));
    mute_->setAccessibleName(mute_->toolTip());
    volume_->setAccessibleName(volume_->toolTip());
    fullScreen_->setAccessibleName(fullScreen_->toolTip());
    fullScreen_->setAccessibleDescription(tr("F or F11 switches full screen; Escape leaves it"));
    QString notice;
    switch (shownNotice_) {
        case BarNotice::NoSoundOutput:
            notice = tr("No sound output: playing silently");
            break;
        case BarNotice::None:
            break;
    }
    notice_->setText(notice);
    notice_->setToolTip(notice);
}

void TransportBar::changeEvent(QEvent* event) {
    // A translator installed or removed (the user picked another language).
    if (event->type() == QEvent::LanguageChange) {
        ShowTexts();
    }
    QWidget::changeEvent(event);
}

void TransportBar::ShowCaption(const QString& text) {
    caption_->setToolTip(text);
    caption_->setText(text);
}

// The style's glyph in the colour of the buttons' text, so that it shows on either skin.
QIcon TransportBar::Glyph(QStyle::StandardPixmap which) const {
    const int side = style()->pixelMetric(QStyle::PM_ToolBarIconSize, nullptr, this);
    const qreal ratio = devicePixelRatioF();
    QPixmap glyph = style()->standardIcon(which, nullptr, this).pixmap(QSize(side, side), ratio);
    QPainter painter(&glyph);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(glyph.rect(), stop_->palette().color(QPalette::ButtonText));
    painter.end();
    return QIcon(glyph);
}

void TransportBar::ShowGlyphs() {
    playPause_->setIcon(Glyph(playing_ ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
    stop_->setIcon(Glyph(QStyle::SP_MediaStop));
    mute_->setIcon(
        Glyph(mute_->isChecked() ? QStyle::SP_MediaVolumeMuted : QStyle::SP_MediaVolume));
    fullScreen_->setIcon(Glyph(QStyle::SP_TitleBarMaxButton));
}

bool TransportBar::eventFilter(QObject* watched, QEvent* event) {
    // A skin switch gives the buttons another text colour: their glyphs follow, once the
    // restyling is over.
    if (watched == stop_ &&
        (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)) {
        QMetaObject::invokeMethod(this, &TransportBar::ShowGlyphs, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

void TransportBar::ShowPlaying(bool playing) {
    if (playing == playing_) {
        return;  // told at every player event; the glyph stands
    }
    playing_ = playing;
    playPause_->setIcon(Glyph(playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
    ShowPlayPauseText();
}

void TransportBar::ShowPlayPauseText() {
    playPause_->setToolTip(playing_ ? tr("Pause") : tr("Play"));
    playPause_->setAccessibleName(playPause_->toolTip());
}

void TransportBar::ShowVolume(int percent) {
    const QSignalBlocker blocker(volume_);
    volume_->setValue(percent);
}

void TransportBar::ShowMuted(bool muted) {
    mute_->setChecked(muted);
    mute_->setIcon(Glyph(muted ? QStyle::SP_MediaVolumeMuted : QStyle::SP_MediaVolume));
}

void TransportBar::ShowNotice(BarNotice notice) {
    shownNotice_ = notice;
    ShowTexts();
}

}  // namespace pelnatro
