#pragma once
// Whether a folder can take new files: asked when the user chooses the recordings folder,
// so that a folder that cannot hold them is refused then, not at the first recording.

#include <filesystem>
#include <string>

namespace pelnatro {

// Why a folder cannot take new files.
enum class FolderProblem {
    None,          // a file was created in it (and removed again)
    Missing,       // no such folder
    NotAFolder,    // the path names something else
    NoPermission,  // the user may not create files in it
    ReadOnly,      // it lies on a read-only file system
    Full,          // no room (or quota) left
    NoFiles,       // the file system refuses new files for another reason (/proc, say)
};

// What CheckFolderTakesFiles found: the problem and the system's words for it ("" for None).
struct FolderCheck {
    FolderProblem problem = FolderProblem::None;
    std::string cause;
};

// Tries to create, then removes, a file of its own in folder: the only test that holds for
// every user (root included, whom permission bits do not stop) and every file system. A
// folder that does not exist yet is judged by the nearest folder above it that does, since
// the recorder makes the missing ones; an empty path is Missing. Never throws.
FolderCheck CheckFolderTakesFiles(const std::filesystem::path& folder);

}  // namespace pelnatro
