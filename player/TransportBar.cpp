/*
 * Builds the player's control row and forwards each user action as a signal. The player calls the
 * Show methods to reflect its state back. Those methods change only what is shown: ShowVolume
 * blocks the slider's signals, and setChecked on the mute button emits toggled, not clicked, so
 * neither is reported back as a user action.
 */
#include "player/TransportBar.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QToolButton>

namespace pelnatro {

namespace {

// These buttons never take keyboard focus, and autoRaise draws them flat until the pointer is over
// them.
QToolButton* Button(QWidget* parent, QStyle::StandardPixmap icon, const QString& tip) {
    auto* button = new QToolButton(parent);
    button->setIcon(parent->style()->standardIcon(icon));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

}  // namespace

TransportBar::TransportBar(QWidget* parent)
    : QWidget(parent),
      playPause_(Button(this, QStyle::SP_MediaPlay, tr("Play"))),
      stop_(Button(this, QStyle::SP_MediaStop, tr("Stop"))),
      mute_(Button(this, QStyle::SP_MediaVolume, tr("Mute"))),
      volume_(new QSlider(Qt::Horizontal, this)),
      fullScreen_(Button(this, QStyle::SP_TitleBarMaxButton, tr("Full screen"))) {
    // Checkable, so clicked carries the new checked state, which MuteClicked forwards as it is.
    mute_->setCheckable(true);
    volume_->setRange(0, 100);
    volume_->setValue(50);
    volume_->setMaximumWidth(120);
    volume_->setFocusPolicy(Qt::NoFocus);
    volume_->setToolTip(tr("Volume"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(playPause_);
    layout->addWidget(stop_);
    // The stretch keeps play and stop at the left end and pushes mute, volume and full screen to
    // the right end.
    layout->addStretch(1);
    layout->addWidget(mute_);
    layout->addWidget(volume_);
    layout->addWidget(fullScreen_);

    connect(playPause_, &QToolButton::clicked, this, &TransportBar::PlayPauseClicked);
    connect(stop_, &QToolButton::clicked, this, &TransportBar::StopClicked);
    connect(mute_, &QToolButton::clicked, this, &TransportBar::MuteClicked);
    // valueChanged fires on every change, including each step while dragging, so the player may
    // receive many VolumeMoved signals in a row.
    connect(volume_, &QSlider::valueChanged, this, &TransportBar::VolumeMoved);
    connect(fullScreen_, &QToolButton::clicked, this, &TransportBar::FullScreenClicked);
}

void TransportBar::ShowPlaying(bool playing) {
    playPause_->setIcon(
        style()->standardIcon(playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
    playPause_->setToolTip(playing ? tr("Pause") : tr("Play"));
}

void TransportBar::ShowVolume(int percent) {
    // Without the blocker, setting the player's own volume would come back to it as a VolumeMoved.
    const QSignalBlocker blocker(volume_);
    volume_->setValue(percent);
}

void TransportBar::ShowMuted(bool muted) {
    mute_->setChecked(muted);
    mute_->setIcon(
        style()->standardIcon(muted ? QStyle::SP_MediaVolumeMuted : QStyle::SP_MediaVolume));
}

}  // namespace pelnatro
