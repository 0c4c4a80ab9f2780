/*
 * Helpers over the text table: they build the about box's version line, find a row by its target,
 * map a stored language name to its menu item, and hand each row's looked-up text to the caller in
 * table order.
 */
#include "core/settings/TextTable.h"

namespace pelnatro::texts {

std::string VersionLine(std::string_view word) {
    std::string line(word);
    line += ' ';
    line += kVersionSuffix;
    return line;
}

std::string ShownText(const TextRow& row, std::string looked) {
    // Only AboutVersion changes: "Version" becomes "Version", a blank, then kVersionSuffix.
    return row.target == TextTarget::AboutVersion ? VersionLine(looked) : looked;
}

std::string BuiltInText(const TextRow& row) {
    return ShownText(row, std::string(row.text.text));
}

const TextRow& RowOf(TextTarget target) {
    // The rows stand in the order of the targets.
    return kTextRows[static_cast<std::size_t>(target)];
}

std::string_view LanguageItemFor(std::string_view language) {
    if (language == kEnglish) {
        return kEnglish;
    }
    // Any other name, "Spanish" or "" say, selects German.
    return language == kFrench ? kFrench : kGerman;
}

void ApplyTextRows(const std::function<std::string(std::string_view key)>& lookup,
                   const std::function<void(const TextRow& row, const std::string& text)>& put) {
    for (const TextRow& row : kTextRows) {
        // lookup receives the row's key, and its answer passes through ShownText before put.
        put(row, ShownText(row, lookup(row.text.key)));
    }
}

}  // namespace pelnatro::texts
