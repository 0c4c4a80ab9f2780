/*
 * Loads one localizer XML file, chosen by the user's language, and reads UI texts from the current
 * language's element under its root.
 */
#include "core/settings/Applocalizer.h"

#include <exception>

namespace pelnatro {

CAppLocalizer::CAppLocalizer(const std::filesystem::path& folder, std::string_view userLanguage)
    : file_(folder / (userLanguage == "ru" ? "Localizer_rus.xml" : "Localizer_eng.xml")) {
    try {
        document_ = XmlDocument::LoadFileAsUtf8(file_);
        // loaded_ is set before SelectLanguage, which throws unless it is set; a throw from it
        // also ends in the catch below.
        loaded_ = true;
        SelectLanguage("English");
    } catch (const std::exception&) {
        // Without a file the windows keep the texts they were built with.
        document_ = XmlDocument();
        current_ = XmlNode();
        loaded_ = false;
    }
}

void CAppLocalizer::SelectLanguage(std::string_view name) {
    if (!loaded_) {
        throw XmlError("\"" + file_.string() + "\": no localizer file is loaded");
    }
    language_ = std::string(name);
    current_ = document_.DocumentElement().Child(name);
}

std::string CAppLocalizer::GetText(std::string_view key) {
    if (!loaded_) {
        throw XmlError("\"" + file_.string() + "\": no localizer file is loaded");
    }
    return current_.Child(key).Text();
}

}  // namespace pelnatro
