// Whether a folder takes new files: real folders, files and file systems.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "core/settings/FolderCheck.h"
#include "support/TestSupport.h"

namespace pelnatro {
namespace {

namespace fs = std::filesystem;

TEST(FolderCheck, TellsWhyAFolderCannotTakeFiles) {
    test::TempDir dir;
    const fs::path file = dir.path() / "file.txt";
    test::WriteFile(file, "x");
    fs::create_directories(dir.path() / "deep" / "er");
    struct Case {
        fs::path folder;
        FolderProblem problem;
    };
    const Case cases[] = {
        {dir.path(), FolderProblem::None},
        {dir.path() / "deep" / "er", FolderProblem::None},
        // A folder to be made is judged by the folder it is to be made in.
        {dir.path() / "missing" / "too", FolderProblem::None},
        {"/proc/missing", FolderProblem::NoFiles},
        {"", FolderProblem::Missing},
        {file, FolderProblem::NotAFolder},
        {file / "below", FolderProblem::NotAFolder},
        // A kernel file system that takes no new files, whoever asks (root included).
        {"/proc", FolderProblem::NoFiles},
    };
    for (const Case& c : cases) {
        const FolderCheck check = CheckFolderTakesFiles(c.folder);
        EXPECT_EQ(check.problem, c.problem) << c.folder << ": " << check.cause;
        EXPECT_EQ(check.cause.empty(), c.problem == FolderProblem::None) << c.folder;
    }
    // The check leaves nothing behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

TEST(FolderCheck, AFolderWithoutWriteBitsRefusesEveryoneButRoot) {
    test::TempDir dir;
    const fs::path locked = dir.path() / "locked";
    fs::create_directory(locked);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    const FolderCheck check = CheckFolderTakesFiles(locked);
    // Root may write anyway: what counts is that the answer is what creating a file does.
    EXPECT_EQ(check.problem, ::geteuid() == 0 ? FolderProblem::None : FolderProblem::NoPermission)
        << check.cause;
    fs::permissions(locked, fs::perms::owner_all);
}

}  // namespace
}  // namespace pelnatro
