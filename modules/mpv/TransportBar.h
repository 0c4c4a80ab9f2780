#pragma once
// The player's own bar under the picture: play/pause, stop, volume, mute and full screen.
// It only reports the user's clicks; the player decides and shows its state back.

#include <QIcon>
#include <QStyle>
#include <QWidget>

class QLabel;
class QSlider;
class QToolButton;

namespace pelnatro {

class TransportBar : public QWidget {
    Q_OBJECT
public:
    // The volume starts at 50, not muted, showing "play".
    explicit TransportBar(QWidget* parent = nullptr);

    // Shows the state without reporting it back.
    void ShowPlaying(bool playing);
    void ShowVolume(int percent);
    void ShowMuted(bool muted);
    // The line between the buttons (elided to the room there); "" shows none.
    void ShowCaption(const QString& text);
    // A short line about the playback between the buttons (no sound output, say); ""
    // clears it.
    void ShowNotice(const QString& notice);

signals:
    void PlayPauseClicked();
    void StopClicked();
    // The user moved the volume slider to percent (0 to 100).
    void VolumeMoved(int percent);
    void MuteClicked(bool muted);
    void FullScreenClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QIcon Glyph(QStyle::StandardPixmap which) const;
    void ShowGlyphs();

    bool playing_ = false;
    QToolButton* playPause_;
    QToolButton* stop_;
    QLabel* caption_;
    QLabel* notice_;
    QToolButton* mute_;
    QSlider* volume_;
    QToolButton* fullScreen_;
};

}  // namespace pelnatro
