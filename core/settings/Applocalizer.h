#pragma once
// UI texts by language and key from Localizer_eng.xml or Localizer_rus.xml.

#include <filesystem>
#include <string>
#include <string_view>

#include "core/catalogue/XmlDom.h"

namespace pelnatro {

class CAppLocalizer {
public:
    // Loads folder/Localizer_rus.xml when userLanguage is "ru", else
    // folder/Localizer_eng.xml, and selects "English". A failure leaves Loaded() false.
    CAppLocalizer(const std::filesystem::path& folder, std::string_view userLanguage);

    // True when the file loaded and "English" was selected.
    bool Loaded() const { return loaded_; }
    // The file chosen for loading.
    const std::filesystem::path& FilePath() const { return file_; }
    // The name given to the last SelectLanguage.
    const std::string& Language() const { return language_; }

    // Makes the root's first child named name current (appended in memory when missing).
    // Throws XmlError when no file is loaded.
    void SelectLanguage(std::string_view name);
    // Text of the current language's first child named key, "" when missing (appended in
    // memory). Throws XmlError when no file is loaded or the key holds elements.
    std::string GetText(std::string_view key);

private:
    std::filesystem::path file_;
    std::string language_;
    XmlDocument document_;
    XmlNode current_;
    bool loaded_ = false;
};

}  // namespace pelnatro
