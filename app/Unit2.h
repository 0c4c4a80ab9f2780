#pragma once
// TSplashScreen: the small window shown while the catalogue is brought up to date: a
// 128 x 64 picture strip of 12 frames, 50 ms each, centred on the screen.

#include <QWidget>

namespace pelnatro {

class CStripAnimation;

class TSplashScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 128;
    static constexpr int kHeight = 64;
    static constexpr int kFrames = 12;

    explicit TSplashScreen(QWidget* parent = nullptr);

    // Shows the splash centred on the screen, draws it, and starts its animation.
    void ShowSplash();
    // Stops the animation and closes the splash.
    void CloseSplash();
    CStripAnimation& Animation() const { return *animation_; }

private:
    CStripAnimation* animation_;
};

}  // namespace pelnatro
