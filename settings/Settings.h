#pragma once
// settings.xml: the installation's skin, language, GUID and recorder folder.

#include <filesystem>
#include <string>
#include <string_view>

#include "catalogue/XmlDom.h"

namespace pelnatro {

// A fresh random GUID in registry text form: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}",
// upper-case, 38 characters.
std::string NewGuidString();

// The recorder folder of a new settings file: the user's videos folder + "/Pelnatro".
std::string DefaultRecorderFolder();

class CSettings {
public:
    // Loads folder/settings.xml, or creates it with defaults, then repairs it. Throws
    // XmlError (file, parser error, line and column; the file is left as it was) or
    // FileError.
    explicit CSettings(const std::filesystem::path& folder);

    // Text of the root's child named key; a missing child is appended (in memory only)
    // and "" returned.
    std::string ReadValue(std::string_view key);
    // Sets the key's text (appending the element when missing) and saves.
    void WriteValue(std::string_view key, std::string_view value);
    // Writes the whole document atomically.
    void Save();

    const std::filesystem::path& FilePath() const { return file_; }

private:
    void CreateDefaults();
    void EnsureDefaults();

    std::filesystem::path file_;
    XmlDocument document_;
};

}  // namespace pelnatro
