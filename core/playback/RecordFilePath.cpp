/*
 * Builds the path a new recording is written to and the names of its continuation parts.
 * BuildRecordFilePath joins the folder, the sanitized display name and the start date and time,
 * formatted through a locale object of its own so the process locale is not touched.
 * RecordPartPath puts a part number before the extension, and FirstFreeRecordPart tries part
 * numbers in rising order against the caller's test for a taken name.
 */
#include "core/playback/RecordFilePath.h"

#include <locale.h>

#include <algorithm>
#include <array>
#include <exception>
#include <utility>

#include "core/catalogue/DisplayText.h"

namespace pelnatro {

namespace {

// A locale object holding LC_TIME of name, freed on destruction; null when it cannot be
// made, in which case the C locale formats.
class TimeLocale {
public:
    // newlocale with a zero base makes a fresh object; for an unknown name it returns zero, and
    // Format then falls back to plain std::strftime.
    explicit TimeLocale(const std::string& name)
        : locale_(newlocale(LC_TIME_MASK, name.c_str(), static_cast<locale_t>(0))) {}
    ~TimeLocale() {
        if (locale_ != static_cast<locale_t>(0)) {
            freelocale(locale_);
        }
    }
    // A copy would free the same locale object a second time, so copying is deleted.
    TimeLocale(const TimeLocale&) = delete;
    TimeLocale& operator=(const TimeLocale&) = delete;

    std::string Format(const char* format, const std::tm& time) const {
        std::array<char, 256> buffer{};
        // strftime returns 0 when the text does not fit in the 256 bytes, so an overlong result
        // gives an empty string, not a cut one.
        const std::size_t length =
            locale_ != static_cast<locale_t>(0)
                ? strftime_l(buffer.data(), buffer.size(), format, &time, locale_)
                : std::strftime(buffer.data(), buffer.size(), format, &time);
        return std::string(buffer.data(), length);
    }

private:
    locale_t locale_;
};

std::string Replaced(std::string text, char from, char to) {
    std::replace(text.begin(), text.end(), from, to);
    return text;
}

}  // namespace

std::string SanitizeFileName(std::string_view name) {
    try {
        std::string result(name);
        // Each forbidden character is replaced in turn: "a:b?" becomes "a_b_".
        for (char forbidden : kForbiddenFileNameChars) {
            result = Replaced(std::move(result), forbidden, '_');
        }
        return result;
    } catch (const std::exception&) {
        return "convertation error";
    }
}

std::tm LocalTime(std::time_t t) {
    std::tm local{};
    localtime_r(&t, &local);
    return local;
}

std::tm CurrentLocalTime() {
    return LocalTime(std::time(nullptr));
}

std::string BuildRecordFilePath(std::string_view recordFolder, std::string_view playingName,
                                const std::tm& start, const std::string& timeLocale) {
    const TimeLocale locale(timeLocale);
    std::string path(recordFolder);
    path += '/';
    path += SanitizeFileName(DisplayForm(playingName));
    path += " - ";
    // A '/' in the date would split the path into folders, so it becomes '-'; in the time,
    // "12:30:05" becomes "12.30.05".
    path += Replaced(locale.Format("%x", start), '/', '-');
    path += " - ";
    path += Replaced(locale.Format("%X", start), ':', '.');
    path += ".wmv";
    return path;
}

std::string RecordPartPath(std::string_view path, int part) {
    if (part <= 1) {
        return std::string(path);
    }
    // For a path with no '/', npos + 1 wraps to 0, so the whole path counts as the name.
    const std::size_t nameStart = path.rfind('/') + 1;  // npos + 1 is 0
    std::size_t dot = path.rfind('.');
    // A dot at or before the name's start is either in a folder name or leads the name, so the
    // suffix goes at the end: "a.b/c" with part 2 gives "a.b/c (part 2)".
    if (dot == std::string_view::npos || dot <= nameStart) {
        dot = path.size();
    }
    std::string named(path.substr(0, dot));
    named += " (part ";
    named += std::to_string(part);
    named += ')';
    named += path.substr(dot);
    return named;
}

RecordPart FirstFreeRecordPart(std::string_view path,
                               const std::function<bool(const std::string&)>& taken) {
    // Part 1 is the path itself, so a free plain name wins; taken is called at most
    // kMaxRecordParts times.
    for (int part = 1; part <= kMaxRecordParts; ++part) {
        std::string candidate = RecordPartPath(path, part);
        if (!taken(candidate)) {
            return RecordPart{std::move(candidate), part};
        }
    }
    return {};
}

}  // namespace pelnatro
