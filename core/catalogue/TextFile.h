#pragma once
// Whole-file reading and writing of the program's small text files.
// Texts are byte strings: nothing here decodes or converts characters.

#include <cstddef>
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

// Reads the file's bytes unchanged. A FIFO without a writer reads as empty (it is not waited
// on). Throws FileError.
std::string ReadFileBytes(const std::filesystem::path& file);

// Opens file read-only, without waiting for a writer when it is a FIFO; the descriptor is
// the caller's to close. Throws FileError.
int OpenForReading(const std::filesystem::path& file);

// Reads the file open on fd from where it stands to its end, into a string with room bytes
// to spare after them. Throws FileError naming file.
std::string ReadOpenFile(int fd, const std::filesystem::path& file, std::size_t room = 0);

// Replaces the file with bytes through a temporary file beside it and a rename, so a
// crash leaves either the old file or the new one, never a mix; the new file keeps the
// old one's permissions. Throws FileError.
void WriteFileAtomic(const std::filesystem::path& file, std::string_view bytes);

// Removes the temporary files that replacing file left beside it when the process writing
// them ended before it could (killed, or crashed): those that no live writer holds locked
// and that were last written a minute ago or more. Never throws.
void RemoveStaleTemporaries(const std::filesystem::path& file);

// A file being replaced piece by piece: the bytes go to a temporary file beside it
// ("NAME.tmp-PID-NUMBER", locked while it is written), and Commit() puts that in the file's
// place at once. Destroyed without Commit(), it removes the temporary file and leaves the
// file as it was. Throws FileError.
class AtomicFileWriter {
public:
    // Removes stale temporary files of file (RemoveStaleTemporaries), then starts its own.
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
