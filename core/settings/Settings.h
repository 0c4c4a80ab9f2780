#pragma once
// settings.xml: the installation's skin, language, GUID and recorder folder.

#include <filesystem>
#include <string>
#include <string_view>

#include "core/catalogue/XmlDom.h"

namespace pelnatro {

// A fresh random GUID in registry text form: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}",
// upper-case, 38 characters.
std::string NewGuidString();

// The recorder folder of a new settings file: the user's videos folder + "/Pelnatro".
std::string DefaultRecorderFolder();

// How a settings store treats its file.
enum class SettingsAccess {
    ReadWrite,  // the program's own: created with defaults, repaired, saved on every write
    ReadOnly,   // a look at the file as it stands: never created, repaired or saved
};

class CSettings {
public:
    // Loads folder/settings.xml. ReadWrite creates it with defaults when missing and repairs
    // it; ReadOnly reads a missing file as one without keys. Throws XmlError (file, parser
    // error, line and column; the file is left as it was) or FileError.
    explicit CSettings(const std::filesystem::path& folder,
                       SettingsAccess access = SettingsAccess::ReadWrite);

    // Text of the root's child named key; a missing child is appended (in memory only)
    // and "" returned.
    std::string ReadValue(std::string_view key);
    // Sets the key's text (appending the element when missing) and saves. Throws
    // std::logic_error on a read-only store.
    void WriteValue(std::string_view key, std::string_view value);
    // Writes the whole document atomically. Throws std::logic_error on a read-only store.
    void Save();

    const std::filesystem::path& FilePath() const { return file_; }

private:
    void CreateDefaults();
    void EnsureDefaults();
    void RequireWritable() const;

    std::filesystem::path file_;
    SettingsAccess access_;
    XmlDocument document_;
};

}  // namespace pelnatro
