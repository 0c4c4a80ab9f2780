#pragma once
// UiLook: the language and the skin the windows show, in one place. The main window tells
// it when either changes; the dialogs handed it follow both themselves on Changed().

#include <QObject>
#include <QString>
#include <string>
#include <string_view>

#include "core/settings/WindowTexts.h"
#include "gui/skins/Skin.h"

namespace pelnatro {

class CAppLocalizer;

class UiLook : public QObject {
    Q_OBJECT

public:
    // The look over localizer (which must outlive it): no language put yet, the skin the
    // one applied now (see ApplySkin).
    explicit UiLook(CAppLocalizer& localizer, QObject* parent = nullptr);

    // Whether a language has been put on the windows; until then they keep their built-in
    // texts.
    bool HasLanguage() const { return languageCount_ > 0; }
    // How many times a language has been put on the windows (0: never).
    int LanguageCount() const { return languageCount_; }
    // The localizer's text for key; "" while it has no file loaded.
    std::string Text(std::string_view key) const;
    // The shown form of text in the current language (the built-in text when it has none).
    QString Text(const texts::UiText& text) const;
    // The localizer's text for text's key while it has a file loaded, else the built-in text.
    QString LoadedText(const texts::UiText& text) const;
    // The localizer as a lookup: "" for every key while it has no file loaded.
    texts::TextLookup Lookup() const;

    // The skin the windows show: the one applied when the look was made until one is put.
    Skin CurrentSkin() const { return skin_; }
    // Whether the skin was chosen from the menu in this run (not only set at start-up).
    bool SkinSwitched() const { return switched_; }
    // How many times a skin has been put on the windows (0: the built-in look).
    int SkinCount() const { return skinCount_; }

    // The window has put the localizer's current language on itself: announces it.
    void LanguageApplied();
    // Start-up puts skin on the windows: announces it.
    void StartSkin(Skin skin);
    // The user chose skin from the menu: announces it.
    void SwitchSkin(Skin skin);

signals:
    // The language or the skin changed; the counts say which.
    void Changed();

private:
    CAppLocalizer& localizer_;
    int languageCount_ = 0;
    Skin skin_;
    bool switched_ = false;
    int skinCount_ = 0;
};

}  // namespace pelnatro
