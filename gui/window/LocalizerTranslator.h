#pragma once
// LocalizerTranslator: the toolkit's translator over the window's localizer. A text written
// in the code as an English sentence (tr(), QCoreApplication::translate) shows in the
// window's current language when the localizer has a key for it (kWindowTexts), so the
// dialogs, the recorder's messages and the player's bar follow the language without a
// second set of translation files.

#include <QTranslator>

#include "core/settings/WindowTexts.h"

namespace pelnatro {

class LocalizerTranslator : public QTranslator {
    Q_OBJECT
public:
    // lookup is asked at each translation, so it follows later language changes.
    explicit LocalizerTranslator(texts::TextLookup lookup, QObject* parent = nullptr);

    // The shown text of sourceText, or a null string when no key has it (the source shows).
    QString translate(const char* context, const char* sourceText,
                      const char* disambiguation = nullptr, int n = -1) const override;
    bool isEmpty() const override { return false; }

private:
    texts::TextLookup lookup_;
};

}  // namespace pelnatro
