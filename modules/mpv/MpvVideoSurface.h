#pragma once
// The picture of the libmpv player: an OpenGL widget that libmpv's render API draws into.
// It needs a GL context (not Qt's offscreen platform).

#include <QOpenGLWidget>

struct mpv_handle;
struct mpv_render_context;

namespace pelnatro {

class MpvVideoSurface : public QOpenGLWidget {
    Q_OBJECT
public:
    // Draws mpv's video, which must have vo=libmpv; mpv must outlive the surface.
    MpvVideoSurface(mpv_handle* mpv, QWidget* parent);
    ~MpvVideoSurface() override;

protected:
    void initializeGL() override;
    void paintGL() override;

private:
    // Ends the render context with the GL context current (before the GL context goes).
    void FreeRenderContext();
    static void OnRenderUpdate(void* surface);

    mpv_handle* mpv_;
    mpv_render_context* render_ = nullptr;
    QMetaObject::Connection contextEnding_;
};

}  // namespace pelnatro
