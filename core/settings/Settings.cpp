/*
 * Keeps settings.xml as an in-memory XmlDocument that every write saves to disk. The constructor
 * loads an existing file; otherwise it builds an empty or default document, depending on access. A
 * ReadWrite store then repairs a missing GUID, language or recorder folder through ReadValue and
 * WriteValue. RequireWritable guards both paths that save, so a ReadOnly store can read but throws
 * on any write.
 */
#include "core/settings/Settings.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <system_error>

#include "core/settings/SettingsKeys.h"
#include "core/settings/UserFolders.h"

namespace pelnatro {

std::string NewGuidString() {
    std::random_device source;
    std::array<std::uint8_t, 16> bytes{};
    // Each 32-bit draw fills four bytes, lowest byte first, so four draws fill the 16 bytes.
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        std::uint32_t word = source();
        for (std::size_t k = 0; k < 4; ++k) {
            bytes[i + k] = static_cast<std::uint8_t>(word >> (8 * k));
        }
    }
    // A random (version 4) GUID of the usual variant.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);

    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text = "{";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Dashes before bytes 4, 6, 8 and 10 give groups of 8, 4, 4, 4 and 12 hex digits.
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            text += '-';
        }
        // The high nibble comes first: byte 0xA7 becomes "A7".
        text += kHex[bytes[i] >> 4];
        text += kHex[bytes[i] & 0x0F];
    }
    text += '}';
    return text;
}

std::string DefaultRecorderFolder() {
    return (UserVideosFolder() / "Pelnatro").string();
}

CSettings::CSettings(const std::filesystem::path& folder, SettingsAccess access)
    : file_(folder / "settings.xml"), access_(access) {
    std::error_code ec;
    // A status error other than not_found, such as no permission, still goes to the loader rather
    // than being replaced by defaults.
    if (std::filesystem::status(file_, ec).type() != std::filesystem::file_type::not_found) {
        // A file that cannot be read or parsed is reported and left untouched.
        document_ = XmlDocument::LoadFileAsUtf8(file_);
    } else if (access_ == SettingsAccess::ReadOnly) {
        // An empty root makes every ReadValue find nothing and return "".
        document_.CreateDocumentElement("Settings");
    } else {
        // CreateDefaults saves once. The EnsureDefaults call that follows then finds all three
        // values present and writes nothing more.
        CreateDefaults();
    }
    if (access_ == SettingsAccess::ReadWrite) {
        EnsureDefaults();
    }
}

void CSettings::CreateDefaults() {
    XmlNode root = document_.CreateDocumentElement("Settings");
    root.AppendChild("skin").SetText("0");
    root.AppendChild("Language").SetText("English");
    root.AppendChild("GUID").SetText(NewGuidString());
    root.AppendChild("Recorder").SetText(DefaultRecorderFolder());
    Save();
}

void CSettings::EnsureDefaults() {
    // A full GUID is 38 characters; an empty or cut value under 32 is replaced and saved.
    if (ReadValue(kGuidKey).size() < 32) {
        WriteValue(kGuidKey, NewGuidString());
    }
    if (ReadValue(kLanguageKey).empty()) {
        WriteValue(kLanguageKey, "English");
    }
    if (ReadValue(kRecorderKey).empty()) {
        // An emptied recorder value is repaired to the home folder, not to DefaultRecorderFolder.
        WriteValue(kRecorderKey, HomeFolder().string());
    }
}

std::string CSettings::ReadValue(std::string_view key) {
    // Child appends a missing element, so a read can change the document in memory but never the
    // file.
    return document_.DocumentElement().Child(key).Text();
}

void CSettings::WriteValue(std::string_view key, std::string_view value) {
    RequireWritable();
    // Each write saves the whole document, so n writes mean n file writes.
    document_.DocumentElement().Child(key).SetText(value);
    Save();
}

void CSettings::Save() {
    RequireWritable();
    document_.SaveFile(file_);
}

void CSettings::RequireWritable() const {
    if (access_ == SettingsAccess::ReadOnly) {
        // The message names the file that was opened read-only.
        throw std::logic_error("\"" + file_.string() + "\" is open for reading only");
    }
}

}  // namespace pelnatro
