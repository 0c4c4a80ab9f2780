#pragma once
// The start lists kept for the next start: a start on the same catalogue file, sorting in
// the same order, takes them instead of listing and sorting the whole catalogue again.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/catalogue/CacheWriter.h"
#include "core/catalogue/FileIdentity.h"
#include "core/catalogue/SharedText.h"
#include "core/channels/StartLists.h"

namespace pelnatro {

// What start lists depend on: the catalogue file (its identity) and the collation.
std::string StartListsKey(const FileIdentity& catalogueFile, const LocaleCollator& collator);

// The record that keeps lists, which PrepareStartLists made from text, under key: its
// Save writes the cache file (and may come later, on another thread).
CacheWriter StartListsRecord(std::string_view key, std::string_view text, const StartLists& lists);

// The lists kept in cacheFile under key, their records to be taken from text (the text they
// were made from) when first read; nullopt when cacheFile keeps none under key or is damaged.
std::optional<StartLists> LoadStartLists(const std::filesystem::path& cacheFile,
                                         std::string_view key, const SharedText& text);

}  // namespace pelnatro
