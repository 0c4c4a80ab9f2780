#pragma once
// The media player over libmpv: the screen above the transport bar, and libmpv's events
// drained on the GUI thread and reported as MediaPlayer's signals. The screen shows one of
// three pages: black (stopped, loading, failed: never an old picture), the picture
// (libmpv's render API in an OpenGL widget, or a black widget with null outputs on Qt's
// offscreen platform), or a stream without video's own card (RadioCard).

#include <QRect>
#include <QStackedLayout>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <initializer_list>

#include "modules/api/MediaPlayer.h"
#include "modules/mpv/MpvEventMap.h"
#include "modules/mpv/ReconnectPolicy.h"

struct mpv_handle;
struct mpv_event;

namespace pelnatro {

class RadioCard;
class TransportBar;

class MpvPlayer final : public MediaPlayer {
    Q_OBJECT
public:
    // Starts libmpv idle, volume 50. Throws std::runtime_error when libmpv cannot start.
    explicit MpvPlayer(QWidget* parent);
    ~MpvPlayer() override;

    // How long a link may load without its first frame or sound, and how long a playing
    // stream's position may stand still (not paused, not waiting for data), before it
    // counts as failed: about what a user waits before giving up. The load limit backs
    // libmpv's own network timeout (10 s without data), which catches most cases first.
    static constexpr int kLoadLimitMs = 12000;
    static constexpr int kStillLimitMs = 10000;
    static constexpr int kProgressTickMs = 1000;

    void SetTitle(const QString& title) override;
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
    void SetCaption(const QString& text) override;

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

    // The black page: nothing of an earlier item stays on screen or in the bar's notice.
    void ShowBlank();
    // The picture, or the card of a stream without video, once the wanted item is ready.
    void ShowReady();
    // Whether the item playing has a video track (cover art does not count).
    bool HasVideo() const;
    // A text property libmpv reported (the stream's title, the sound output).
    void OnTextProperty(const char* name, const char* value);
    // The wanted item took too long to load, or stood still too long while playing.
    void OnLoadLimit();
    void CheckProgress();
    // Fails the wanted item now (libmpv stops it; its own end is not reported).
    void FailWanted(MpvOutcome outcome, const QString& reason);
    // Starts or stops the load limit and the progress check for the state now.
    void UpdateWatch();

    static void OnWakeup(void* player);
    // Reads every pending libmpv event and reports what each means.
    void DrainEvents();
    void HandleEvent(const mpv_event& event);
    // Tells the window outcome, or reopens the link instead, as the reconnect policy says.
    void Report(MpvOutcome outcome, const QString& reason);

    mpv_handle* mpv_ = nullptr;
    QWidget* screen_ = nullptr;
    QStackedLayout* stack_ = nullptr;
    QWidget* blank_ = nullptr;
    QWidget* picture_ = nullptr;
    RadioCard* radio_ = nullptr;
    TransportBar* bar_ = nullptr;
    MpvPlaybackState state_;
    ReconnectPolicy reconnect_;
    QString url_;
    QString title_;
    // The sound output was asked to be null (Qt's offscreen platform); else a null output
    // means none could be opened, which the bar says while an item plays.
    bool silentByChoice_ = false;
    bool soundless_ = false;
    // The wanted item's first frame or sound was ready.
    bool ready_ = false;
    QTimer loadLimit_;
    QTimer progressCheck_;
    double lastPosition_ = -1;
    int stillMs_ = 0;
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
