/*
 * A QTranslator that answers through its own CAppLocalizer over the given one's folder, and only
 * once SelectLanguage has run and the file is loaded. One mutex serializes language changes and
 * lookups.
 */
#include "gui/window/LocalizerTranslator.h"

#include <exception>
#include <string>

#include "core/settings/Applocalizer.h"
#include "core/settings/WindowTexts.h"

namespace pelnatro {

LocalizerTranslator::LocalizerTranslator(const CAppLocalizer& like, QObject* parent)
    : QTranslator(parent),
      localizer_(std::make_unique<CAppLocalizer>(
          like.FilePath().parent_path(),
          like.FilePath().filename() == "Localizer_rus.xml" ? "ru" : "en")) {}

LocalizerTranslator::~LocalizerTranslator() = default;

void LocalizerTranslator::SelectLanguage(std::string_view name) {
    const std::lock_guard<std::mutex> lock(mutex_);
    localizer_->SelectLanguage(name);
    selected_ = true;
}

QString LocalizerTranslator::translate(const char* /*context*/, const char* sourceText,
                                       const char* /*disambiguation*/, int /*n*/) const {
    if (sourceText == nullptr) {
        return {};
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!selected_ || !localizer_->Loaded()) {
        return {};
    }
    const std::string_view english(sourceText);
    try {
        const std::string shown = texts::LocalizedEnglish(
            english, [this](std::string_view key) { return localizer_->GetText(key); });
        // A null string when the lookup returns the English unchanged lets Qt try other
        // translators or show the source text.
        return shown == english ? QString() : QString::fromStdString(shown);
    } catch (const std::exception&) {
        // A localizer that cannot answer leaves the English text.
        return {};
    }
}

}  // namespace pelnatro
