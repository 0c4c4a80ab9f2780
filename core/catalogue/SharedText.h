#pragma once
// A text that several holders read and none changes, alive while one of them holds it: a
// string taken whole, or a catalogue file mapped (see MappedText) so that a start reads its
// 45 MB without copying them.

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

    // The text of file as LoadTextFile gives it, mapped when the file allows it. Throws
    // FileError.
    static SharedText Load(const std::filesystem::path& file);

    std::string_view view() const { return text_; }
    bool empty() const { return text_.empty(); }
    // The identity of the file it was mapped from, as it was when opened (exists false for
    // a text held in memory, also one loaded from a file that could not be mapped as it is).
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
