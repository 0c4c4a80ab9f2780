#pragma once
// A large text file read as lines joined by CR LF (as LoadTextFile gives it) without copying
// it, when the file already stands in that form: the program's own catalogue files do.

#include <filesystem>
#include <string>
#include <string_view>

#include "core/catalogue/FileIdentity.h"

namespace pelnatro {

// True when every CR in text is followed by LF and every LF follows a CR.
bool HasOnlyCrLfBreaks(std::string_view text);

// The text of a file as LoadTextFile returns it. A regular file whose line breaks are all
// CR LF is mapped, and the text is the mapping itself (with the final CR LF that a file
// without one is given written into the mapping's private last page); any other file is
// joined into memory. Files are replaced by rename, never rewritten in place, so the
// mapping stays whole while it is read; a text kept for long is made private (MakePrivate).
class MappedText {
public:
    // Opens and reads file. Throws FileError when it cannot be opened or read.
    explicit MappedText(const std::filesystem::path& file);
    ~MappedText();
    MappedText(const MappedText&) = delete;
    MappedText& operator=(const MappedText&) = delete;

    // The lines joined by CR LF; valid while this object lives.
    std::string_view text() const { return joined_ ? std::string_view(joinedText_) : mapText_; }
    // The file's bytes as stored; valid while this object lives.
    std::string_view bytes() const { return bytes_; }
    // Whether text() is the mapping (no copy was made).
    bool shared() const { return !joined_; }
    // The text joined in memory, moved out (text() is empty after); "" when shared().
    std::string TakeJoinedText();
    // The identity of the file read, as it was when opened.
    const FileIdentity& identity() const { return identity_; }

    // Puts a copy of the mapped text in the mapping's place, at the same addresses, so that
    // the file may change or shrink without reaching the text; text() and bytes() keep their
    // views. Other threads may read the text meanwhile. False (the mapping stays) when the
    // memory cannot be had.
    bool MakePrivate();

private:
    bool Map(int fd);
    // Makes the mapping the text; false when it cannot take the final CR LF.
    bool ShareMapping();

    // The mapped area; unmapped when it goes, also when the constructor throws.
    struct Area {
        char* data = nullptr;
        std::size_t size = 0;
        Area() = default;
        Area(const Area&) = delete;
        Area& operator=(const Area&) = delete;
        ~Area();
    };
    Area map_;
    std::string_view mapText_;
    std::string_view bytes_;
    std::string read_;  // the bytes of a file that could not be mapped
    bool joined_ = false;
    std::string joinedText_;
    FileIdentity identity_;
    bool private_ = false;
};

}  // namespace pelnatro
