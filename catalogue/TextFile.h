#pragma once
// Whole-file reading and writing of the program's small text files.
// Texts are byte strings: nothing here decodes or converts characters.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pelnatro {

// A file that could not be read or written; what() names the file and the cause.
class FileError : public std::runtime_error {
public:
    FileError(const std::filesystem::path& file, const std::string& cause);
    const std::filesystem::path& file() const { return file_; }

private:
    std::filesystem::path file_;
};

// Splits text into lines at CR LF, CR or LF and writes every line followed by CR LF.
// An empty text gives an empty text.
std::string JoinLinesCrLf(std::string_view text);

// Reads the file as lines and returns them joined by JoinLinesCrLf. Throws FileError.
std::string LoadTextFile(const std::filesystem::path& file);

// Reads the file's bytes unchanged. Throws FileError.
std::string ReadFileBytes(const std::filesystem::path& file);

// Replaces the file with bytes through a temporary file beside it and a rename, so a
// crash leaves either the old file or the new one, never a mix. Throws FileError.
void WriteFileAtomic(const std::filesystem::path& file, std::string_view bytes);

}  // namespace pelnatro
