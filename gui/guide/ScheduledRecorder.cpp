/*
 * Carries out a RecordingSchedule read from settings when constructed. Start runs a QTimer, every
 * second by default, whose Tick asks the schedule what is due at the clock's time. It ends the
 * recordings due to stop, reports missed ones, begins those due to start, then saves the schedule
 * and emits Changed. Running recorders are owned in running_ by id: Begin makes one through the
 * factory, and End removes it and deletes it later. Add and Cancel change the schedule and call
 * Tick so changes take effect immediately.
 */
#include "gui/guide/ScheduledRecorder.h"

#include <QFileInfo>
#include <ctime>

#include "core/playback/RecordFilePath.h"
#include "core/settings/Settings.h"
#include "core/settings/SettingsKeys.h"
#include "gui/playback/CMediaRecord.h"

namespace pelnatro {

ScheduledRecorder::ScheduledRecorder(CSettings& settings, QObject* parent)
    : QObject(parent),
      settings_(settings),
      clock_([] { return static_cast<ScheduleSeconds>(std::time(nullptr)); }),
      factory_([] { return std::make_unique<CMediaRecord>(); }),
      namer_([&settings](const ScheduledRecording& r) {
          std::string folder = settings.ReadValue(kRecorderKey);
          return BuildRecordFilePath(folder, r.channel,
                                     LocalTime(static_cast<std::time_t>(r.RecordFrom())));
      }) {
    // Nothing runs until Start starts the timer.
    schedule_ = RecordingSchedule::Parse(settings_.ReadValue(kScheduledRecordingsKey));
    timer_.setInterval(1000);
    connect(&timer_, &QTimer::timeout, this, &ScheduledRecorder::Tick);
}

ScheduledRecorder::~ScheduledRecorder() {
    // Running recordings are finished so that their files are whole; they stay in the
    // schedule and resume if the program starts again in time.
    for (auto& [id, recorder] : running_) {
        recorder->StopRecording();
    }
}

void ScheduledRecorder::Start() {
    timer_.start();
    // Called immediately so what is already due does not wait for the first timeout.
    Tick();
}

void ScheduledRecorder::Keep() {
    try {
        settings_.WriteValue(kScheduledRecordingsKey, schedule_.Serialize());
    } catch (const std::exception& e) {
        emit Reported(tr("The scheduled recordings could not be saved: %1")
                          .arg(QString::fromStdString(e.what())));
    }
    emit Changed();
}

RecordingSchedule::AddResult ScheduledRecorder::Add(const ScheduledRecording& recording) {
    const RecordingSchedule::AddResult result = schedule_.Add(recording, clock_());
    // Only an accepted recording is saved and ticked, so one due now starts at once.
    if (result == RecordingSchedule::AddResult::Added) {
        Keep();
        Tick();
    }
    return result;
}

bool ScheduledRecorder::Cancel(std::uint32_t id) {
    if (!schedule_.Cancel(id)) {
        return false;
    }
    Tick();
    Keep();
    return true;
}

void ScheduledRecorder::Tick() {
    ScheduleActions due = schedule_.Due(clock_());
    // A quiet tick neither writes settings nor emits Changed.
    if (due.start.empty() && due.stop.empty() && due.missed.empty()) {
        return;
    }
    for (const ScheduledRecording& r : due.stop) {
        End(r.id);
    }
    for (const ScheduledRecording& r : due.missed) {
        emit Reported(tr("The recording of \"%1\" on %2 was missed: the program was not running "
                         "at its time.")
                          .arg(QString::fromStdString(r.title), QString::fromStdString(r.channel)));
    }
    for (const ScheduledRecording& r : due.start) {
        Begin(r);
    }
    Keep();
}

void ScheduledRecorder::Begin(const ScheduledRecording& recording) {
    std::unique_ptr<CMediaRecord> recorder = factory_();
    CMediaRecord* raw = recorder.get();
    const std::uint32_t id = recording.id;
    const QString title = QString::fromStdString(recording.title);
    const QString channel = QString::fromStdString(recording.channel);
    // Only a recorder still in running_ cancels its entry; a failure arriving after End removed it
    // is only reported.
    connect(raw, &CMediaRecord::Failed, this, [this, id, title, channel](const QString& reason) {
        emit Reported(tr("The recording of \"%1\" on %2 failed: %3").arg(title, channel, reason));
        if (running_.count(id) != 0) {
            schedule_.Cancel(id);
            Tick();
            Keep();
        }
    });
    raw->SetMediaItem(recording.link);
    const std::string file = namer_(recording);
    raw->SetOutputFile(file);
    // Put in running_ before StartRecording, so a Failed emitted during the start finds it there
    // and cancels the entry.
    running_[id] = std::move(recorder);
    raw->StartRecording();
    // A part above 1 means the file asked for already existed. With part 2, the earlier file is
    // the part-1 path of the absolute name.
    if (raw->IsRecording() && raw->RecordingPart() > 1) {
        // The recorder names its parts after the absolute form of the file asked for.
        const QString asked = QFileInfo(QString::fromStdString(file)).absoluteFilePath();
        const QString earlier =
            QString::fromStdString(RecordPartPath(asked.toStdString(), raw->RecordingPart() - 1));
        emit Reported(tr("\"%1\" exists already and is kept: the recording of \"%2\" on %3 goes "
                         "on in \"%4\".")
                          .arg(earlier, title, channel, raw->RecordingFile()));
    } else {
        emit Reported(tr("Recording \"%1\" on %2.").arg(title, channel));
    }
}

// Kept in the schedule's own order, limited to ids with a recorder in running_.
std::vector<ScheduledRecording> ScheduledRecorder::RunningRecordings() const {
    std::vector<ScheduledRecording> running;
    for (const ScheduledRecording& r : schedule_.Items()) {
        if (running_.count(r.id) != 0) {
            running.push_back(r);
        }
    }
    return running;
}

bool ScheduledRecorder::RecordsChannel(std::string_view channel) const {
    for (const ScheduledRecording& r : schedule_.Items()) {
        if (r.channel == channel && running_.count(r.id) != 0) {
            return true;
        }
    }
    return false;
}

void ScheduledRecorder::End(std::uint32_t id) {
    auto at = running_.find(id);
    if (at == running_.end()) {
        return;
    }
    // Released before erasing, so the map's unique_ptr does not delete it.
    CMediaRecord* recorder = at->second.release();
    running_.erase(at);
    recorder->StopRecording();
    // It may be the sender of the signal being handled: deleted once that returns.
    recorder->deleteLater();
}

}  // namespace pelnatro
