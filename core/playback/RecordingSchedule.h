#pragma once
// Recordings of programmes set for later: each records one channel's link from a minute
// before its programme starts to a minute after it ends. The schedule decides, for the
// moment it is told, which recordings start, which stop and which were missed; the caller
// owns the clock and the recorders.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pelnatro {

// Seconds since the epoch (UTC).
using ScheduleSeconds = std::int64_t;

// Recording starts this long before the programme and ends this long after it.
inline constexpr ScheduleSeconds kRecordingMargin = 60;

struct ScheduledRecording {
    // Unique within a schedule; given by Add.
    std::uint32_t id = 0;
    std::string channel;        // the channel's name as shown
    std::string link;           // the stream recorded
    std::string title;          // the programme's title
    ScheduleSeconds start = 0;  // the programme's start and end (margins not included)
    ScheduleSeconds stop = 0;

    ScheduleSeconds RecordFrom() const { return start - kRecordingMargin; }
    ScheduleSeconds RecordUntil() const { return stop + kRecordingMargin; }
};

// What a moment asks of the caller, by recording id.
struct ScheduleActions {
    std::vector<ScheduledRecording> start;   // begin recording now
    std::vector<ScheduledRecording> stop;    // end the running recording now (removed)
    std::vector<ScheduledRecording> missed;  // their time passed unrecorded (removed)
};

class RecordingSchedule {
public:
    enum class AddResult { Added, AlreadySet, Ended, Invalid };

    // Sets a recording of the programme (id ignored). Ended when its recording time is over
    // at now; AlreadySet when the same channel's recording overlaps one set; Invalid when the
    // link is empty or it ends before it starts.
    AddResult Add(ScheduledRecording recording, ScheduleSeconds now);
    // Removes a recording that has not started; a running one is returned in
    // ScheduleActions::stop by the next Due. False when there is no such id.
    bool Cancel(std::uint32_t id);

    // What is due at now: recordings whose time has come start, running ones whose time is
    // over stop, and ones whose time passed while nothing ran them (the program was not
    // running) are missed. Started ones stay listed until they stop.
    ScheduleActions Due(ScheduleSeconds now);

    // The recordings set, by start; Running tells which run.
    const std::vector<ScheduledRecording>& Items() const { return items_; }
    bool Running(std::uint32_t id) const;

    // The schedule as one text (a settings value) and back. Parse skips lines it cannot
    // read; recordings that ran are read as not started.
    std::string Serialize() const;
    static RecordingSchedule Parse(std::string_view text);

private:
    std::vector<ScheduledRecording> items_;
    std::vector<std::uint32_t> running_;
    std::vector<std::uint32_t> cancelledRunning_;
    std::uint32_t nextId_ = 1;
};

}  // namespace pelnatro
