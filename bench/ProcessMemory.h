#pragma once
// Memory figures of a process, read from /proc, for the benchmarks.

#include <fstream>
#include <string>

namespace pelnatro::bench {

// A figure of /proc/<process>/status in kB ("VmRSS:" resident now, "VmHWM:" its peak);
// -1 when the line is not there.
inline double StatusKb(const char* key, const std::string& process = "self") {
    std::ifstream status("/proc/" + process + "/status");
    const std::string prefix = key;
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(prefix)) {
            return std::stod(line.substr(prefix.size()));
        }
    }
    return -1;
}

// Starts a new peak measurement for this process: its VmHWM falls to what is resident now.
inline void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

}  // namespace pelnatro::bench
