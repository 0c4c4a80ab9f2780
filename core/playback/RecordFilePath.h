#pragma once
// The file a new recording goes to: folder, channel name, date and time of its start.

#include <ctime>
#include <functional>
#include <string>
#include <string_view>

namespace pelnatro {

// The characters a file name may not hold, in the order they are replaced.
inline constexpr char kForbiddenFileNameChars[] = {'\\', '"', '/', ':', '*', '?', '<', '>', '|'};

// name with every forbidden character replaced by "_"; every other byte, blanks included,
// stays. Should the replacement itself fail, the result is "convertation error".
std::string SanitizeFileName(std::string_view name);

// The local time of t (localtime_r).
std::tm LocalTime(std::time_t t);

// The current local time.
std::tm CurrentLocalTime();

// recordFolder as stored + "/" + the sanitized display form of playingName + " - " +
// the date of start in the short date format of timeLocale ("%x", every "/" made "-") +
// " - " + the time in its long time format ("%X", every ":" made ".") + ".wmv".
// timeLocale "" is the user's LC_TIME locale (LC_ALL, LC_TIME, LANG); a locale that is
// not installed formats as "C". The process-wide locale is never changed.
std::string BuildRecordFilePath(std::string_view recordFolder, std::string_view playingName,
                                const std::tm& start, const std::string& timeLocale = "");

// The most parts one recording's file name is continued into.
inline constexpr int kMaxRecordParts = 999;

// The name of part number part of a recording into path: path itself for part 1 (or less),
// else " (part N)" inserted before the extension of the file's name ("News - 21.05.wmv" gives
// "News - 21.05 (part 2).wmv"); a name without an extension, or whose only dot leads it, gets
// it at the end.
std::string RecordPartPath(std::string_view path, int part);

// The first part of path (RecordPartPath 1, 2, ... kMaxRecordParts) that names nothing
// taken says is there, with its number; part 0 and "" when every one is taken.
struct RecordPart {
    std::string path;
    int part = 0;
};
RecordPart FirstFreeRecordPart(std::string_view path,
                               const std::function<bool(const std::string&)>& taken);

}  // namespace pelnatro
