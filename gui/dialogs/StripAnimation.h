#pragma once
// CStripAnimation: plays a picture strip whose frames lie side by side, one frame every
// 50 ms, cycling. Used for the loading and browser animations and the splash.

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QPixmap>
#include <QWidget>

namespace pelnatro {

class CStripAnimation : public QWidget {
    Q_OBJECT

public:
    static constexpr int kFrameMilliseconds = 50;

    // strip: a picture holding frameCount frames of equal width laid out horizontally.
    // The widget takes the size of one frame.
    CStripAnimation(const QString& strip, int frameCount, QWidget* parent = nullptr);

    void Start();
    void Stop();
    bool IsActive() const { return timer_.isActive(); }

    int frameCount() const { return frameCount_; }
    int currentFrame() const { return frame_; }
    QSize frameSize() const { return frameSize_; }
    // Moves to the next frame (wrapping) and repaints; the timer calls this.
    void NextFrame();
    // The longest time between two frames (or from Start to the first, or from the last to
    // Stop) since Start, in milliseconds: how long the animation stood still at worst.
    qint64 LongestFrameGap() const { return longestGap_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    QPixmap strip_;
    int frameCount_;
    QSize frameSize_;
    int frame_ = 0;
    QBasicTimer timer_;
    QElapsedTimer sinceFrame_;
    qint64 longestGap_ = 0;
};

}  // namespace pelnatro
