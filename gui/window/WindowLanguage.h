#pragma once
// The main window's texts beyond the text table, put on it at each language change: the
// filter boxes' first items, the language menu and the caption's mode word; and the
// translator that makes the English sentences of the code follow the same language (the
// dialogs follow UiLook themselves).

#include <QString>
#include <string>

#include "core/settings/WindowTexts.h"

class QWidget;

namespace pelnatro {

class CAppLocalizer;
struct MainFormUi;

// The window's localizer as a lookup: "" for every key while it has no file loaded.
texts::TextLookup WindowLookup(CAppLocalizer& localizer);

// The shown form of text in the localizer's language (the built-in text when it has none).
QString WindowText(CAppLocalizer& localizer, const texts::UiText& text);

// Puts the texts on the window's controls (ui), and installs a translator following localizer on
// the application the first time (a child of window, it goes with the window). The default locale
// (dates) and Qt's own translation (its dialogs) follow the language too. What the localizer throws
// passes out.
void ApplyWindowTexts(QWidget& window, const MainFormUi& ui, CAppLocalizer& localizer);

// Puts on the window's controls (ui) the names and descriptions a screen reader says where
// a picture or a place tells more than a control's text, in lookup's language (the built-in
// texts for an empty lookup); the side buttons' names follow their hints where those are set.
void ApplyAccessibleTexts(const MainFormUi& ui, const texts::TextLookup& lookup);

// Sets window's caption from the caption playback makes (English), its mode word in the
// localizer's language; a later ApplyWindowTexts puts it again.
void SetWindowCaption(QWidget& window, CAppLocalizer& localizer, const std::string& caption);

}  // namespace pelnatro
