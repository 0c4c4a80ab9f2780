/*
 * Turns a RequestLogEntry into one text line and writes it. Format builds the line from a UTC
 * timestamp and bounded fields, Sanitize escapes and cuts the client's text, and Write appends the
 * finished line to the stream under a mutex.
 */
#include "service/RequestLog.h"

#include <ctime>

namespace pelnatro::service {

namespace {

constexpr std::size_t kFieldMax = 120;

std::string Timestamp(std::chrono::system_clock::time_point t) {
    std::time_t secs = std::chrono::system_clock::to_time_t(t);
    // Milliseconds within the second: a time 1234 ms past a whole second gives 234, printed as
    // .234.
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()) % 1000;
    std::tm tm{};
    gmtime_r(&secs, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                  static_cast<int>(ms.count()));
    return buf;
}

}  // namespace

std::string RequestLog::Sanitize(std::string_view text, std::size_t max) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    std::size_t i = 0;
    // max is checked before each byte is added, so an escape begun just under the limit can pass
    // it by up to three bytes. "..." is added only when input is left over.
    for (; i < text.size() && out.size() < max; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // A tab (0x09) becomes \x09 and a double quote becomes \x22, so no client byte can end the
        // quoted field or split the line.
        if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\') {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        } else {
            out += static_cast<char>(c);
        }
    }
    if (i < text.size()) {
        out += "...";
    }
    return out;
}

std::string RequestLog::Format(const RequestLogEntry& e) {
    // A request that could not be read has no method, path or address: "-" stands for them.
    auto field = [](std::string_view text, std::size_t max) {
        return text.empty() ? std::string("-") : Sanitize(text, max);
    };
    std::string line = Timestamp(e.time);
    line += ' ';
    line += field(e.remote, 64);
    line += ' ';
    line += field(e.method, 16);
    line += ' ';
    line += field(e.path, kFieldMax);
    line += ' ';
    line += std::to_string(e.status);
    // guid and asked are always quoted, so an absent value shows as "" rather than "-".
    line += " guid=\"" + Sanitize(e.guid, kFieldMax) + "\"";
    line += " asked=\"" + Sanitize(e.versionAsked, kFieldMax) + "\"";
    line += " sent=" + (e.versionSent.empty() ? std::string("-") : Sanitize(e.versionSent, 32));
    line += " bytes=" + std::to_string(e.bytes);
    if (!e.reply.empty()) {
        line += " reply=" + Sanitize(e.reply, 16);
    }
    if (!e.fault.empty()) {
        line += " fault=\"" + Sanitize(e.fault, 2 * kFieldMax) + "\"";
    }
    return line;
}

void RequestLog::Write(const RequestLogEntry& entry) {
    std::string line = Format(entry);
    line += '\n';
    // Only the write and the flush are serialized; the line is formatted before the lock is taken.
    std::lock_guard lock(mutex_);
    std::fwrite(line.data(), 1, line.size(), out_);
    std::fflush(out_);
}

}  // namespace pelnatro::service
