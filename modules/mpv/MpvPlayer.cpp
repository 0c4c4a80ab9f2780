#include "modules/mpv/MpvPlayer.h"

#include <mpv/client.h>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/catalogue/StreamLink.h"
#include "modules/mpv/MpvVideoWindow.h"
#include "modules/mpv/QuietLibraries.h"
#include "modules/mpv/RadioCard.h"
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
    QuietPlaybackLibraries();
    mpv_ = mpv_create();
    if (mpv_ == nullptr) {
        throw std::runtime_error("libmpv could not be created");
    }
    const bool offscreen = Offscreen();
    const bool verbose = VerbosePlayback();
    const std::vector<std::pair<const char*, const char*>> options = {
        {"ytdl", "no"},
        {"terminal", verbose ? "yes" : "no"},
        {"msg-level", verbose ? "all=v" : "all=no"},
        {"input-default-bindings", "no"},
        {"input-vo-keyboard", "no"},
        {"osc", "no"},
        {"hwdec", HardwareDecodingChoice().hwdec},
        {"gpu-hwdec-interop", HardwareDecodingChoice().interop},
        {"keep-open", "no"},
        {"idle", "yes"},
        {"volume", "50"},
        {"vo", offscreen ? "null" : "libmpv"},
        // Every link is a live stream. The stream cache is sized for them, not for files:
        // a few seconds read ahead, and nothing kept behind what was played (nothing is
        // rewound), so memory stays flat however long a channel plays.
        {"cache", "yes"},
        {"cache-secs", "5"},
        {"demuxer-readahead-secs", "5"},
        {"demuxer-max-bytes", "24MiB"},
        {"demuxer-max-back-bytes", "0"},
        {"cache-on-disk", "no"},
        // A source that answers and then sends nothing fails within seconds, not a minute.
        {"network-timeout", "10"},
        // A stream whose timestamps start again plays on instead of waiting for the old
        // clock to catch up.
        {"demuxer-lavf-linearize-timestamps", "yes"},
        // Without a sound output the stream plays on, silently, and the card says so.
        {"audio-fallback-to-null", "yes"},
    };
    for (const auto& [name, value] : options) {
        mpv_set_option_string(mpv_, name, value);  // an option this libmpv lacks is left out
    }
    // PELNATRO_AUDIO_OUTPUT picks the sound outputs libmpv tries (its names: "pulse",
    // "alsa", "pipewire", ...); Qt's offscreen platform plays into the null one by default.
    QByteArray audioOutput = qgetenv("PELNATRO_AUDIO_OUTPUT");
    if (audioOutput.isEmpty() && offscreen) {
        audioOutput = "null";
    }
    if (!audioOutput.isEmpty()) {
        mpv_set_option_string(mpv_, "ao", audioOutput.constData());
    }
    silentByChoice_ = audioOutput == "null";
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
    mpv_observe_property(mpv_, 0, "metadata/by-key/icy-title", MPV_FORMAT_STRING);
    mpv_observe_property(mpv_, 0, "current-ao", MPV_FORMAT_STRING);

    // One page at a time: the picture is a native window, which no widget could cover.
    // libmpv's render context exists from here on, whether the picture is shown or not.
    screen_ = new QWidget(this);
    stack_ = new QStackedLayout(screen_);
    stack_->setContentsMargins(0, 0, 0, 0);
    blank_ = new QWidget(screen_);
    blank_->setObjectName("PlayerBlank");
    if (offscreen) {
        picture_ = new QWidget(screen_);
    } else {
        picture_ = QWidget::createWindowContainer(new MpvVideoWindow(mpv_), screen_);
        // Channels dropped on the picture go to the widgets around the player.
        picture_->setAcceptDrops(false);
    }
    picture_->setObjectName("PlayerPicture");
    radio_ = new RadioCard(screen_);
    radio_->setObjectName("PlayerRadio");
    for (QWidget* page : {blank_, offscreen ? picture_ : nullptr}) {
        if (page == nullptr) {
            continue;
        }
        page->setAutoFillBackground(true);
        QPalette palette = page->palette();
        palette.setColor(QPalette::Window, Qt::black);
        page->setPalette(palette);
    }
    stack_->addWidget(picture_);
    stack_->addWidget(radio_);
    stack_->addWidget(blank_);
    stack_->setCurrentWidget(blank_);
    // A double-click anywhere on the screen reaches it: the pages leave it to their parent.
    screen_->installEventFilter(this);
    bar_ = new TransportBar(this);
    bar_->setObjectName("TransportBar");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(screen_, 1);
    layout->addWidget(bar_);
    setFocusPolicy(Qt::ClickFocus);

    connect(bar_, &TransportBar::PlayPauseClicked, this, &MpvPlayer::PlayOrPause);
    connect(bar_, &TransportBar::StopClicked, this, &MpvPlayer::StopPlayback);
    connect(bar_, &TransportBar::VolumeMoved, this, &MpvPlayer::SetVolume);
    connect(bar_, &TransportBar::MuteClicked, this, &MpvPlayer::SetMuted);
    connect(bar_, &TransportBar::FullScreenClicked, this, &MpvPlayer::ToggleFullScreen);

    loadLimit_.setSingleShot(true);
    loadLimit_.setInterval(kLoadLimitMs);
    connect(&loadLimit_, &QTimer::timeout, this, &MpvPlayer::OnLoadLimit);
    progressCheck_.setInterval(kProgressTickMs);
    connect(&progressCheck_, &QTimer::timeout, this, &MpvPlayer::CheckProgress);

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

void MpvPlayer::SetTitle(const QString& title) {
    title_ = title;
}

void MpvPlayer::SetURL(const QString& url) {
    url_ = url;
    ++generation_;
    state_ = MpvPlaybackState{};
    reconnect_.Reset();
    ShowBlank();
    radio_->SetStation(title_);
    radio_->SetStreamTitle({});
    if (url.isEmpty()) {
        Command({"stop"});
        UpdateWatch();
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
    ready_ = false;
    loadLimit_.stop();
    state_.wanted = Load(&error);
    if (state_.wanted == 0) {
        QueueError(MediaErrorKind::OpenFailed, error);
    }
    UpdateWatch();
    SetPaused(false);  // last: a receiver of PauseChanged sees the new link loading
}

std::int64_t MpvPlayer::Load(QString* error) {
    const QByteArray link = url_.toUtf8();
    // The headers the channel's playlist names, for this link and what it loads.
    const QByteArray agent = userAgent_.isEmpty() ? defaultUserAgent_ : userAgent_.toUtf8();
    mpv_set_property_string(mpv_, "user-agent", agent.constData());
    // As header fields of a list (none for an empty value), set as a node so that no comma
    // of a value splits it.
    std::vector<QByteArray> lines;
    if (!referrer_.isEmpty()) {
        lines.push_back("Referer: " + referrer_.toUtf8());
    }
    if (!origin_.isEmpty()) {
        lines.push_back("Origin: " + origin_.toUtf8());
    }
    std::vector<mpv_node> values(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        values[i].format = MPV_FORMAT_STRING;
        values[i].u.string = const_cast<char*>(lines[i].constData());
    }
    mpv_node_list fields{};
    fields.num = static_cast<int>(values.size());
    fields.values = values.data();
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
    ready_ = false;
    loadLimit_.stop();
    QString error;
    state_.wanted = Load(&error);
    UpdateWatch();
    if (state_.wanted == 0) {
        Report(MpvOutcome::OpenFailed, error);  // counts as a failed reopen
    }
}

void MpvPlayer::StopPlayback() {
    ++generation_;
    state_ = MpvPlaybackState{};
    reconnect_.Reset();
    Command({"stop"});
    ShowBlank();
    UpdateWatch();
}

void MpvPlayer::ShowBlank() {
    stack_->setCurrentWidget(blank_);
    // Nothing said of an item that no longer plays.
    bar_->ShowNotice(BarNotice::None);
}

void MpvPlayer::ShowReady() {
    if (soundless_) {
        bar_->ShowNotice(BarNotice::NoSoundOutput);
    }
    if (HasVideo()) {
        stack_->setCurrentWidget(picture_);
    } else {
        if (radio_->Station().isEmpty()) {
            radio_->SetStation(QUrl(url_).host());
        }
        stack_->setCurrentWidget(radio_);
    }
}

bool MpvPlayer::HasVideo() const {
    char* id = mpv_get_property_string(mpv_, "current-tracks/video/id");
    if (id == nullptr) {
        return false;
    }
    mpv_free(id);
    int albumArt = 0;
    mpv_get_property(mpv_, "current-tracks/video/albumart", MPV_FORMAT_FLAG, &albumArt);
    return albumArt == 0;
}

void MpvPlayer::OnTextProperty(const char* name, const char* value) {
    const QString text = value == nullptr ? QString() : QString::fromUtf8(value).trimmed();
    if (std::strcmp(name, "metadata/by-key/icy-title") == 0) {
        radio_->SetStreamTitle(text);
    } else if (std::strcmp(name, "current-ao") == 0) {
        // libmpv fell back to the null output: no sound device could be opened. Said in the
        // bar under a picture or a station's card alike while an item plays so, and the
        // stream plays on.
        soundless_ = text == QLatin1String("null") && !silentByChoice_;
        bar_->ShowNotice(soundless_ && ready_ ? BarNotice::NoSoundOutput : BarNotice::None);
    }
}

void MpvPlayer::UpdateWatch() {
    if (state_.wanted == 0) {
        ready_ = false;
        loadLimit_.stop();
    } else if (!ready_ && !loadLimit_.isActive()) {
        loadLimit_.start();
    }
    const bool moving = ready_ && !state_.loading && !state_.stalled && !paused_;
    if (moving && !progressCheck_.isActive()) {
        lastPosition_ = -1;
        stillMs_ = 0;
        progressCheck_.start();
    } else if (!moving) {
        progressCheck_.stop();
    }
}

void MpvPlayer::OnLoadLimit() {
    if (state_.wanted != 0 && !ready_) {
        FailWanted(MpvOutcome::OpenFailed,
                   tr("The stream sent nothing that could be played within %1 seconds")
                       .arg(kLoadLimitMs / 1000));
    }
}

void MpvPlayer::CheckProgress() {
    double position = -1;
    if (mpv_get_property(mpv_, "time-pos", MPV_FORMAT_DOUBLE, &position) < 0) {
        position = -1;
    }
    if (position != lastPosition_) {
        lastPosition_ = position;
        stillMs_ = 0;
        return;
    }
    stillMs_ += kProgressTickMs;
    if (stillMs_ >= kStillLimitMs) {
        FailWanted(MpvOutcome::SourceEnded,
                   tr("The stream stood still for %1 seconds").arg(kStillLimitMs / 1000));
    }
}

void MpvPlayer::FailWanted(MpvOutcome outcome, const QString& reason) {
    // The item is stopped first, so that its own end, when it comes, names no wanted entry.
    state_ = MpvPlaybackState{};
    Command({"stop"});
    UpdateWatch();
    Report(outcome, reason);
}

void MpvPlayer::TogglePause() {
    if (state_.wanted != 0 && Command({"cycle", "pause"}) >= 0) {
        SetPaused(!paused_);
    }
}

void MpvPlayer::SetPaused(bool paused) {
    if (paused != paused_) {
        paused_ = paused;
        UpdateWatch();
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
    const QScreen* display = screen();
    if (parentWidget() != nullptr) {
        setWindowFlags(windowFlags() | Qt::Window);
        // Over the whole screen from its first map: a window manager that is slow to grant
        // full screen shows no small window at the top left meanwhile.
        if (display != nullptr) {
            setGeometry(display->geometry());
        }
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
        // The full-screen state went with the window; kept, it would make the next
        // showFullScreen() a change of nothing, and its new window would be mapped without
        // asking the window manager for full screen.
        setWindowState(windowState() & ~Qt::WindowFullScreen);
        setGeometry(normalGeometry_);
        show();
    } else {
        showNormal();
    }
    fullScreen_ = false;
    emit FullScreenChanged(false);
}

bool MpvPlayer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == screen_ && event->type() == QEvent::MouseButtonDblClick) {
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
    if (event.event_id == MPV_EVENT_PROPERTY_CHANGE) {
        const auto* property = static_cast<const mpv_event_property*>(event.data);
        if (property->format == MPV_FORMAT_STRING || property->format == MPV_FORMAT_NONE) {
            OnTextProperty(property->name, property->format == MPV_FORMAT_STRING
                                               ? *static_cast<char**>(property->data)
                                               : nullptr);
            return;
        }
    }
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
    UpdateWatch();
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
    if (outcome == MpvOutcome::Ready) {
        ready_ = true;
        loadLimit_.stop();
        UpdateWatch();
        ShowReady();
    }
    switch (step.action) {
        case ReconnectAction::Report:
            break;
        case ReconnectAction::Hold:
            return;
        case ReconnectAction::Reopen:
            ScheduleReopen(step);
            return;
        case ReconnectAction::GiveUp:
            ShowBlank();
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
            ShowBlank();
            emit MediaError(MediaErrorKind::OpenFailed, reason);
            break;
        case MpvOutcome::Unplayable:
            ShowBlank();
            emit MediaError(MediaErrorKind::Unplayable, reason);
            break;
        case MpvOutcome::SourceEnded:
            ShowBlank();
            emit MediaError(MediaErrorKind::SourceEnded, reason);
            break;
    }
}

void MpvPlayer::SetCaption(const QString& text) {
    bar_->ShowCaption(text);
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
