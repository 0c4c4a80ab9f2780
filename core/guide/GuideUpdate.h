#pragma once
// The guide kept in the program's folder beside the catalogue: brought up to date from its
// link and read back, each step recorded in the update log.

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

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

// One place guides come from, and where its guide is kept.
struct GuideSource {
    std::string link;
    std::filesystem::path file;        // the guide as last received (plain or gzip)
    std::filesystem::path validators;  // what the server said of it (ETag, Last-Modified)
};

// The guide sources of the program in folder: the catalogue service's guide beside its
// endpoint (kept as KeptGuideFile) and the further links (a playlist's url-tvg, a link the
// user set), each kept as "guide-" + a hash of its link + ".xmltv". Links that are not http
// or https, and repeats, are left out. Throws FileError when mod64.dll cannot be read.
std::vector<GuideSource> GuideSourcesIn(const std::filesystem::path& folder,
                                        const std::vector<std::string>& furtherLinks);

// The links of a GuideLinks value: one a line (blanks around them and empty lines ignored).
std::vector<std::string> GuideLinksOfSetting(std::string_view value);

// The further guide links folder/settings.xml names (read only; a settings file that cannot
// be read names none).
std::vector<std::string> SettingsGuideLinks(const std::filesystem::path& folder);

// The guide links of folder's playlist sources (sources.xml): the one the user set for each
// and the playlist's own (read only; a sources file that cannot be read names none).
std::vector<std::string> SourcesGuideLinks(const std::filesystem::path& folder);

// The guide sources of the program in folder: the service's (unless its catalogue comes from
// the playlists alone), SettingsGuideLinks and SourcesGuideLinks. Throws as GuideSourcesIn.
std::vector<GuideSource> ProgramGuideSources(const std::filesystem::path& folder);

// The guide links of a playlist's "#EXTM3U" line: its url-tvg and x-tvg-url attributes, each
// a link or several separated by commas; only http and https links, each once.
std::vector<std::string> PlaylistGuideLinks(std::string_view extm3uLine);

// Brings every source's kept guide up to date, as UpdateKeptGuide does, each download within
// totalTimeout (0: no limit but the stall timeout). Never throws; the failures, one a line
// ("" when there were none).
std::string UpdateKeptGuides(const std::vector<GuideSource>& sources, CXMLLog& log,
                             std::chrono::seconds totalTimeout = std::chrono::seconds(0));

// Reads the kept guides of sources as one guide: a channel id found in several is one
// channel with the programmes of all (a programme at the same start counted once). Missing
// files are passed over; what was held and skipped is recorded in log when given. Never
// throws: the problems of the guides that could not be read whole are joined in
// GuideRead::problem, and what was read of them is kept.
GuideRead ReadKeptGuides(const std::vector<GuideSource>& sources, GuideSeconds now, CXMLLog* log);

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
