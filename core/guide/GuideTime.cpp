/*
 * Converts between XMLTV time text and seconds since the epoch. Parsing checks the text field by
 * field, turns the date into a day count with calendar arithmetic, and shifts by the offset to
 * reach UTC. Formatting goes the other way through gmtime_r or localtime_r and strftime.
 */
#include "core/guide/GuideTime.h"

#include <ctime>

namespace pelnatro {

namespace {

// Days from 1970-01-01 to the civil date y-m-d (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so February's leap day falls at a year's end and January and
    // February belong to the previous year. For month 1, day 1, doy is (153 * 10 + 2) / 5 = 306.
    y -= m <= 2 ? 1 : 0;
    // Floors the division for negative years, so each era is a whole block of 400 years (146097
    // days) and yoe is the year within it, 0 to 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Subtracting 719468 moves day 0 of this count to 1970-01-01.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

bool IsLeapYear(unsigned y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

unsigned DaysInMonth(unsigned y, unsigned m) {
    // kDays is indexed by m - 1, so m must be 1 to 12. ParseXmltvTime's short-circuit test checks
    // the month before calling this.
    static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeapYear(y) ? 29 : kDays[m - 1];
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

unsigned Number(std::string_view digits) {
    unsigned value = 0;
    for (char c : digits) {
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return value;
}

// The offset east of UTC in seconds that zone names; nothing when it names none.
std::optional<int> ZoneOffset(std::string_view zone) {
    if (zone.empty() || zone == "Z" || zone == "UTC" || zone == "GMT") {
        return 0;
    }
    if (zone.size() != 5 || (zone[0] != '+' && zone[0] != '-')) {
        return std::nullopt;
    }
    for (char c : zone.substr(1)) {
        if (!IsDigit(c)) {
            return std::nullopt;
        }
    }
    const unsigned hours = Number(zone.substr(1, 2));
    const unsigned minutes = Number(zone.substr(3, 2));
    // Rejects minutes over 59 and offsets past 14 hours: "-0530" gives -19800 seconds, and "+1500"
    // gives nothing.
    if (minutes > 59 || hours * 60 + minutes > 14 * 60) {
        return std::nullopt;
    }
    const int seconds = static_cast<int>((hours * 60 + minutes) * 60);
    return zone[0] == '-' ? -seconds : seconds;
}

}  // namespace

std::optional<GuideSeconds> ParseXmltvTime(std::string_view text) {
    std::size_t digits = 0;
    while (digits < text.size() && IsDigit(text[digits])) {
        ++digits;
    }
    // Only whole two-digit fields are accepted, so the count must be 8, 10, 12 or 14 digits.
    if (digits < 8 || digits > 14 || digits % 2 != 0) {
        return std::nullopt;
    }
    std::string_view zone = text.substr(digits);
    // Blanks on both sides of the zone are trimmed, so a space before the offset or after it still
    // parses.
    while (!zone.empty() && zone.front() == ' ') {
        zone.remove_prefix(1);
    }
    while (!zone.empty() && zone.back() == ' ') {
        zone.remove_suffix(1);
    }
    const std::optional<int> offset = ZoneOffset(zone);
    if (!offset) {
        return std::nullopt;
    }
    const unsigned year = Number(text.substr(0, 4));
    const unsigned month = Number(text.substr(4, 2));
    const unsigned day = Number(text.substr(6, 2));
    const unsigned hour = digits >= 10 ? Number(text.substr(8, 2)) : 0;
    const unsigned minute = digits >= 12 ? Number(text.substr(10, 2)) : 0;
    const unsigned second = digits >= 14 ? Number(text.substr(12, 2)) : 0;
    // second may be 60 for a leap second. The day is checked against the month's length, with leap
    // years included.
    if (year < 1900 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
        hour > 23 || minute > 59 || second > 60) {
        return std::nullopt;
    }
    // Subtracting the offset gives UTC, so 10:00 at +0100 becomes 09:00.
    return DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second - *offset;
}

std::string FormatXmltvTime(GuideSeconds when) {
    const std::time_t t = static_cast<std::time_t>(when);
    std::tm parts{};
    gmtime_r(&t, &parts);
    char text[32];
    // The offset text is fixed at +0000 because the parts come from gmtime_r.
    std::strftime(text, sizeof text, "%Y%m%d%H%M%S +0000", &parts);
    return text;
}

std::string LocalTimeText(GuideSeconds when, const char* format) {
    const std::time_t t = static_cast<std::time_t>(when);
    std::tm parts{};
    localtime_r(&t, &parts);
    char text[128];
    // strftime returns 0 when the text would not fit in 128 bytes, which gives an empty string.
    const std::size_t n = std::strftime(text, sizeof text, format, &parts);
    return std::string(text, n);
}

}  // namespace pelnatro
