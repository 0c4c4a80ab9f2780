#pragma once
// Carries out the recordings of programmes set for later while the program runs: each
// starts its own recorder process a minute before its programme and stops it a minute
// after; a missed or failed one is reported. The schedule is kept in settings.xml. A
// recording that resumes (the program ended during it) goes on into a new part of its file,
// and the user is told that the earlier part is kept.

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/playback/RecordingSchedule.h"

namespace pelnatro {

class CMediaRecord;
class CSettings;

class ScheduledRecorder : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<ScheduleSeconds()>;
    using RecorderFactory = std::function<std::unique_ptr<CMediaRecord>()>;
    // The file a recording writes: from the recorder folder, the channel and the start.
    using FileNamer = std::function<std::string(const ScheduledRecording&)>;

    // Reads the schedule from settings (which must outlive this object).
    explicit ScheduledRecorder(CSettings& settings, QObject* parent = nullptr);
    ~ScheduledRecorder() override;

    // The clock (the system's by default) and how often it is looked at (every second).
    void SetClock(Clock clock) { clock_ = std::move(clock); }
    void SetTickInterval(int milliseconds) { timer_.setInterval(milliseconds); }
    // How recorders are made (one ffmpeg recorder each by default) and files named.
    void SetRecorderFactory(RecorderFactory factory) { factory_ = std::move(factory); }
    void SetFileNamer(FileNamer namer) { namer_ = std::move(namer); }

    // Starts looking at the clock; what is due runs at once.
    void Start();

    // Sets a recording and keeps the schedule; what Add says is returned.
    RecordingSchedule::AddResult Add(const ScheduledRecording& recording);
    // Cancels a recording (a running one stops); false when there is no such id.
    bool Cancel(std::uint32_t id);
    const RecordingSchedule& Schedule() const { return schedule_; }
    // Recordings running now.
    std::size_t RunningCount() const { return running_.size(); }
    // The recordings running now, by start.
    std::vector<ScheduledRecording> RunningRecordings() const;
    // A recording of the channel (its name as shown) runs now.
    bool RecordsChannel(std::string_view channel) const;

    // Runs what is due at the clock's time (the timer calls it).
    void Tick();

signals:
    // The schedule changed (added, cancelled, started, ended).
    void Changed();
    // A recording started, ended as planned, was missed or failed: a text for the user.
    void Reported(const QString& message);

private:
    void Keep();
    void Begin(const ScheduledRecording& recording);
    void End(std::uint32_t id);

    CSettings& settings_;
    Clock clock_;
    RecorderFactory factory_;
    FileNamer namer_;
    QTimer timer_;
    RecordingSchedule schedule_;
    // Running recordings by id, each with its own recorder process.
    std::map<std::uint32_t, std::unique_ptr<CMediaRecord>> running_;
};

}  // namespace pelnatro
