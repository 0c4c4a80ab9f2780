#pragma once
// The media player over libmpv: the picture (libmpv's render API in an OpenGL widget, or a
// black widget with null outputs on Qt's offscreen platform) above the transport bar.
// libmpv's events are drained on the GUI thread and reported as MediaPlayer's signals.

#include <QRect>
#include <atomic>
#include <cstdint>
#include <initializer_list>

#include "modules/api/MediaPlayer.h"
#include "modules/mpv/MpvEventMap.h"
#include "modules/mpv/ReconnectPolicy.h"

struct mpv_handle;
struct mpv_event;

namespace pelnatro {

class TransportBar;

class MpvPlayer final : public MediaPlayer {
    Q_OBJECT
public:
    // Starts libmpv idle, volume 50. Throws std::runtime_error when libmpv cannot start.
    explicit MpvPlayer(QWidget* parent);
    ~MpvPlayer() override;

    void SetURL(const QString& url) override;
    QString URL() const override { return url_; }
    void TogglePause() override;
    bool Paused() const override { return paused_; }
    void SetVolume(int percent) override;
    int Volume() const override { return volume_; }
    void SetMuted(bool muted) override;
    bool Muted() const override { return muted_; }
    // Switches full screen on only while a picture is shown; off always.
    void ToggleFullScreen() override;
    bool IsFullScreen() const override { return fullScreen_; }
    void SetReconnectWaits(std::vector<std::chrono::milliseconds> waits) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // libmpv's own User-Agent, sent when a channel names none.
    QByteArray defaultUserAgent_;
    // Runs a libmpv command; its result code.
    int Command(std::initializer_list<const char*> words);
    // Reports a failure of the current link later, unless another SetURL came first.
    void QueueError(MediaErrorKind kind, const QString& reason);
    // Asks libmpv to play url_ in place of whatever it plays; the playlist entry it added,
    // or 0 with error set.
    std::int64_t Load(QString* error);
    // Opens url_ again after the wait of step, unless another SetURL or a stop comes first,
    // and tells the window.
    void ScheduleReopen(const ReconnectStep& step);
    // Opens url_ again for a reopen.
    void Reopen();
    // Stops what plays; no event of the stopped item is reported.
    void StopPlayback();
    void PlayOrPause();
    // Notes the pause state libmpv was asked for or reports, and tells the window when it
    // changed.
    void SetPaused(bool paused);
    void EnterFullScreen();
    void LeaveFullScreen();

    static void OnWakeup(void* player);
    // Reads every pending libmpv event and reports what each means.
    void DrainEvents();
    void HandleEvent(const mpv_event& event);
    // Tells the window outcome, or reopens the link instead, as the reconnect policy says.
    void Report(MpvOutcome outcome, const QString& reason);

    mpv_handle* mpv_ = nullptr;
    QWidget* picture_ = nullptr;
    TransportBar* bar_ = nullptr;
    MpvPlaybackState state_;
    ReconnectPolicy reconnect_;
    QString url_;
    // Counts SetURL calls and stops, so that a failure queued or a reopen pending for an
    // older link is dropped.
    std::uint64_t generation_ = 0;
    int volume_ = 50;
    bool muted_ = false;
    bool paused_ = false;
    bool pictureShown_ = false;
    bool fullScreen_ = false;
    QRect normalGeometry_;
    std::atomic<bool> drainPending_{false};
};

}  // namespace pelnatro
