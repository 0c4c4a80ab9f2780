/*
 * Turns UiText entries into the text shown in the current language through a lookup function. When
 * the lookup is empty or gives "", each entry's built-in English text is used instead.
 * LocalizedEnglish and LocalizedCaption map English strings written in the code, and window
 * captions, onto kWindowTexts entries before calling Localized. StoredLanguageText builds its own
 * settings reader and localizer for a single lookup, independent of any running window.
 */
#include "core/settings/WindowTexts.h"

#include <exception>

#include "core/settings/Applocalizer.h"
#include "core/settings/Settings.h"

namespace pelnatro::texts {

std::string Localized(const UiText& text, const TextLookup& lookup) {
    // An empty std::function is never called, and a lookup giving "" counts as a missing key.
    std::string looked = lookup ? lookup(text.key) : std::string();
    return looked.empty() ? std::string(text.text) : looked;
}

std::string LocalizedEnglish(std::string_view english, const TextLookup& lookup) {
    // A linear search: when two entries share a built-in text, the earlier one's key is used.
    for (const UiText& text : kWindowTexts) {
        if (text.text == english) {
            return Localized(text, lookup);
        }
    }
    return std::string(english);
}

std::string LocalizedCaption(std::string_view caption, const TextLookup& lookup) {
    // The TV caption is the start of the two others: they are tried first.
    const std::string_view product = kCaptionTv;
    for (const auto& [mode, word] : {std::pair{kCaptionRadio, kRadioCaptionWord},
                                     std::pair{kCaptionFavourites, kFavouritesCaptionWord}}) {
        // After the product text and the localized mode word, the rest of the caption past the
        // mode prefix is appended unchanged.
        if (caption.substr(0, mode.size()) == mode) {
            std::string shown(product);
            shown += ' ';
            shown += Localized(word, lookup);
            shown += caption.substr(mode.size());
            return shown;
        }
    }
    return std::string(caption);
}

std::string StoredLanguageText(const std::filesystem::path& settingsFolder,
                               const std::filesystem::path& programFolder,
                               std::string_view userLanguage, const UiText& text) {
    try {
        const std::string language =
            CSettings(settingsFolder, SettingsAccess::ReadOnly).ReadValue("Language");
        CAppLocalizer localizer(programFolder, userLanguage);
        if (!localizer.Loaded()) {
            return std::string(text.text);
        }
        // An unset or empty Language value selects English.
        localizer.SelectLanguage(language.empty() ? std::string(kEnglish) : language);
        return Localized(text,
                         [&localizer](std::string_view key) { return localizer.GetText(key); });
    } catch (const std::exception&) {
        return std::string(text.text);
    }
}

}  // namespace pelnatro::texts
