#include "core/catalogue/MappedText.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "core/catalogue/TextFile.h"
#include "support/ChildProcess.h"
#include "support/TestSupport.h"

namespace pelnatro {
namespace {

// The leases the process pid holds, as the kernel lists them.
int LeasesHeldBy(pid_t pid) {
    std::ifstream locks("/proc/locks");
    int held = 0;
    for (std::string line; std::getline(locks, line);) {
        std::istringstream fields(line);
        std::string number, kind, state, type, owner;
        fields >> number >> kind >> state >> type >> owner;
        held += kind == "LEASE" && owner == std::to_string(pid);
    }
    return held;
}

// Whether the child pid has ended (it is not waited for).
bool Ended(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t close = line.rfind(')');
    return close == std::string::npos || line.substr(close + 2, 1) == "Z";
}

// A catalogue as the program stores it (CR LF), large enough to take a while to read.
const std::string& StoredCatalogue() {
    static const std::string text =
        JoinLinesCrLf(test::ReadFile(test::SharedTestData() / "iptvorg-full.xml"));
    return text;
}

void RunTool(const std::filesystem::path& program, const std::vector<std::string>& args) {
    const test::ProgramResult result = test::RunProgram(program, args);
    EXPECT_EQ(result.exitCode, 0) << program << ": " << result.err;
}

// Cuts file to size with truncate(1), which opens it without waiting: while pid holds a
// lease on it, that fails at once (and starts the lease's break); once the lease is let go,
// it is done.
void TruncateWithoutWaiting(const std::filesystem::path& file, std::uintmax_t size, pid_t pid) {
    const std::vector<std::string> args = {"-s", std::to_string(size), file.string()};
    const test::ProgramResult first = test::RunProgram("/usr/bin/truncate", args);
    if (first.exitCode != 0) {
        EXPECT_NE(first.err.find("Resource temporarily unavailable"), std::string::npos)
            << first.err;
        while (LeasesHeldBy(pid) != 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        RunTool("/usr/bin/truncate", args);
    }
}

// Cuts file to size with dd, which waits for the lease to be let go.
void TruncateWaiting(const std::filesystem::path& file, std::uintmax_t size) {
    RunTool("/usr/bin/dd", {"if=/dev/null", "of=" + file.string(), "bs=1",
                            "seek=" + std::to_string(size), "status=none"});
}

// Each text is read as LoadTextFile reads it; the mapping is used exactly for the files
// whose line breaks all are CR LF already.
TEST(MappedTextTest, GivesLoadTextFileTextAndMapsOnlyCrLfFiles) {
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    struct Case {
        std::string bytes;
        bool shared;
    };
    const Case cases[] = {
        {"a\r\nb\r\n", true},
        {"a\r\nb", true},  // the final CR LF is added in the mapping's spare bytes
        {"<Data/>", true},
        {std::string(page, 'x'), true},  // no spare byte in the file's last page
        {std::string(page - 1, 'x'), true},
        {std::string(page - 2, 'x') + "\r\n", true},
        {std::string(page - 1, 'x') + "\r", false},  // a CR at the end stands alone
        {std::string(page, 'x') + "\r\n\r\n", true},
        {"a\nb\r\n", false},
        {"a\r\rb", false},
        {"a\r\n\nb", false},
        {"\n", false},
        {"\r", false},
        {std::string(37, 'x') + "\r\n" + std::string(13, 'y') + "\n", false},  // past a block
        {std::string(47, 'x') + "\r" + std::string(15, 'y'), false},
        {std::string(15, 'x') + "\r\n" + std::string(15, 'y'), true},  // CR LF across blocks
        {std::string("\0\r\n\xFF", 4), true},
    };
    test::TempDir dir;
    const auto file = dir / "DataTV.xml";
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes.substr(0, 40)) + " of " +
                     std::to_string(c.bytes.size()));
        test::WriteFile(file, c.bytes);
        const MappedText text(file);
        EXPECT_EQ(text.text(), LoadTextFile(file));
        EXPECT_EQ(text.bytes(), c.bytes);
        EXPECT_EQ(text.shared(), c.shared);
        EXPECT_EQ(HasOnlyCrLfBreaks(c.bytes), c.shared);
    }
}

// Made private, the text stays where it was and as it was while the file is cut short and
// written over in place (reading a mapping past a shrunk file's end would stop the program),
// also while another thread reads it during the change.
TEST(MappedTextTest, PrivateTextOutlivesTheFileChangingInPlace) {
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    std::string large;
    while (large.size() < (std::size_t{6} << 20)) {
        large += "<Record><ID>" + std::to_string(large.size()) + "</ID></Record>\r\n";
    }
    test::TempDir dir;
    const auto file = dir / "DataTV.xml";
    for (const std::string& bytes : {large, std::string(page - 1, 'x'), std::string("a\r\nb")}) {
        SCOPED_TRACE(bytes.size());
        test::WriteFile(file, bytes);
        MappedText text(file);
        ASSERT_TRUE(text.shared());
        const std::string_view before = text.text();
        const std::string expected(before);
        std::atomic<bool> done{false};
        std::thread reader([&] {
            do {
                EXPECT_EQ(text.text(), expected);
            } while (!done);
        });
        EXPECT_TRUE(text.MakePrivate());
        done = true;
        reader.join();
        EXPECT_EQ(LeasesHeldBy(::getpid()), 0);  // nothing of the file is held any more
        std::filesystem::resize_file(file, 0);
        test::WriteFile(file, "<other/>");
        EXPECT_EQ(text.text().data(), before.data());
        EXPECT_EQ(text.text(), expected);
        EXPECT_EQ(text.bytes(), bytes);
        EXPECT_TRUE(text.MakePrivate());  // once is enough
        EXPECT_EQ(text.text(), expected);
    }
}

// A large file is looked at in two halves: line breaks where they meet count as anywhere.
TEST(MappedTextTest, LargeFilesLineBreaksWhereTheHalvesMeet) {
    const std::size_t size = std::size_t{16} << 20;
    const std::size_t middle = size / 2;
    struct Case {
        std::size_t at;
        std::string breaks;
        bool shared;
    };
    const Case cases[] = {
        {middle - 1, "\r\n", true},  // CR last in the first half, LF first in the second
        {middle - 2, "\r\n", true},    {middle, "\r\n", true},      {middle - 1, "\r", false},
        {middle, "\n", false},         {middle - 1, "\r\r", false}, {middle - 1, "\n\n", false},
        {middle - 1, "\r\n\n", false},  // the second half starts with a bare LF
        {size - 1, "\r", false},
    };
    test::TempDir dir;
    const auto file = dir / "DataTV.xml";
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.breaks) + " at " + std::to_string(c.at));
        std::string bytes(size, 'x');
        bytes.replace(c.at, c.breaks.size(), c.breaks);
        test::WriteFile(file, bytes);
        const MappedText text(file);
        EXPECT_EQ(text.shared(), c.shared);
        EXPECT_EQ(HasOnlyCrLfBreaks(bytes), c.shared);
        EXPECT_TRUE(text.text() == LoadTextFile(file));
    }
}

// Cut short or written over in place while it is read, by another process or by this one
// through another opening, a mapped text stays whole: the file is leased, and the cut waits
// until the mapping is made private. The lease goes with it.
TEST(MappedTextTest, StaysWholeWhileTheFileIsCutShortUnderIt) {
    const std::string& catalogue = StoredCatalogue();
    test::TempDir dir;
    const auto file = dir / "DataTV.xml";
    const auto other = dir / "other.xml";
    test::WriteFile(other, "<Data/>\r\n");
    struct Case {
        const char* name;
        std::function<void()> cut;
        std::uintmax_t sizeAfter;
    };
    const std::uintmax_t half = catalogue.size() / 2;
    const Case cases[] = {
        {"truncate(1) to nothing", [&] { TruncateWithoutWaiting(file, 0, ::getpid()); }, 0},
        {"dd to half", [&] { TruncateWaiting(file, half); }, half},
        {"cp over it",
         [&] {
             RunTool("/usr/bin/cp", {other.string(), file.string()});
         },
         9},
        {"the shell's > over it",
         [&] {
             RunTool("/bin/sh", {"-c", "printf '<x/>' > \"$0\"", file.string()});
         },
         4},
        {"this process", [&] { std::filesystem::resize_file(file, 100); }, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::WriteFile(file, catalogue);
        const MappedText text(file);
        ASSERT_TRUE(text.mapped());
        EXPECT_EQ(LeasesHeldBy(::getpid()), 1);
        std::atomic<bool> done{false};
        std::thread reader([&] {
            do {
                ASSERT_TRUE(text.text() == catalogue);
            } while (!done);
        });
        c.cut();
        done = true;
        reader.join();
        EXPECT_EQ(std::filesystem::file_size(file), c.sizeAfter);
        // Read again after the cut, every page of it.
        EXPECT_TRUE(text.text() == catalogue);
        EXPECT_TRUE(text.bytes() == catalogue);
        EXPECT_EQ(LeasesHeldBy(::getpid()), 0);
    }
}

// A file that cannot be leased (here: one open for writing) is read into memory, where a
// cut cannot reach it.
TEST(MappedTextTest, AFileThatCannotBeLeasedIsRead) {
    const std::string& catalogue = StoredCatalogue();
    test::TempDir dir;
    const auto file = dir / "DataTV.xml";
    test::WriteFile(file, catalogue);
    const int writer = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    const MappedText text(file);
    EXPECT_FALSE(text.mapped());
    EXPECT_TRUE(text.shared());
    EXPECT_EQ(LeasesHeldBy(::getpid()), 0);
    EXPECT_EQ(::ftruncate(writer, 0), 0);
    ::close(writer);
    EXPECT_TRUE(text.text() == catalogue);
}

// A FIFO, a device or a folder in the catalogue's place is refused at once, never waited on.
TEST(MappedTextTest, AnythingButARegularFileIsRefusedAtOnce) {
    test::TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "fifo.xml").c_str(), 0600), 0);
    std::filesystem::create_directory_symlink("/dev/zero", dir / "device.xml");
    for (const auto& file : {dir / "fifo.xml", dir / "device.xml", dir.path()}) {
        SCOPED_TRACE(file);
        EXPECT_THROW(MappedText text(file), FileError);
        EXPECT_THROW(LoadTextFile(file), FileError);
    }
}

// pelnatro-cli lists the whole catalogue, as an undisturbed run does, when the file is cut
// short or copied over while the program holds it; cut before it reads, the file is refused
// with a message.
TEST(MappedTextTest, TheCliListsTheWholeCatalogueWhileTheFileIsCutShort) {
    test::TempDir dir;
    const auto file = dir / "DataTV.xml";
    const auto other = dir / "other.xml";
    test::WriteFile(other, "<Data/>\r\n");
    test::WriteFile(file, StoredCatalogue());
    const auto cli = test::ProgramDir() / "pelnatro-cli";
    const std::vector<std::string> args = {"--folder", dir.path().string(), "channels"};
    test::ChildOptions options;
    options.environment = test::EnvironmentWithout({"LC_", "LANG"});
    options.environment->push_back("LC_ALL=C");
    const test::ProgramResult whole = test::RunProgram(cli, args, options);
    ASSERT_EQ(whole.exitCode, 0) << whole.err;
    ASSERT_GT(whole.out.size(), 100000u);

    const std::uintmax_t half = StoredCatalogue().size() / 2;
    const std::function<void(pid_t)> cuts[] = {
        [&](pid_t) { TruncateWaiting(file, half); },
        [&](pid_t pid) { TruncateWithoutWaiting(file, half, pid); },
        [&](pid_t) {
            RunTool("/usr/bin/cp", {other.string(), file.string()});
        },
    };
    for (const auto& cut : cuts) {
        test::WriteFile(file, StoredCatalogue());
        test::ChildOptions running = options;
        running.outFile = dir / "out.txt";
        running.errFile = dir / "err.txt";
        const pid_t pid = test::StartChild(cli, args, running);
        // The cut comes once the program holds the catalogue (it leases it to map it).
        while (LeasesHeldBy(pid) == 0 && !Ended(pid)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_FALSE(Ended(pid)) << "the program ended before the cut";
        cut(pid);
        EXPECT_EQ(test::WaitForChild(pid), 0) << test::ReadFile(dir / "err.txt");
        EXPECT_TRUE(test::ReadFile(dir / "out.txt") == whole.out);
    }
    // Cut before the program starts: refused, with a message, not by a signal.
    test::WriteFile(file, StoredCatalogue().substr(0, StoredCatalogue().size() / 2));
    const test::ProgramResult cut = test::RunProgram(cli, args, options);
    EXPECT_NE(cut.exitCode, 0);
    EXPECT_LT(cut.exitCode, 128);
    EXPECT_NE(cut.err.find("DataTV.xml"), std::string::npos) << cut.err;
}

TEST(MappedTextTest, EmptyAndUnmappableFilesAreRead) {
    test::TempDir dir;
    test::WriteFile(dir / "empty.xml", "");
    EXPECT_EQ(MappedText(dir / "empty.xml").text(), "");
    // A file of the process table has no size to map; it is read to its end.
    const MappedText status("/proc/self/status");
    EXPECT_NE(status.text().find("Name:"), std::string_view::npos);
    EXPECT_EQ(status.text().substr(status.text().size() - 2), "\r\n");
}

TEST(MappedTextTest, MissingFileOrFolderRaisesFileErrorNamingIt) {
    test::TempDir dir;
    for (const auto& file : {dir / "missing.xml", dir.path()}) {
        try {
            MappedText text(file);
            ADD_FAILURE() << "no error for " << file;
        } catch (const FileError& e) {
            EXPECT_EQ(e.file(), file);
        }
    }
}

TEST(MappedTextTest, RealCatalogueWrittenWithCrLfIsTheSameTextWithoutACopy) {
    const std::string bytes = test::ReadFile(test::SharedTestData() / "iptvorg-channels.xml");
    const std::string crlf = JoinLinesCrLf(bytes);
    ASSERT_GT(crlf.size(), bytes.size());
    test::TempDir dir;
    test::WriteFile(dir / "DataTV.xml", crlf);
    const MappedText text(dir / "DataTV.xml");
    EXPECT_TRUE(text.shared());
    EXPECT_TRUE(text.text() == LoadTextFile(dir / "DataTV.xml"));
}

}  // namespace
}  // namespace pelnatro
