#pragma once
// The programme guide of the window: read from its kept file and brought up to date on a
// worker once the window shows, refreshed every few hours, and asked what is on a channel.
// The lists and playback never wait for it: until a guide arrives it knows nothing.

#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/guide/GuideStore.h"
#include "core/guide/GuideUpdate.h"

namespace pelnatro {

class GuideController : public QObject {
    Q_OBJECT
public:
    // Where the guides come from and are kept, asked at each run.
    using SourceList = std::function<std::vector<GuideSource>()>;
    using Clock = std::function<GuideSeconds()>;

    // The guides kept in folder, from where ProgramGuideSources says (the catalogue service,
    // settings.xml's GuideLinks, the playlist sources' guide links), asked at each run.
    explicit GuideController(std::filesystem::path folder, QObject* parent = nullptr);
    ~GuideController() override;

    // Replaces the sources altogether (tests).
    void SetSources(SourceList sources) { sources_ = std::move(sources); }
    // The clock the guide is read against (the system's by default).
    void SetClock(Clock clock) { clock_ = std::move(clock); }
    // Time between refreshes (4 hours by default).
    void SetRefreshInterval(std::chrono::milliseconds interval);

    // Reads the kept guide, then brings it up to date, on a worker; again at every refresh.
    // Returns at once. A run still going is not doubled.
    void Start();

    // The guide now (an empty one until the first arrives).
    std::shared_ptr<const GuideStore> Guide() const { return guide_; }
    GuideSeconds Now() const { return clock_(); }

    // The guide channel of a catalogue record, if the guide has it.
    std::optional<std::size_t> ChannelOf(std::string_view record) const;
    // "Now: …\nNext: …" for a record at the clock's time; "" when the guide knows nothing.
    QString NowAndNextText(std::string_view record) const;
    // The title of the programme on now for a record; "" when none.
    QString TitleOnNow(std::string_view record) const;
    // What went wrong with the guide last ("" when nothing did): for the sources dialog.
    const QString& Problem() const { return problem_; }

signals:
    // A new guide is in place.
    void GuideChanged();
    // A run ended; problem is "" when the guide was read and brought up to date.
    void RunFinished(const QString& problem);

private:
    struct RunResult;
    void Take(std::shared_ptr<RunResult> result);

    std::filesystem::path folder_;
    SourceList sources_;
    Clock clock_;
    QTimer refresh_;
    bool running_ = false;
    std::shared_ptr<const GuideStore> guide_;
    QString problem_;
};

}  // namespace pelnatro
