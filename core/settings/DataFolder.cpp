/*
 * Decides where the program's data files live and prepares that place. DataFolderFor probes the
 * executable's folder by creating and removing a temporary file, and falls back to the user data
 * folder built from an EnvironmentLookup that callers may supply in place of the process
 * environment. ChooseDataFolder then creates that fallback folder and seeds it with the installed
 * defaults through CopyUnlessPresent. When the executable's own folder is chosen, nothing is
 * created or copied.
 */
#include "core/settings/DataFolder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "core/catalogue/TextFile.h"
#include "core/settings/UserFolders.h"

namespace pelnatro {

namespace {

std::string ErrnoText(int error) {
    return std::generic_category().message(error);
}

// Copies source to target unless target exists; a crash never leaves a part of the file
// under target's name, so a half-made copy is never mistaken for the user's own.
void CopyUnlessPresent(const std::filesystem::path& source, const std::filesystem::path& target) {
    // The temporary copy sits beside target so that the hard link below stays on one file system.
    // A leftover ".seeding" file from an earlier run is simply overwritten.
    const std::filesystem::path temp = target.string() + ".seeding";
    std::error_code ec;
    std::filesystem::copy_file(source, temp, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) {
        throw FileError(target,
                        "could not be copied from " + source.string() + ": " + ec.message());
    }
    // A hard link fails where a rename would replace: the user's file always wins.
    const int linked = ::link(temp.c_str(), target.c_str());
    // errno is saved before remove runs, because remove may change it.
    const int error = errno;
    // The temporary is removed whether or not the link succeeded. Any error from this removal is
    // ignored.
    std::filesystem::remove(temp, ec);
    // EEXIST means a file already holds target's name, which counts as success: the user's file
    // stays and the default is dropped.
    if (linked != 0 && error != EEXIST) {
        throw FileError(target, "could not be created: " + ErrnoText(error));
    }
}

}  // namespace

EnvironmentLookup ProcessEnvironment() {
    return [](std::string_view name) {
        // getenv gives null for an unset variable, which is mapped to "", so an unset variable and
        // one set to "" look the same to callers.
        const char* value = std::getenv(std::string(name).c_str());
        return value ? std::string(value) : std::string();
    };
}

bool IsWritableFolder(const std::filesystem::path& folder) {
    std::string probe = (folder / ".write-probe-XXXXXX").string();
    // mkstemp rewrites the XXXXXX in place, so it needs a mutable, NUL-terminated copy of the
    // path.
    std::vector<char> name(probe.begin(), probe.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    // Any failure counts as not writable, whether the folder is missing, permission is refused or
    // the file system is read-only.
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    ::unlink(name.data());
    return true;
}

std::filesystem::path UserDataFolder(const EnvironmentLookup& environment) {
    // The base directory specification ignores a relative XDG_DATA_HOME.
    const std::filesystem::path dataHome = environment("XDG_DATA_HOME");
    // An empty or relative value such as "data" falls through to HOME. XDG_DATA_HOME="/x" gives
    // "/x/Pelnatro"; with it unset and HOME="/home/a", the result is
    // "/home/a/.local/share/Pelnatro".
    if (dataHome.is_absolute()) {
        return dataHome / kDataFolderName;
    }
    std::filesystem::path home = environment("HOME");
    if (home.empty()) {
        home = HomeFolder();
    }
    return home / ".local" / "share" / kDataFolderName;
}

std::filesystem::path DataFolderFor(const std::filesystem::path& executableFolder,
                                    const EnvironmentLookup& environment) {
    if (IsWritableFolder(executableFolder)) {
        return executableFolder;
    }
    return UserDataFolder(environment);
}

std::filesystem::path ChooseDataFolder(const std::filesystem::path& executableFolder,
                                       const EnvironmentLookup& environment) {
    const std::filesystem::path folder = DataFolderFor(executableFolder, environment);
    // Equality with executableFolder marks the writable-executable case, so neither creation nor
    // seeding is done.
    if (folder == executableFolder) {
        return folder;
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // is_directory also rejects a path that exists but is not a folder. The error text is appended
    // only when ec holds one.
    if (ec || !std::filesystem::is_directory(folder, ec)) {
        throw FileError(folder, "the program's folder " + executableFolder.string() +
                                    " is not writable, and this data folder could not be "
                                    "created" +
                                    (ec ? ": " + ec.message() : std::string()));
    }
    for (std::string_view name : kSeededFiles) {
        const std::filesystem::path installed = executableFolder / name;
        const std::filesystem::path own = folder / name;
        // Both checks read false on error. A default missing beside the executable is skipped
        // without complaint, and an existing own file is never replaced.
        if (std::filesystem::exists(installed, ec) && !std::filesystem::exists(own, ec)) {
            CopyUnlessPresent(installed, own);
        }
    }
    return folder;
}

}  // namespace pelnatro
