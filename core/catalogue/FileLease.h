#pragma once
// A read lease on an open regular file: while it is held, another opening of the file for
// writing, or a truncation, waits until the holder lets go (at most the system's lease-break
// time, /proc/sys/fs/lease-break-time), whoever does it. A thread of the lease's own waits
// for the kernel's notice and runs the holder's function before letting go: a mapping of
// the file is then copied before the file can shrink under it.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace pelnatro {

class FileLease {
public:
    // Starts taking a read lease on fd (open read-only, kept open by the caller while the
    // lease lives); held() tells whether it was taken. broken runs on the lease's thread
    // when the file is opened for writing or truncated; the lease is let go when it
    // returns. No lease is taken when the file is open for writing somewhere, the caller
    // neither owns the file nor may lease others' files, the file system keeps no leases or
    // may change files behind them, or the lease-break time is too short for broken to be
    // sure to end within it.
    FileLease(int fd, std::function<void()> broken);
    // Lets go, waiting for a run of broken under way.
    ~FileLease();
    FileLease(const FileLease&) = delete;
    FileLease& operator=(const FileLease&) = delete;

    // Whether a lease is being taken at all (false: held() is false, at once).
    bool tried() const { return tried_; }
    // Whether the lease was taken (it may have been let go since); waits until that is known.
    bool held();
    // Lets go now, waiting for a run of broken under way; broken is not run after. Not from
    // within broken.
    void Release();

private:
    // Waits for the lease's notices until it is broken or let go.
    void Watch();

    int fd_;
    std::function<void()> broken_;
    bool tried_ = false;
    std::mutex answering_;
    std::condition_variable answered_;
    std::optional<bool> taken_;
    std::atomic<bool> ending_{false};
    std::mutex releasing_;
    std::thread watcher_;
};

}  // namespace pelnatro
