#pragma once
// The main window's texts beyond the text table, put on it at each language change: the
// filter boxes' first items, the language menu, the caption's mode word, the about box's
// caption and the key help; and the translator that makes the English sentences of the
// code follow the same language.

#include <QString>
#include <string>

#include "core/settings/WindowTexts.h"

namespace pelnatro {

class TPelnatroMainForm;

// The window's localizer as a lookup: "" for every key while it has no file loaded.
texts::TextLookup WindowLookup(TPelnatroMainForm& form);

// The shown form of text in the window's language (the built-in text when it has none).
QString WindowText(TPelnatroMainForm& form, const texts::UiText& text);

// Puts the texts on the window and its dialogs, and installs the window's translator on the
// application the first time (it goes with the window). What the localizer throws passes
// out.
void ApplyWindowTexts(TPelnatroMainForm& form);

// Sets the window caption from the caption playback makes (English), its mode word in the
// window's language; a later language change puts it again.
void SetWindowCaption(TPelnatroMainForm& form, const std::string& caption);

}  // namespace pelnatro
