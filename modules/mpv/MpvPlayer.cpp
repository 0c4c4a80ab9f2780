#include "modules/mpv/MpvPlayer.h"

#include <mpv/client.h>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <clocale>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/catalogue/StreamLink.h"
#include "modules/mpv/MpvVideoSurface.h"
#include "modules/mpv/TransportBar.h"

namespace pelnatro {

namespace {

// Qt's offscreen platform has no GL: the picture is a black widget and libmpv plays into
// null outputs, so that the same events arrive.
bool Offscreen() {
    return QGuiApplication::platformName() == QLatin1String("offscreen");
}

MpvEndReason EndReasonOf(int reason) {
    switch (reason) {
        case MPV_END_FILE_REASON_EOF:
            return MpvEndReason::Eof;
        case MPV_END_FILE_REASON_STOP:
            return MpvEndReason::Stop;
        case MPV_END_FILE_REASON_QUIT:
            return MpvEndReason::Quit;
        case MPV_END_FILE_REASON_REDIRECT:
            return MpvEndReason::Redirect;
        default:
            return MpvEndReason::Error;
    }
}

MpvEndError EndErrorOf(int error) {
    switch (error) {
        case 0:
            return MpvEndError::None;
        case MPV_ERROR_LOADING_FAILED:
            return MpvEndError::LoadingFailed;
        case MPV_ERROR_UNKNOWN_FORMAT:
            return MpvEndError::UnknownFormat;
        case MPV_ERROR_NOTHING_TO_PLAY:
            return MpvEndError::NothingToPlay;
        case MPV_ERROR_AO_INIT_FAILED:
        case MPV_ERROR_VO_INIT_FAILED:
            return MpvEndError::OutputFailed;
        default:
            return MpvEndError::Other;
    }
}

MpvEventFacts FactsOf(const mpv_event& event) {
    MpvEventFacts facts;
    switch (event.event_id) {
        case MPV_EVENT_START_FILE:
            facts.kind = MpvEventKind::StartFile;
            facts.entry = static_cast<const mpv_event_start_file*>(event.data)->playlist_entry_id;
            break;
        case MPV_EVENT_END_FILE: {
            const auto* end = static_cast<const mpv_event_end_file*>(event.data);
            facts.kind = MpvEventKind::EndFile;
            facts.entry = end->playlist_entry_id;
            facts.reason = EndReasonOf(end->reason);
            facts.error = EndErrorOf(end->error);
            break;
        }
        case MPV_EVENT_PLAYBACK_RESTART:
            facts.kind = MpvEventKind::PlaybackRestart;
            break;
        case MPV_EVENT_PROPERTY_CHANGE: {
            const auto* property = static_cast<const mpv_event_property*>(event.data);
            if (property->format == MPV_FORMAT_FLAG) {
                facts.kind = MpvEventKind::PropertyChange;
                facts.property = property->name;
                facts.flag = *static_cast<const int*>(property->data) != 0;
            }
            break;
        }
        default:
            break;
    }
    return facts;
}

// The playlist entry a loadfile command added; 0 when its result names none.
std::int64_t EntryOf(const mpv_node& result) {
    if (result.format != MPV_FORMAT_NODE_MAP) {
        return 0;
    }
    for (int i = 0; i < result.u.list->num; ++i) {
        const mpv_node& value = result.u.list->values[i];
        if (std::strcmp(result.u.list->keys[i], "playlist_entry_id") == 0 &&
            value.format == MPV_FORMAT_INT64) {
            return value.u.int64;
        }
    }
    return 0;
}

}  // namespace

MpvPlayer::MpvPlayer(QWidget* parent) : MediaPlayer(parent) {
    // libmpv reads and writes numbers with the C locale's decimal point.
    std::setlocale(LC_NUMERIC, "C");
    mpv_ = mpv_create();
    if (mpv_ == nullptr) {
        throw std::runtime_error("libmpv could not be created");
    }
    const bool offscreen = Offscreen();
    const std::vector<std::pair<const char*, const char*>> options = {
        {"ytdl", "no"},
        {"terminal", "no"},
        {"input-default-bindings", "no"},
        {"input-vo-keyboard", "no"},
        {"osc", "no"},
        {"hwdec", "auto-safe"},
        {"keep-open", "no"},
        {"idle", "yes"},
        {"volume", "50"},
        {"vo", offscreen ? "null" : "libmpv"},
    };
    for (const auto& [name, value] : options) {
        mpv_set_option_string(mpv_, name, value);  // an option this libmpv lacks is left out
    }
    if (offscreen) {
        mpv_set_option_string(mpv_, "ao", "null");
    }
    if (const int status = mpv_initialize(mpv_); status < 0) {
        mpv_terminate_destroy(mpv_);
        throw std::runtime_error(std::string("libmpv could not start: ") +
                                 mpv_error_string(status));
    }
    if (char* agent = mpv_get_property_string(mpv_, "user-agent")) {
        defaultUserAgent_ = agent;
        mpv_free(agent);
    }
    mpv_observe_property(mpv_, 0, "paused-for-cache", MPV_FORMAT_FLAG);
    mpv_observe_property(mpv_, 0, "pause", MPV_FORMAT_FLAG);
    mpv_observe_property(mpv_, 0, "vo-configured", MPV_FORMAT_FLAG);

    if (offscreen) {
        picture_ = new QWidget(this);
        picture_->setAutoFillBackground(true);
        QPalette palette = picture_->palette();
        palette.setColor(QPalette::Window, Qt::black);
        picture_->setPalette(palette);
    } else {
        picture_ = new MpvVideoSurface(mpv_, this);
    }
    picture_->installEventFilter(this);
    bar_ = new TransportBar(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(picture_, 1);
    layout->addWidget(bar_);
    setFocusPolicy(Qt::ClickFocus);

    connect(bar_, &TransportBar::PlayPauseClicked, this, &MpvPlayer::PlayOrPause);
    connect(bar_, &TransportBar::StopClicked, this, &MpvPlayer::StopPlayback);
    connect(bar_, &TransportBar::VolumeMoved, this, &MpvPlayer::SetVolume);
    connect(bar_, &TransportBar::MuteClicked, this, &MpvPlayer::SetMuted);
    connect(bar_, &TransportBar::FullScreenClicked, this, &MpvPlayer::ToggleFullScreen);

    mpv_set_wakeup_callback(mpv_, &MpvPlayer::OnWakeup, this);
}

MpvPlayer::~MpvPlayer() {
    // No wakeup runs once this returns; drains already queued die with this object.
    mpv_set_wakeup_callback(mpv_, nullptr, nullptr);
    // The render context must end before the player it draws.
    delete picture_;
    picture_ = nullptr;
    mpv_terminate_destroy(mpv_);
}

int MpvPlayer::Command(std::initializer_list<const char*> words) {
    std::vector<const char*> args(words);
    args.push_back(nullptr);
    return mpv_command(mpv_, args.data());
}

void MpvPlayer::QueueError(MediaErrorKind kind, const QString& reason) {
    const std::uint64_t generation = generation_;
    QMetaObject::invokeMethod(
        this,
        [this, generation, kind, reason] {
            if (generation == generation_) {
                emit MediaError(kind, reason);
            }
        },
        Qt::QueuedConnection);
}

void MpvPlayer::SetURL(const QString& url) {
    url_ = url;
    ++generation_;
    state_ = MpvPlaybackState{};
    reconnect_.Reset();
    if (url.isEmpty()) {
        Command({"stop"});
        return;
    }
    const QByteArray link = url.toUtf8();
    if (!IsNetworkStreamLink(std::string_view(link.constData(), link.size()))) {
        Command({"stop"});
        QueueError(MediaErrorKind::Refused, tr("Not a network stream: %1").arg(url));
        return;
    }
    mpv_set_property_string(mpv_, "pause", "no");
    QString error;
    state_.wanted = Load(&error);
    if (state_.wanted == 0) {
        QueueError(MediaErrorKind::OpenFailed, error);
    }
    SetPaused(false);  // last: a receiver of PauseChanged sees the new link loading
}

std::int64_t MpvPlayer::Load(QString* error) {
    const QByteArray link = url_.toUtf8();
    // The headers the channel's playlist names, for this link and what it loads.
    const QByteArray agent = userAgent_.isEmpty() ? defaultUserAgent_ : userAgent_.toUtf8();
    mpv_set_property_string(mpv_, "user-agent", agent.constData());
    // As a header field of a list (no Referer at all when there is none), set as a node so
    // that no comma of the value splits it.
    const QByteArray referer = "Referer: " + referrer_.toUtf8();
    mpv_node field{};
    field.format = MPV_FORMAT_STRING;
    field.u.string = const_cast<char*>(referer.constData());
    mpv_node_list fields{};
    fields.num = referrer_.isEmpty() ? 0 : 1;
    fields.values = &field;
    mpv_node headers{};
    headers.format = MPV_FORMAT_NODE_ARRAY;
    headers.u.list = &fields;
    mpv_set_property(mpv_, "http-header-fields", MPV_FORMAT_NODE, &headers);
    const char* args[] = {"loadfile", link.constData(), "replace", nullptr};
    mpv_node result;
    if (const int status = mpv_command_ret(mpv_, args, &result); status < 0) {
        *error = QString::fromUtf8(mpv_error_string(status));
        return 0;
    }
    const std::int64_t entry = EntryOf(result);
    mpv_free_node_contents(&result);
    if (entry == 0) {
        *error = tr("The player did not take the link");
    }
    return entry;
}

void MpvPlayer::SetReconnectWaits(std::vector<std::chrono::milliseconds> waits) {
    reconnect_.SetWaits(std::move(waits));
}

void MpvPlayer::ScheduleReopen(const ReconnectStep& step) {
    // Queued before the window hears of it, so that a SetURL of the window's own drops it.
    const std::uint64_t generation = generation_;
    QTimer::singleShot(step.wait, this, [this, generation] {
        if (generation == generation_) {
            Reopen();
        }
    });
    const QPointer<MpvPlayer> alive(this);
    if (step.bufferingBegins) {
        emit Buffering(true);
    }
    if (alive) {
        emit Reconnecting(step.attempt);
    }
}

void MpvPlayer::Reopen() {
    state_ = MpvPlaybackState{};
    QString error;
    state_.wanted = Load(&error);
    if (state_.wanted == 0) {
        Report(MpvOutcome::OpenFailed, error);  // counts as a failed reopen
    }
}

void MpvPlayer::StopPlayback() {
    ++generation_;
    state_ = MpvPlaybackState{};
    reconnect_.Reset();
    Command({"stop"});
}

void MpvPlayer::TogglePause() {
    if (state_.wanted != 0 && Command({"cycle", "pause"}) >= 0) {
        SetPaused(!paused_);
    }
}

void MpvPlayer::SetPaused(bool paused) {
    if (paused != paused_) {
        paused_ = paused;
        bar_->ShowPlaying(!paused_ && state_.wanted != 0);
        emit PauseChanged(paused_);
    }
}

void MpvPlayer::PlayOrPause() {
    // After the bar's stop, play starts the same link again.
    if (state_.wanted == 0 && !url_.isEmpty()) {
        SetURL(url_);
    } else {
        TogglePause();
    }
}

void MpvPlayer::SetVolume(int percent) {
    volume_ = std::clamp(percent, 0, 100);
    double volume = volume_;
    mpv_set_property(mpv_, "volume", MPV_FORMAT_DOUBLE, &volume);
    bar_->ShowVolume(volume_);
}

void MpvPlayer::SetMuted(bool muted) {
    muted_ = muted;
    int flag = muted ? 1 : 0;
    mpv_set_property(mpv_, "mute", MPV_FORMAT_FLAG, &flag);
    bar_->ShowMuted(muted_);
}

void MpvPlayer::ToggleFullScreen() {
    if (fullScreen_) {
        LeaveFullScreen();
    } else if (pictureShown_) {
        EnterFullScreen();
    }
}

void MpvPlayer::EnterFullScreen() {
    // The player with its bar becomes a window of its own; it keeps its parent and its
    // place in the parent's layout, so that leaving puts it back.
    normalGeometry_ = geometry();
    if (parentWidget() != nullptr) {
        setWindowFlags(windowFlags() | Qt::Window);
    }
    showFullScreen();
    activateWindow();
    setFocus(Qt::OtherFocusReason);
    fullScreen_ = true;
    emit FullScreenChanged(true);
}

void MpvPlayer::LeaveFullScreen() {
    if (parentWidget() != nullptr) {
        setWindowFlags(windowFlags() & ~Qt::Window);
        setGeometry(normalGeometry_);
        show();
    } else {
        showNormal();
    }
    fullScreen_ = false;
    emit FullScreenChanged(false);
}

bool MpvPlayer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == picture_ && event->type() == QEvent::MouseButtonDblClick) {
        ToggleFullScreen();
        return true;
    }
    return MediaPlayer::eventFilter(watched, event);
}

void MpvPlayer::keyPressEvent(QKeyEvent* event) {
    if (fullScreen_ && event->key() == Qt::Key_Escape) {
        LeaveFullScreen();
        return;
    }
    MediaPlayer::keyPressEvent(event);
}

void MpvPlayer::OnWakeup(void* player) {
    // libmpv's thread: one drain at a time is queued to the GUI thread. A drain queued for
    // a player that is then destroyed is dropped with the player's posted events.
    auto* self = static_cast<MpvPlayer*>(player);
    if (!self->drainPending_.exchange(true)) {
        QMetaObject::invokeMethod(self, &MpvPlayer::DrainEvents, Qt::QueuedConnection);
    }
}

void MpvPlayer::DrainEvents() {
    drainPending_ = false;
    const QPointer<MpvPlayer> alive(this);
    while (alive) {
        const mpv_event* event = mpv_wait_event(mpv_, 0);
        if (event->event_id == MPV_EVENT_NONE) {
            break;
        }
        HandleEvent(*event);  // a receiver of its signals may destroy the player
    }
}

void MpvPlayer::HandleEvent(const mpv_event& event) {
    const MpvEventFacts facts = FactsOf(event);
    if (facts.property == "pause") {
        const QPointer<MpvPlayer> alive(this);
        SetPaused(facts.flag);
        if (!alive) {
            return;  // a receiver of PauseChanged destroyed the player
        }
    } else if (facts.property == "vo-configured") {
        pictureShown_ = facts.flag;
    }
    const MpvStep step = MapMpvEvent(state_, facts);
    state_ = step.state;
    bar_->ShowPlaying(!paused_ && state_.wanted != 0);
    QString reason;
    if (facts.kind == MpvEventKind::EndFile) {
        reason = facts.reason == MpvEndReason::Error
                     ? QString::fromUtf8(mpv_error_string(
                           static_cast<const mpv_event_end_file*>(event.data)->error))
                     : tr("The stream ended");
    }
    Report(step.outcome, reason);
}

void MpvPlayer::Report(MpvOutcome outcome, const QString& reason) {
    const ReconnectStep step = reconnect_.Apply(outcome);
    switch (step.action) {
        case ReconnectAction::Report:
            break;
        case ReconnectAction::Hold:
            return;
        case ReconnectAction::Reopen:
            ScheduleReopen(step);
            return;
        case ReconnectAction::GiveUp:
            emit MediaError(MediaErrorKind::SourceEnded, reason);
            return;
    }
    switch (outcome) {
        case MpvOutcome::None:
            break;
        case MpvOutcome::LoadingStarted: {
            const QPointer<MpvPlayer> alive(this);
            emit Buffering(true);
            if (alive) {
                emit CurrentItemChange(url_);
            }
            break;
        }
        case MpvOutcome::Ready:
        case MpvOutcome::CacheRefilled:
            emit Buffering(false);
            break;
        case MpvOutcome::CacheStalled:
            emit Buffering(true);
            break;
        case MpvOutcome::OpenFailed:
            emit MediaError(MediaErrorKind::OpenFailed, reason);
            break;
        case MpvOutcome::Unplayable:
            emit MediaError(MediaErrorKind::Unplayable, reason);
            break;
        case MpvOutcome::SourceEnded:
            emit MediaError(MediaErrorKind::SourceEnded, reason);
            break;
    }
}

}  // namespace pelnatro

// The module's entry (MediaPlayer.h).
extern "C" Q_DECL_EXPORT pelnatro::MediaPlayer* PelnatroCreateMediaPlayer(QWidget* parent,
                                                                          QString* error) {
    try {
        return new pelnatro::MpvPlayer(parent);
    } catch (const std::exception& failure) {
        if (error != nullptr) {
            *error = QString::fromUtf8(failure.what());
        }
        return nullptr;
    }
}
