#pragma once
// A large text file read as lines joined by CR LF (as LoadTextFile gives it) without copying
// it, when the file already stands in that form: the program's own catalogue files do.

#include <filesystem>
#include <string>
#include <string_view>

#include "core/catalogue/FileIdentity.h"
#include "core/catalogue/MappedFile.h"

namespace pelnatro {

// True when every CR in text is followed by LF and every LF follows a CR.
bool HasOnlyCrLfBreaks(std::string_view text);

// The text of a file as LoadTextFile returns it. A regular file whose line breaks are all
// CR LF is not copied: the text is its bytes as MappedFile holds them (mapped, and kept
// whole if the file changes meanwhile), with the final CR LF that a file without one is
// given written after them; any other file is joined into memory. A text kept for long is
// made private (MakePrivate), which lets go of the file.
class MappedText {
public:
    // Opens and reads file. Throws FileError when it cannot be opened or read, or is not a
    // regular file.
    explicit MappedText(const std::filesystem::path& file);
    ~MappedText();
    MappedText(const MappedText&) = delete;
    MappedText& operator=(const MappedText&) = delete;

    // The lines joined by CR LF; valid while this object lives.
    std::string_view text() const { return joined_ ? std::string_view(joinedText_) : fileText_; }
    // The file's bytes as stored; valid while this object lives.
    std::string_view bytes() const { return file_.bytes(); }
    // Whether text() is the file's bytes (no joined copy was made).
    bool shared() const { return !joined_; }
    // Whether text() reads the file's mapping (neither a copy read into memory nor joined).
    bool mapped() const { return !joined_ && file_.mapped(); }
    // The text joined in memory, moved out (text() is empty after); "" when shared().
    std::string TakeJoinedText();
    // The identity of the file read, as it was when read.
    const FileIdentity& identity() const { return file_.identity(); }

    // Puts a copy of the mapped text in the mapping's place, at the same addresses, so that
    // nothing of the file is held any more; text() and bytes() keep their views. Other
    // threads may read the text meanwhile. False (the mapping stays) when the memory cannot
    // be had.
    bool MakePrivate();

private:
    MappedFile file_;
    std::string_view fileText_;
    bool joined_ = false;
    std::string joinedText_;
};

}  // namespace pelnatro
