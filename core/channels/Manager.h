#pragma once
// The check that the stored catalogue reads as a document whose data root the window and
// the command line can reach.

#include <filesystem>
#include <string_view>

namespace pelnatro {

class CPelnatroManager {
public:
    // Throws XmlError naming folder/DataTV.xml when the file cannot be parsed or its body
    // lacks the three nested first children that lead to the data root; a missing file
    // passes. A text whose one-pass outline shows it well-formed with a data root is not read
    // as a document.
    static void CheckCatalogue(const std::filesystem::path& folder);
    // The same for a catalogue whose bytes, as stored in folder, the caller has read.
    static void CheckCatalogue(const std::filesystem::path& folder, std::string_view bytes);

private:
    // Reads file as a document and walks to the data root's ADD sections.
    static void CheckDocument(const std::filesystem::path& file);
};

}  // namespace pelnatro
