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

// A file being replaced piece by piece: the bytes go to a temporary file beside it, and
// Commit() puts that in the file's place at once. Destroyed without Commit(), it removes
// the temporary file and leaves the file as it was. Throws FileError.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(const std::filesystem::path& file);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Appends bytes (buffered).
    void Write(std::string_view bytes);
    // Writes out, syncs, and renames the temporary file over the file.
    void Commit();

private:
    void Flush();

    std::filesystem::path file_;
    std::filesystem::path temp_;
    int fd_ = -1;
    std::string buffer_;
};

}  // namespace pelnatro
