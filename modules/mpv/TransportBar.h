#pragma once
// The player's own bar under the picture: play/pause, stop, volume, mute and full screen.
// It only reports the user's clicks; the player decides and shows its state back. Its tool
// tips, the names and descriptions a screen reader says and its notice follow the
// application's language as it changes; Tab reaches every button and the volume.

#include <QIcon>
#include <QStyle>
#include <QWidget>

class QLabel;
class QSlider;
class QToolButton;

namespace pelnatro {

// What the bar says between its buttons.
enum class BarNotice {
    None,
    NoSoundOutput,  // no sound device could be opened: the stream plays silently
};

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
    // A short line about the playback between the buttons; None clears it.
    void ShowNotice(BarNotice notice);

signals:
    void PlayPauseClicked();
    void StopClicked();
    // The user moved the volume slider to percent (0 to 100).
    void VolumeMoved(int percent);
    void MuteClicked(bool muted);
    void FullScreenClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QIcon Glyph(QStyle::StandardPixmap which) const;
    void ShowGlyphs();
    void ShowTexts();
    // The play/pause button's hint and name for what a click does now.
    void ShowPlayPauseText();

    bool playing_ = false;
    BarNotice shownNotice_ = BarNotice::None;
    QToolButton* playPause_;
    QToolButton* stop_;
    QLabel* caption_;
    QLabel* notice_;
    QToolButton* mute_;
    QSlider* volume_;
    QToolButton* fullScreen_;
};

}  // namespace pelnatro
