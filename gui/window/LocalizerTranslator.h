#pragma once
// LocalizerTranslator: the toolkit's translator over the localizer file. A text written in
// the code as an English sentence (tr(), QCoreApplication::translate) shows in the window's
// current language when the localizer has a key for it (kWindowTexts), so the dialogs, the
// recorder's messages and the player's bar follow the language without a second set of
// translation files.

#include <QTranslator>
#include <memory>
#include <mutex>
#include <string_view>

namespace pelnatro {

class CAppLocalizer;

class LocalizerTranslator : public QTranslator {
    Q_OBJECT
public:
    // A translator over its own reading of the file like reads, so that it never depends on
    // a localizer that may go first; it translates nothing until SelectLanguage.
    explicit LocalizerTranslator(const CAppLocalizer& like, QObject* parent = nullptr);
    ~LocalizerTranslator() override;

    // Follows the window's language (a name as CAppLocalizer::SelectLanguage takes it).
    // Throws what SelectLanguage throws.
    void SelectLanguage(std::string_view name);

    // The shown text of sourceText, or a null string when no key has it (the source shows).
    QString translate(const char* context, const char* sourceText,
                      const char* disambiguation = nullptr, int n = -1) const override;
    bool isEmpty() const override { return false; }

private:
    std::unique_ptr<CAppLocalizer> localizer_;
    bool selected_ = false;
    mutable std::mutex mutex_;  // the localizer's lookups add missing keys to its document
};

}  // namespace pelnatro
