#include "gui/window/LocalizerTranslator.h"

#include <exception>
#include <string>

namespace pelnatro {

LocalizerTranslator::LocalizerTranslator(texts::TextLookup lookup, QObject* parent)
    : QTranslator(parent), lookup_(std::move(lookup)) {}

QString LocalizerTranslator::translate(const char* /*context*/, const char* sourceText,
                                       const char* /*disambiguation*/, int /*n*/) const {
    if (sourceText == nullptr) {
        return {};
    }
    const std::string_view english(sourceText);
    try {
        const std::string shown = texts::LocalizedEnglish(english, lookup_);
        return shown == english ? QString() : QString::fromStdString(shown);
    } catch (const std::exception&) {
        // A localizer that cannot answer leaves the English text.
        return {};
    }
}

}  // namespace pelnatro
