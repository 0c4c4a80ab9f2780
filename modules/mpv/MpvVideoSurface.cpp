#include "modules/mpv/MpvVideoSurface.h"

#include <mpv/render_gl.h>

#include <QOpenGLContext>
#include <QOpenGLFunctions>

namespace pelnatro {

namespace {

void* GetProcAddress(void* /*unused*/, const char* name) {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    return context == nullptr ? nullptr : reinterpret_cast<void*>(context->getProcAddress(name));
}

}  // namespace

MpvVideoSurface::MpvVideoSurface(mpv_handle* mpv, QWidget* parent)
    : QOpenGLWidget(parent), mpv_(mpv) {}

MpvVideoSurface::~MpvVideoSurface() {
    FreeRenderContext();
    // The base class ends the GL context after this object is gone.
    disconnect(contextEnding_);
}

void MpvVideoSurface::initializeGL() {
    // Without shared contexts, moving the widget into another window replaces its GL
    // context: the render context goes with the old one and is made again here.
    disconnect(contextEnding_);
    contextEnding_ = connect(context(), &QOpenGLContext::aboutToBeDestroyed, this,
                             &MpvVideoSurface::FreeRenderContext);
    if (render_ != nullptr) {
        return;
    }
    mpv_opengl_init_params gl{&GetProcAddress, nullptr};
    char apiType[] = MPV_RENDER_API_TYPE_OPENGL;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, apiType},
        {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (mpv_render_context_create(&render_, mpv_, params) < 0) {
        render_ = nullptr;  // no picture; sound and events still work
        return;
    }
    mpv_render_context_set_update_callback(render_, &MpvVideoSurface::OnRenderUpdate, this);
}

void MpvVideoSurface::paintGL() {
    if (render_ == nullptr) {
        QOpenGLFunctions* gl = context()->functions();
        gl->glClearColor(0, 0, 0, 1);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    const qreal ratio = devicePixelRatioF();
    mpv_opengl_fbo fbo{static_cast<int>(defaultFramebufferObject()),
                       static_cast<int>(width() * ratio), static_cast<int>(height() * ratio), 0};
    int flipY = 1;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
        {MPV_RENDER_PARAM_FLIP_Y, &flipY},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    mpv_render_context_render(render_, params);
}

void MpvVideoSurface::FreeRenderContext() {
    if (render_ == nullptr) {
        return;
    }
    makeCurrent();
    // After this returns libmpv calls OnRenderUpdate no more.
    mpv_render_context_free(render_);
    render_ = nullptr;
    doneCurrent();
}

void MpvVideoSurface::OnRenderUpdate(void* surface) {
    // libmpv's thread: a repaint is queued to the GUI thread, dropped if the widget is gone.
    auto* widget = static_cast<MpvVideoSurface*>(surface);
    QMetaObject::invokeMethod(widget, qOverload<>(&QWidget::update), Qt::QueuedConnection);
}

}  // namespace pelnatro
