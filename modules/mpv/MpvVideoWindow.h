#pragma once
// The picture of the libmpv player: a native window of its own that libmpv's render API
// draws into with an OpenGL context of its own. The window around it stays a plain
// (raster) window, so that no OpenGL is set up before the program's window is shown and
// the window is never re-created for it. Input passes through to the widgets beneath; a
// container that takes no drops of its own leaves them to the widgets around it.

#include <QWindow>
#include <atomic>

struct mpv_handle;
struct mpv_render_context;

class QOffscreenSurface;
class QOpenGLContext;

namespace pelnatro {

class MpvVideoWindow : public QWindow {
    Q_OBJECT
public:
    // Draws mpv's video, which must have vo=libmpv; mpv must outlive the window. The render
    // context is made here, whether or not the window is ever shown, because libmpv opens a
    // stream's video only while one exists.
    explicit MpvVideoWindow(mpv_handle* mpv);
    ~MpvVideoWindow() override;

protected:
    void exposeEvent(QExposeEvent* event) override;

private:
    // Draws the current frame when the window is on screen; otherwise takes it from libmpv
    // without drawing, so that its video output never waits for a window that is hidden.
    void Render();
    static void OnRenderUpdate(void* window);

    mpv_handle* mpv_;
    QOpenGLContext* context_ = nullptr;
    // Where the context is current while the window itself has no surface on screen.
    QOffscreenSurface* offscreen_ = nullptr;
    mpv_render_context* render_ = nullptr;
    std::atomic<bool> renderPending_{false};
};

}  // namespace pelnatro
