/*
 * Judges whether a folder can take new files by actually creating one there. CheckFolderTakesFiles
 * makes the path absolute, climbs to the nearest ancestor that exists, stats it, then creates and
 * removes a uniquely named probe. The errno from each step becomes a FolderProblem together with
 * the system's message, which Failure pairs and ProblemOfCreateError classifies.
 */
#include "core/settings/FolderCheck.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace pelnatro {

namespace {

FolderCheck Failure(FolderProblem problem, int error) {
    return {problem, std::generic_category().message(error)};
}

// Only errors from creating the probe come here; any other code, EINVAL say, becomes NoFiles.
FolderProblem ProblemOfCreateError(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
            return FolderProblem::NoPermission;
        case EROFS:
            return FolderProblem::ReadOnly;
        case ENOSPC:
        case EDQUOT:
            return FolderProblem::Full;
        default:
            return FolderProblem::NoFiles;
    }
}

}  // namespace

FolderCheck CheckFolderTakesFiles(const std::filesystem::path& folder) {
    if (folder.empty()) {
        return Failure(FolderProblem::Missing, ENOENT);
    }
    std::error_code ignored;
    // If absolute fails it yields an empty path: stat then fails with ENOENT, the loop stops, and
    // the result is Missing.
    std::filesystem::path existing = std::filesystem::absolute(folder, ignored);
    struct stat info {};
    // Up to the nearest folder that is there.
    while (::stat(existing.c_str(), &info) != 0 && errno == ENOENT &&
           existing.has_relative_path()) {
        // "/media/disk/new/sub", with only "/media/disk" present, climbs to "/media/disk". Only
        // ENOENT climbs, and the climb ends at the root, which has no relative path.
        existing = existing.parent_path();
    }
    // A second stat fetches errno for the final path: a file in the middle of the path gives
    // ENOTDIR, and a missing root stays Missing.
    if (::stat(existing.c_str(), &info) != 0) {
        const int error = errno;
        return Failure(error == ENOENT    ? FolderProblem::Missing
                       : error == ENOTDIR ? FolderProblem::NotAFolder
                       : error == EACCES  ? FolderProblem::NoPermission
                                          : FolderProblem::NoFiles,
                       error);
    }
    if (!S_ISDIR(info.st_mode)) {
        return Failure(FolderProblem::NotAFolder, ENOTDIR);
    }
    std::string name = (existing / ".pelnatro-folder-check-XXXXXX").string();
    // O_CLOEXEC keeps the probe's descriptor out of any child process started meanwhile.
    const int file = ::mkostemp(name.data(), O_CLOEXEC);
    if (file < 0) {
        const int error = errno;
        return Failure(ProblemOfCreateError(error), error);
    }
    ::close(file);
    ::unlink(name.c_str());
    // A default FolderCheck is None with an empty cause.
    return {};
}

}  // namespace pelnatro
