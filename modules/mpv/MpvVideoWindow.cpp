#include "modules/mpv/MpvVideoWindow.h"

#include <mpv/render_gl.h>

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

namespace pelnatro {

namespace {

void* GetProcAddress(void* context, const char* name) {
    return reinterpret_cast<void*>(static_cast<QOpenGLContext*>(context)->getProcAddress(name));
}

}  // namespace

MpvVideoWindow::MpvVideoWindow(mpv_handle* mpv) : mpv_(mpv) {
    setSurfaceType(QSurface::OpenGLSurface);
    // Clicks, the wheel and double-clicks land on the widget beneath; the focus stays with
    // the widgets, so that the window's keys keep working over the picture.
    setFlags(flags() | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus);
    context_ = new QOpenGLContext(this);
    context_->setFormat(requestedFormat());
    offscreen_ = new QOffscreenSurface(nullptr, this);
    offscreen_->setFormat(requestedFormat());
    offscreen_->create();
    if (!context_->create() || !context_->makeCurrent(offscreen_)) {
        return;  // no picture; sound and events still work
    }
    mpv_opengl_init_params gl{&GetProcAddress, context_};
    char apiType[] = MPV_RENDER_API_TYPE_OPENGL;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, apiType},
        {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (mpv_render_context_create(&render_, mpv_, params) < 0) {
        render_ = nullptr;
    } else {
        mpv_render_context_set_update_callback(render_, &MpvVideoWindow::OnRenderUpdate, this);
    }
    context_->doneCurrent();
}

MpvVideoWindow::~MpvVideoWindow() {
    if (render_ == nullptr) {
        return;
    }
    const bool current = context_->makeCurrent(offscreen_);
    // After this returns libmpv calls OnRenderUpdate no more.
    mpv_render_context_free(render_);
    if (current) {
        context_->doneCurrent();
    }
}

void MpvVideoWindow::exposeEvent(QExposeEvent* /*event*/) {
    Render();
}

void MpvVideoWindow::Render() {
    renderPending_ = false;
    const bool shown = isExposed();
    if (!context_->makeCurrent(shown ? static_cast<QSurface*>(this) : offscreen_)) {
        return;
    }
    if (render_ == nullptr) {
        if (shown) {
            QOpenGLFunctions* gl = context_->functions();
            gl->glClearColor(0, 0, 0, 1);
            gl->glClear(GL_COLOR_BUFFER_BIT);
            context_->swapBuffers(this);
        }
        context_->doneCurrent();
        return;
    }
    mpv_render_context_update(render_);
    const qreal ratio = devicePixelRatio();
    mpv_opengl_fbo fbo{static_cast<int>(context_->defaultFramebufferObject()),
                       static_cast<int>(width() * ratio), static_cast<int>(height() * ratio), 0};
    int flipY = 1;
    int skip = shown ? 0 : 1;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
        {MPV_RENDER_PARAM_FLIP_Y, &flipY},
        {MPV_RENDER_PARAM_SKIP_RENDERING, &skip},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    mpv_render_context_render(render_, params);
    // No swap is reported to libmpv: once one is, it waits for one after every frame, and
    // a hidden picture, which swaps nothing, would hold each new stream's start.
    if (shown) {
        context_->swapBuffers(this);
    }
    context_->doneCurrent();
}

void MpvVideoWindow::OnRenderUpdate(void* window) {
    // libmpv's thread: one drawing at a time is queued to the GUI thread, dropped if the
    // window is gone by then.
    auto* self = static_cast<MpvVideoWindow*>(window);
    if (!self->renderPending_.exchange(true)) {
        QMetaObject::invokeMethod(self, &MpvVideoWindow::Render, Qt::QueuedConnection);
    }
}

}  // namespace pelnatro
