#pragma once
// The guide kept in the program's folder beside the catalogue: brought up to date from its
// link and read back, each step recorded in the update log.

#include <filesystem>
#include <string>
#include <string_view>

#include "core/catalogue/Xmllogging.h"
#include "core/guide/XmltvReader.h"

namespace pelnatro {

// The guide as last received (plain or gzip) in folder.
std::filesystem::path KeptGuideFile(const std::filesystem::path& folder);
// What the server said of it (ETag, Last-Modified).
std::filesystem::path KeptGuideValidatorsFile(const std::filesystem::path& folder);

// The link of the guide the catalogue service of the program in folder publishes: beside
// its endpoint (mod64.dll's address, else the built-in one). Throws FileError when
// mod64.dll cannot be read.
std::string ServiceGuideLink(const std::filesystem::path& folder);

// Brings the kept guide up to date from link (a conditional request). Never throws: a
// failure leaves the kept guide as it was, is recorded in log and returned ("" when it
// went through, the guide changed or not).
std::string UpdateKeptGuide(const std::filesystem::path& folder, std::string_view link,
                            CXMLLog& log);

// Reads the kept guide (an empty one when there is none yet). What it held and skipped is
// recorded in log when one is given; never throws: a guide that cannot be read gives an
// empty guide, its problem recorded and returned in GuideRead::problem.
GuideRead ReadKeptGuide(const std::filesystem::path& folder, GuideSeconds now, CXMLLog* log);

}  // namespace pelnatro
