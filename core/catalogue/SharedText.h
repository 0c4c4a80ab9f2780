#pragma once
// A text that several holders read and none changes, alive while one of them holds it: a
// string taken whole, or a catalogue file's bytes (see MappedText: mapped where the mapping
// can be kept whole) so that a start reads its 45 MB without copying them.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "core/catalogue/FileIdentity.h"

namespace pelnatro {

class MappedText;

class SharedText {
public:
    SharedText() = default;
    // Takes text (implicitly: wherever a text is asked for, a string will do).
    SharedText(std::string text);

    // The text of file as LoadTextFile gives it, the file's own bytes when their line breaks
    // are all CR LF. Throws FileError.
    static SharedText Load(const std::filesystem::path& file);

    std::string_view view() const { return text_; }
    bool empty() const { return text_.empty(); }
    // The identity of the file whose bytes it is, as it was when read (exists false for a
    // text taken whole, also one loaded from a file whose line breaks had to be joined).
    FileIdentity identity() const;

    // Makes a mapped text private memory (MappedText::MakePrivate), for every holder at once;
    // nothing for a text taken whole. Other threads may read the text meanwhile.
    void MakePrivate() const;

private:
    std::shared_ptr<const void> owner_;
    std::shared_ptr<MappedText> mapped_;
    std::string_view text_;
};

}  // namespace pelnatro
