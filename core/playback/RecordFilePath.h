#pragma once
// The file a new recording goes to: folder, channel name, date and time of its start.

#include <ctime>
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

}  // namespace pelnatro
