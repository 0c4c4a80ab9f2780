/*
 * Keeps the recordings that are set, sorted by programme start, and moves them through their life.
 * Add checks a recording and inserts it, Due sorts each one at a given moment into start, stop or
 * missed, and Cancel either erases at once or marks a running one for the next Due. running_ and
 * cancelledRunning_ hold only ids and are never written out, so Serialize stores the five fields
 * of each item and Parse gives fresh ids from 1.
 */
#include "core/playback/RecordingSchedule.h"

#include <algorithm>
#include <charconv>

namespace pelnatro {

namespace {

// A field of a line: tab, line break, CR and '%' written as %XX.
std::string Escape(std::string_view text) {
    std::string out;
    for (char c : text) {
        // The escaped characters are the separators Split and Parse use, plus '%' itself: a tab in
        // a title, "a\tb", is stored as "a%09b" and cannot split the line.
        if (c == '\t' || c == '\n' || c == '\r' || c == '%') {
            static constexpr char kHex[] = "0123456789ABCDEF";
            out += '%';
            out += kHex[(static_cast<unsigned char>(c) >> 4) & 0xF];
            out += kHex[static_cast<unsigned char>(c) & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

std::string Unescape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned value = 0;
        // Two characters must follow '%'. A '%' without two hex digits after it is kept as it
        // stands, so "50%" reads back as "50%".
        if (text[i] == '%' && i + 2 < text.size() &&
            std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16).ptr ==
                text.data() + i + 3) {
            out += static_cast<char>(value);
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// A trailing separator yields a final empty part: "a\n" gives "a" and "".
std::vector<std::string_view> Split(std::string_view line, char separator) {
    std::vector<std::string_view> parts;
    std::size_t at = 0;
    while (true) {
        const std::size_t end = line.find(separator, at);
        parts.push_back(line.substr(at, end == std::string_view::npos ? end : end - at));
        if (end == std::string_view::npos) {
            return parts;
        }
        at = end + 1;
    }
}

bool Number(std::string_view text, ScheduleSeconds& value) {
    // Only a whole integer is accepted: "" and "12x" fail.
    return !text.empty() && std::from_chars(text.data(), text.data() + text.size(), value).ptr ==
                                text.data() + text.size();
}

}  // namespace

RecordingSchedule::AddResult RecordingSchedule::Add(ScheduledRecording recording,
                                                    ScheduleSeconds now) {
    // stop equal to start is allowed; such a programme still records its two margins.
    if (recording.link.empty() || recording.stop < recording.start) {
        return AddResult::Invalid;
    }
    // Ended is judged by the end of the margin: a programme stopping at 1000 is still added at now
    // 1059, but not at 1060.
    if (recording.RecordUntil() <= now) {
        return AddResult::Ended;
    }
    // Two recordings clash when they share the channel name or the link and their widened spans
    // overlap; spans that only touch, with one's RecordUntil equal to the other's RecordFrom, do
    // not clash.
    for (const ScheduledRecording& set : items_) {
        if ((set.channel == recording.channel || set.link == recording.link) &&
            set.RecordFrom() < recording.RecordUntil() &&
            recording.RecordFrom() < set.RecordUntil()) {
            return AddResult::AlreadySet;
        }
    }
    // Ids grow from nextId_ and are not reused after Cancel or Due removes a recording.
    recording.id = nextId_++;
    // upper_bound puts the recording after those with the same start, so equal starts stay in the
    // order they were added.
    auto at = std::upper_bound(
        items_.begin(), items_.end(), recording,
        [](const ScheduledRecording& a, const ScheduledRecording& b) { return a.start < b.start; });
    items_.insert(at, std::move(recording));
    return AddResult::Added;
}

bool RecordingSchedule::Cancel(std::uint32_t id) {
    auto at = std::find_if(items_.begin(), items_.end(),
                           [id](const ScheduledRecording& r) { return r.id == id; });
    if (at == items_.end()) {
        return false;
    }
    // A running recording stays in items_ so that the next Due can stop it and return it.
    if (Running(id)) {
        cancelledRunning_.push_back(id);
    } else {
        items_.erase(at);
    }
    return true;
}

bool RecordingSchedule::Running(std::uint32_t id) const {
    return std::find(running_.begin(), running_.end(), id) != running_.end();
}

ScheduleActions RecordingSchedule::Due(ScheduleSeconds now) {
    ScheduleActions actions;
    std::vector<ScheduledRecording> kept;
    // Each item ends up in exactly one of kept, stop or missed; start items are copied because
    // they also stay listed.
    for (ScheduledRecording& r : items_) {
        const bool running = Running(r.id);
        const bool cancelled = std::find(cancelledRunning_.begin(), cancelledRunning_.end(),
                                         r.id) != cancelledRunning_.end();
        // Cancelled ids are checked only for running items, since Cancel erased the others at
        // once.
        if (running && (cancelled || now >= r.RecordUntil())) {
            std::erase(running_, r.id);
            actions.stop.push_back(std::move(r));
        } else if (running) {
            kept.push_back(std::move(r));
        } else if (now >= r.RecordUntil()) {
            actions.missed.push_back(std::move(r));
        } else if (now >= r.RecordFrom()) {
            running_.push_back(r.id);
            actions.start.push_back(r);
            kept.push_back(std::move(r));
        } else {
            kept.push_back(std::move(r));
        }
    }
    // Each cancelled id named a running item still in items_, so this pass has stopped them all.
    cancelledRunning_.clear();
    items_ = std::move(kept);
    return actions;
}

std::string RecordingSchedule::Serialize() const {
    std::string text;
    for (const ScheduledRecording& r : items_) {
        // One line per recording with the fields start, stop, channel, link and title; only the
        // three texts need escaping.
        text += std::to_string(r.start) + '\t' + std::to_string(r.stop) + '\t' + Escape(r.channel) +
                '\t' + Escape(r.link) + '\t' + Escape(r.title) + '\n';
    }
    return text;
}

RecordingSchedule RecordingSchedule::Parse(std::string_view text) {
    RecordingSchedule schedule;
    for (std::string_view line : Split(text, '\n')) {
        // Dropping a trailing CR reads files with CRLF line ends.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        const std::vector<std::string_view> fields = Split(line, '\t');
        ScheduledRecording r;
        // Lines with other than five fields or with times that are not numbers are skipped, and so
        // is the empty part after the last line break.
        if (fields.size() != 5 || !Number(fields[0], r.start) || !Number(fields[1], r.stop)) {
            continue;
        }
        r.channel = Unescape(fields[2]);
        r.link = Unescape(fields[3]);
        r.title = Unescape(fields[4]);
        if (r.link.empty() || r.stop < r.start) {
            continue;
        }
        r.id = schedule.nextId_++;
        schedule.items_.push_back(std::move(r));
    }
    // stable_sort keeps lines with equal starts in file order, as Add does.
    std::stable_sort(
        schedule.items_.begin(), schedule.items_.end(),
        [](const ScheduledRecording& a, const ScheduledRecording& b) { return a.start < b.start; });
    return schedule;
}

}  // namespace pelnatro
