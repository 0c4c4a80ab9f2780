#include "core/catalogue/TextFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "support/ChildProcess.h"
#include "support/TestSupport.h"

namespace pelnatro {
namespace {

TEST(TextFileTest, LoadTextFileEndsEveryLineWithCrLf) {
    struct Case {
        std::string bytes, text;
    };
    const Case cases[] = {
        {"a\nb\n", "a\r\nb\r\n"},
        {"a\rb\r", "a\r\nb\r\n"},
        {"a\r\nb\r\n", "a\r\nb\r\n"},
        {"a\r\n\nb", "a\r\n\r\nb\r\n"},  // no final line break: one is added
        {"a\n\r\nb\r\r", "a\r\n\r\nb\r\n\r\n"},
        {"\n", "\r\n"},
        {"", ""},
        // Bytes are not converted: UTF-8, invalid sequences, NUL and escapes stay.
        {std::string("\xD0\x9F\xFF\0&amp;\t", 9) + "\n",
         std::string("\xD0\x9F\xFF\0&amp;\t", 9) + "\r\n"},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        test::WriteFile(dir / "DataTV.xml", c.bytes);
        EXPECT_EQ(LoadTextFile(dir / "DataTV.xml"), c.text);
    }
}

TEST(TextFileTest, LoadTextFileKeepsTheSampleCatalogueBytes) {
    const auto file = test::SampleCatalogue();
    const std::string bytes = test::ReadFile(file);
    std::string expected;
    for (char c : bytes) {
        expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    ASSERT_EQ(bytes.find('\r'), std::string::npos);
    EXPECT_EQ(LoadTextFile(file), expected);
}

TEST(TextFileTest, MissingOrUnreadableFileRaisesFileErrorNamingIt) {
    test::TempDir dir;
    for (const auto& file : {dir / "missing.xml", dir.path()}) {
        try {
            LoadTextFile(file);
            ADD_FAILURE() << "no error for " << file;
        } catch (const FileError& e) {
            EXPECT_EQ(e.file(), file);
            EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
        }
    }
}

TEST(TextFileTest, AReplacedFileKeepsItsPermissions) {
    test::TempDir dir;
    const std::filesystem::path file = dir / "DataTV.xml";
    for (const mode_t mode : {0444, 0600, 0640, 0664}) {
        SCOPED_TRACE(mode);
        WriteFileAtomic(file, "old");
        ASSERT_EQ(::chmod(file.c_str(), mode), 0);
        WriteFileAtomic(file, "new");
        struct stat status {};
        ASSERT_EQ(::stat(file.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, mode);
        EXPECT_EQ(test::ReadFile(file), "new");
    }
}

// A FIFO in a file's place reads as empty when no one writes to it, at once; the readers of
// whole text files refuse it.
TEST(TextFileTest, AFifoIsNotWaitedOn) {
    test::TempDir dir;
    const auto fifo = dir / "DataTV.xml";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(ReadFileBytes(fifo), "");
    EXPECT_THROW(LoadTextFile(fifo), FileError);
}

// Sets the file's modification time minutes into the past.
void WrittenMinutesAgo(const std::filesystem::path& file, int minutes) {
    timespec times[2] = {{::time(nullptr) - minutes * 60, 0}, {::time(nullptr) - minutes * 60, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0) << file;
}

// Whether the process pid holds a lock on the file with this inode.
bool LockedBy(pid_t pid, const std::filesystem::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) {
        return false;
    }
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        std::istringstream fields(line);
        std::string number, kind, mode, type, owner, where;
        fields >> number >> kind >> mode >> type >> owner >> where;
        if (owner == std::to_string(pid) && where.ends_with(":" + std::to_string(info.st_ino))) {
            return true;
        }
    }
    return false;
}

// A save removes the temporary files that writers killed before they could rename left
// beside its file: those no live writer holds locked (in another process, or in this one)
// and written a minute ago or more. Others' names stay.
TEST(TextFileTest, ASaveRemovesTheTemporaryFilesOfDeadWriters) {
    test::TempDir dir;
    const auto file = dir / "DataTV.xml";
    WriteFileAtomic(file, "old");
    struct Case {
        const char* name;
        int minutesAgo;
        bool removed;
    };
    const Case cases[] = {
        {"DataTV.xml.tmp-4242-17", 5, true},     // a killed writer's
        {"DataTV.xml.tmp-3735928559", 5, true},  // as older versions named them
        {"DataTV.xml.tmp-4242-18", 0, false},    // being made: locked a moment later
        {"DataTV.xml.tmp-x", 5, false},           {"DataTV.xml.tmp-", 5, false},
        {"favourites.xml.tmp-4242-17", 5, false},  // another file's
    };
    for (const Case& c : cases) {
        test::WriteFile(dir / c.name, std::string(1000, 'x'));
        WrittenMinutesAgo(dir / c.name, c.minutesAgo);
    }
    // A live writer in another process, holding its file locked as writers do.
    const auto held = dir / "DataTV.xml.tmp-77-1";
    test::WriteFile(held, "half");
    const pid_t holder =
        test::StartChild("/usr/bin/flock", {"--no-fork", held.string(), "/bin/sleep", "600"});
    while (!LockedBy(holder, held)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    WrittenMinutesAgo(held, 5);
    // A live writer in this process, and its file long unwritten.
    AtomicFileWriter slow(file);
    slow.Write("slow");
    std::filesystem::path own;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        if (entry.path().filename().string().starts_with("DataTV.xml.tmp-" +
                                                         std::to_string(::getpid()) + "-")) {
            own = entry.path();
        }
    }
    ASSERT_FALSE(own.empty());
    WrittenMinutesAgo(own, 5);

    WriteFileAtomic(file, "new");
    for (const Case& c : cases) {
        EXPECT_EQ(std::filesystem::exists(dir / c.name), !c.removed) << c.name;
    }
    EXPECT_TRUE(std::filesystem::exists(held));
    EXPECT_TRUE(std::filesystem::exists(own));
    EXPECT_EQ(test::ReadFile(file), "new");
    slow.Commit();
    EXPECT_EQ(test::ReadFile(file), "slow");

    // Killed, the other writer's file goes at the next save.
    ::kill(holder, SIGKILL);
    EXPECT_EQ(test::WaitForChild(holder), 128 + SIGKILL);
    WriteFileAtomic(file, "newer");
    EXPECT_FALSE(std::filesystem::exists(held));
    EXPECT_EQ(test::ReadFile(file), "newer");
}

}  // namespace
}  // namespace pelnatro
