/*
 * Holds the language and skin state the windows read, and emits Changed each time the main window
 * reports a new language or skin. Listeners compare counts rather than flags to see which one
 * changed. Text lookups go through the localizer and give "" or the built-in text while it has no
 * file loaded.
 */
#include "gui/skins/UiLook.h"

#include "core/settings/Applocalizer.h"
#include "gui/QtText.h"

namespace pelnatro {

// The skin is read from the application property when the look is made, so a look made before
// SkinStage1 starts out as Blue.
UiLook::UiLook(CAppLocalizer& localizer, QObject* parent)
    : QObject(parent), localizer_(localizer), skin_(pelnatro::CurrentSkin()) {}

std::string UiLook::Text(std::string_view key) const {
    return localizer_.Loaded() ? localizer_.GetText(key) : std::string();
}

QString UiLook::Text(const texts::UiText& text) const {
    return Q(texts::Localized(text, Lookup()));
}

QString UiLook::LoadedText(const texts::UiText& text) const {
    return localizer_.Loaded() ? Q(localizer_.GetText(text.key)) : Q(text.text);
}

texts::TextLookup UiLook::Lookup() const {
    // The lambda captures this, so the lookup must not outlive the UiLook.
    return [this](std::string_view key) { return Text(key); };
}

void UiLook::LanguageApplied() {
    ++languageCount_;
    emit Changed();
}

void UiLook::StartSkin(Skin skin) {
    skin_ = skin;
    ++skinCount_;
    emit Changed();
}

void UiLook::SwitchSkin(Skin skin) {
    skin_ = skin;
    switched_ = true;
    ++skinCount_;
    emit Changed();
}

}  // namespace pelnatro
