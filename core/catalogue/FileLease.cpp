#include "core/catalogue/FileLease.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace pelnatro {

namespace {

// The file systems whose files change only through the kernel's own calls, which break
// leases: on a network or user-space file system a file may shrink behind a lease.
bool KeepsLeases(int fd) {
    struct statfs fs {};
    if (::fstatfs(fd, &fs) != 0) {
        return false;
    }
    switch (static_cast<unsigned long>(fs.f_type)) {
        case 0xEF53UL:      // ext2, ext3, ext4
        case 0x58465342UL:  // xfs
        case 0x9123683EUL:  // btrfs
        case 0x01021994UL:  // tmpfs
        case 0xF2F52010UL:  // f2fs
        case 0xCA451A4EUL:  // bcachefs
        case 0x2FC12FC1UL:  // zfs
            return true;
        default:
            return false;
    }
}

// The lease holder's notice must be handled within the lease-break time; one this short
// could end before a large mapping is copied.
constexpr long kShortestBreakSeconds = 5;

// The lease-break time in seconds; 0 when it cannot be read.
long LeaseBreakSeconds() {
    const int fd = ::open("/proc/sys/fs/lease-break-time", O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return 0;
    }
    char text[32] = {};
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    return n > 0 ? std::strtol(text, nullptr, 10) : 0;
}

// The notice of a lease being broken: a real-time signal, sent to the lease's own thread
// alone, which blocks it and waits for it. SIGIO stands in for it when the kernel cannot
// queue it.
int NoticeSignal() {
    return SIGRTMIN + 4;
}

sigset_t Notices() {
    sigset_t notices;
    ::sigemptyset(&notices);
    ::sigaddset(&notices, NoticeSignal());
    ::sigaddset(&notices, SIGIO);
    return notices;
}

}  // namespace

FileLease::FileLease(int fd, std::function<void()> broken) : fd_(fd), broken_(std::move(broken)) {
    if (!KeepsLeases(fd) || LeaseBreakSeconds() < kShortestBreakSeconds) {
        return;
    }
    // The watcher starts with the notices blocked (a new thread takes its creator's mask),
    // makes itself the one the notices go to, takes the lease and tells whether it has it.
    // (Taken here first, the lease would send its notices to the whole process, where a
    // thread that does not block them would be ended by them.)
    const sigset_t notices = Notices();
    sigset_t before;
    ::pthread_sigmask(SIG_BLOCK, &notices, &before);
    try {
        watcher_ = std::thread([this] {
            f_owner_ex owner{F_OWNER_TID, static_cast<pid_t>(::syscall(SYS_gettid))};
            const bool leased = ::fcntl(fd_, F_SETOWN_EX, &owner) == 0 &&
                                ::fcntl(fd_, F_SETSIG, NoticeSignal()) == 0 &&
                                ::fcntl(fd_, F_SETLEASE, F_RDLCK) == 0;
            {
                std::lock_guard<std::mutex> lock(answering_);
                taken_ = leased;
            }
            answered_.notify_all();
            if (leased) {
                Watch();
            }
        });
        tried_ = true;
    } catch (const std::system_error&) {
        // No thread to be had: no lease.
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

bool FileLease::held() {
    if (!tried()) {
        return false;
    }
    std::unique_lock<std::mutex> lock(answering_);
    answered_.wait(lock, [this] { return taken_.has_value(); });
    return *taken_;
}

FileLease::~FileLease() {
    Release();
}

void FileLease::Watch() {
    const sigset_t notices = Notices();
    for (;;) {
        siginfo_t info{};
        if (::sigwaitinfo(&notices, &info) < 0) {
            continue;  // interrupted
        }
        if (ending_) {
            return;
        }
        // Only a lease being broken counts (it reads as going to none); any other notice
        // is another's.
        if (::fcntl(fd_, F_GETLEASE) == F_RDLCK) {
            continue;
        }
        broken_();
        ::fcntl(fd_, F_SETLEASE, F_UNLCK);
        return;
    }
}

void FileLease::Release() {
    std::lock_guard<std::mutex> lock(releasing_);
    if (!watcher_.joinable()) {
        return;
    }
    ending_ = true;
    ::pthread_kill(watcher_.native_handle(), NoticeSignal());
    watcher_.join();
    ::fcntl(fd_, F_SETLEASE, F_UNLCK);
}

}  // namespace pelnatro
