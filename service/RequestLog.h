#pragma once
// One line per request on a stream (stderr by default):
//   TIME REMOTE METHOD PATH STATUS guid="..." asked="..." sent=N|- bytes=N [reply=KIND]
//   [fault="..."]
// Texts that come from the client are escaped (control characters, quotes, backslashes and
// bytes outside ASCII as \xNN) and cut short, so a line stays one line.

#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

namespace pelnatro::service {

// What one log line records.
struct RequestLogEntry {
    std::chrono::system_clock::time_point time;
    std::string remote;  // address:port
    std::string method;
    std::string path;
    int status = 0;
    std::string guid;          // as sent; "" when the request carried none
    std::string versionAsked;  // as sent; "" when the request carried none
    std::string versionSent;   // "" when no catalogue was sent
    std::string reply;         // "full", "changes", "current", "wsdl", ... ("" to leave out)
    std::string fault;         // the faultstring, "" when none
    std::size_t bytes = 0;
};

// Writes log lines; safe to call from several threads.
class RequestLog {
public:
    explicit RequestLog(std::FILE* out) : out_(out) {}

    // Writes entry as one line and flushes it.
    void Write(const RequestLogEntry& entry);

    // The line for entry, without the line break.
    static std::string Format(const RequestLogEntry& entry);
    // text escaped for a quoted log field and cut to max bytes.
    static std::string Sanitize(std::string_view text, std::size_t max);

private:
    std::FILE* out_;
    std::mutex mutex_;
};

}  // namespace pelnatro::service
