#pragma once
// A stored catalogue's outline kept beside its file's identity, so that a start on the very
// file the last one outlined reads its head instead of the whole text.

#include <filesystem>
#include <optional>
#include <string_view>

#include "core/catalogue/CatalogueOutline.h"
#include "core/catalogue/FileIdentity.h"

namespace pelnatro {

// Writes outline, made from text (the bytes of the file with identity), to cacheFile.
// Throws FileError.
void SaveOutline(const std::filesystem::path& cacheFile, const FileIdentity& identity,
                 std::string_view text, const CatalogueOutline& outline);

// The outline SaveOutline kept for the file with identity, its views pointing into text
// (that file's bytes); nullopt when cacheFile keeps none for it or is damaged.
std::optional<CatalogueOutline> LoadOutline(const std::filesystem::path& cacheFile,
                                            const FileIdentity& identity, std::string_view text);

}  // namespace pelnatro
