/*
 * Decides where programme guides come from and keeps local copies of them. The catalogue service's
 * guide comes first and is kept as guide.xmltv in the folder. Links from the settings and from
 * each playlist source follow, each kept in files named by a hash of its link. UpdateKeptGuides
 * downloads each source in turn and collects failures without stopping, and ReadKeptGuides merges
 * every kept file that exists into one GuideBuilder.
 */
#include "core/guide/GuideUpdate.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "core/catalogue/StreamLink.h"
#include "core/catalogue/Xmlupdate.h"
#include "core/guide/GuideDownload.h"
#include "core/settings/Settings.h"
#include "core/settings/SettingsKeys.h"
#include "core/sources/SourceList.h"
#include "core/sources/SourcesUpdate.h"

namespace pelnatro {

std::filesystem::path KeptGuideFile(const std::filesystem::path& folder) {
    return folder / "guide.xmltv";
}

std::filesystem::path KeptGuideValidatorsFile(const std::filesystem::path& folder) {
    return folder / "guide.validators";
}

std::string ServiceGuideLink(const std::filesystem::path& folder) {
    return GuideLinkBesideEndpoint(ServiceEndpointIn(folder));
}

namespace {

// FNV-1a: a name for a link's files that stays the same from run to run.
std::string LinkHash(std::string_view link) {
    // These are the 64-bit FNV-1a offset basis and prime. The hash is printed as 16 hex digits,
    // and the buffer holds 17 to fit the terminator.
    std::uint64_t hash = 14695981039346656037ULL;
    for (unsigned char c : link) {
        hash = (hash ^ c) * 1099511628211ULL;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

std::string UpdateSource(const GuideSource& source, CXMLLog& log,
                         std::chrono::seconds totalTimeout = std::chrono::seconds(0)) {
    // Any exception from the download is logged and its message returned. An empty result means
    // success, and UpdateKeptGuides collects the non-empty ones.
    try {
        GuideDownload download(source.link, source.file, source.validators);
        download.SetTotalTimeout(totalTimeout);
        if (download.Run() == GuideFetchResult::NotModified) {
            log.AddRecord("Programme guide unchanged at " + source.link);
        } else {
            log.AddRecord("Programme guide received from " + source.link);
        }
        return {};
    } catch (const std::exception& e) {
        log.AddRecord(std::string("Programme guide not updated: ") + e.what());
        return e.what();
    }
}

// The value of attribute name="..." in line (names compared without regard to case), or
// nothing when absent.
std::optional<std::string_view> AttributeValue(std::string_view line, std::string_view name) {
    auto lower = [](char c) {
        return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    };
    // The bound leaves room for the name, '=' and '"' after at, so the indexes below stay inside
    // the line.
    for (std::size_t at = 0; at + name.size() + 2 <= line.size(); ++at) {
        // A match counts only at the line's start or after a space or tab, so "xurl-tvg=" is not
        // taken for "url-tvg".
        const bool starts = at == 0 || line[at - 1] == ' ' || line[at - 1] == '\t';
        if (!starts) {
            continue;
        }
        bool same = true;
        for (std::size_t i = 0; i < name.size() && same; ++i) {
            same = lower(line[at + i]) == lower(name[i]);
        }
        if (!same || line[at + name.size()] != '=' || line[at + name.size() + 1] != '"') {
            continue;
        }
        const std::size_t from = at + name.size() + 2;
        const std::size_t to = line.find('"', from);
        // The value runs to the next quote, or to the end of the line when the quote is never
        // closed.
        return line.substr(from, to == std::string_view::npos ? std::string_view::npos : to - from);
    }
    return std::nullopt;
}

}  // namespace

std::vector<GuideSource> GuideSourcesIn(const std::filesystem::path& folder,
                                        const std::vector<std::string>& furtherLinks) {
    std::vector<GuideSource> sources;
    // The service source is always first, and ProgramGuideSources relies on that when it removes
    // it by position.
    sources.push_back(
        {ServiceGuideLink(folder), KeptGuideFile(folder), KeptGuideValidatorsFile(folder)});
    for (const std::string& link : furtherLinks) {
        // A link already listed is skipped, including the service's own guide link, and so is
        // anything that is not a web link.
        const bool known = std::any_of(sources.begin(), sources.end(),
                                       [&link](const GuideSource& s) { return s.link == link; });
        if (known || !IsWebLink(link)) {
            continue;
        }
        // The same link gets the same files from run to run, so its kept guide and validators
        // carry over.
        const std::string name = "guide-" + LinkHash(link);
        sources.push_back({link, folder / (name + ".xmltv"), folder / (name + ".validators")});
    }
    return sources;
}

std::vector<std::string> GuideLinksOfSetting(std::string_view value) {
    std::vector<std::string> links;
    std::size_t at = 0;
    // The <= test lets the last line count when the value does not end in a newline. "a\n\n b\r\n"
    // gives "a" and "b", with the blank line dropped.
    while (at <= value.size()) {
        std::size_t end = value.find('\n', at);
        if (end == std::string_view::npos) {
            end = value.size();
        }
        std::string_view line = value.substr(at, end - at);
        const std::size_t first = line.find_first_not_of(" \t\r");
        if (first != std::string_view::npos) {
            // Trims spaces, tabs and carriage returns at both ends.
            line = line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
            links.emplace_back(line);
        }
        at = end + 1;
    }
    return links;
}

std::vector<std::string> SettingsGuideLinks(const std::filesystem::path& folder) {
    try {
        CSettings settings(folder, SettingsAccess::ReadOnly);
        return GuideLinksOfSetting(settings.ReadValue(kGuideLinksKey));
    } catch (const std::exception&) {
        // The settings' own users report an unreadable file.
        return {};
    }
}

std::vector<std::string> SourcesGuideLinks(const std::filesystem::path& folder) {
    std::vector<std::string> links;
    try {
        const SourceList list(folder);
        // Each source's own guide link comes before the guides its playlist names, in the source
        // list's order.
        for (const PlaylistSource& source : list.Sources()) {
            if (!source.guideLink.empty()) {
                links.push_back(source.guideLink);
            }
            links.insert(links.end(), source.playlistGuides.begin(), source.playlistGuides.end());
        }
    } catch (const std::exception&) {
        // The sources' own users report an unreadable sources.xml.
    }
    return links;
}

std::vector<GuideSource> ProgramGuideSources(const std::filesystem::path& folder) {
    std::vector<std::string> further = SettingsGuideLinks(folder);
    const std::vector<std::string> ofSources = SourcesGuideLinks(folder);
    // Settings links come before those of the sources, which sets the order in which guides are
    // fetched and read.
    further.insert(further.end(), ofSources.begin(), ofSources.end());
    std::vector<GuideSource> sources = GuideSourcesIn(folder, further);
    bool playlistsOnly = false;
    try {
        // A failure to read this setting counts as false, which keeps the service source.
        playlistsOnly = PlaylistsOnly(folder);
    } catch (const std::exception&) {
    }
    if (playlistsOnly) {
        // No catalogue service is asked, for its guide neither.
        sources.erase(sources.begin());
    }
    return sources;
}

std::vector<std::string> PlaylistGuideLinks(std::string_view extm3uLine) {
    std::vector<std::string> links;
    // Both attribute names are read, url-tvg first, and each value may list several links
    // separated by commas.
    for (std::string_view name : {"url-tvg", "x-tvg-url"}) {
        std::optional<std::string_view> value = AttributeValue(extm3uLine, name);
        while (value && !value->empty()) {
            const std::size_t comma = value->find(',');
            std::string_view link = value->substr(0, comma);
            *value =
                comma == std::string_view::npos ? std::string_view() : value->substr(comma + 1);
            while (!link.empty() && link.front() == ' ') {
                link.remove_prefix(1);
            }
            while (!link.empty() && link.back() == ' ') {
                link.remove_suffix(1);
            }
            // Each link is trimmed of spaces. Non-web links and repeats across both attributes are
            // dropped.
            if (IsWebLink(link) && std::find(links.begin(), links.end(), link) == links.end()) {
                links.emplace_back(link);
            }
        }
    }
    return links;
}

std::string UpdateKeptGuides(const std::vector<GuideSource>& sources, CXMLLog& log,
                             std::chrono::seconds totalTimeout) {
    std::string failures;
    // Every source is tried even after one fails, and the failures are joined one per line.
    for (const GuideSource& source : sources) {
        const std::string failure = UpdateSource(source, log, totalTimeout);
        if (!failure.empty()) {
            failures += (failures.empty() ? "" : "\n") + failure;
        }
    }
    return failures;
}

GuideRead ReadKeptGuides(const std::vector<GuideSource>& sources, GuideSeconds now, CXMLLog* log) {
    GuideBuilder builder(now);
    std::string problems;
    bool any = false;
    for (const GuideSource& source : sources) {
        std::error_code ec;
        // Only files that exist are read; an error while checking counts as missing.
        if (!std::filesystem::exists(source.file, ec)) {
            continue;
        }
        any = true;
        std::string problem;
        // A read that throws is recorded like a returned problem, and the remaining sources are
        // still read into the same builder.
        try {
            GuideInput input = GuideInput::FromFile(source.file);
            problem = ReadXmltvInto(input, builder);
        } catch (const std::exception& e) {
            problem = e.what();
        }
        if (!problem.empty()) {
            // Named by its link, so that each source's problem can be told apart.
            problems += (problems.empty() ? "" : "\n") + source.link + ": " + problem;
        }
    }
    GuideRead read;
    // With no kept file at all, the result stays default and no empty guide is built.
    if (!any) {
        return read;
    }
    read.guide = builder.Finish();
    read.counts = builder.Counts();
    read.problem = problems;
    if (log != nullptr) {
        std::string record = "Programme guide: " + read.counts.Summary();
        if (!problems.empty()) {
            record += "; " + problems;
        }
        log->AddRecord(record);
    }
    return read;
}

std::string UpdateKeptGuide(const std::filesystem::path& folder, std::string_view link,
                            CXMLLog& log) {
    // Fetches link into the service guide's own files, with no total time limit.
    return UpdateSource({std::string(link), KeptGuideFile(folder), KeptGuideValidatorsFile(folder)},
                        log);
}

GuideRead ReadKeptGuide(const std::filesystem::path& folder, GuideSeconds now, CXMLLog* log) {
    // Only the service guide's file is read. Its link is empty, so a problem line here starts with
    // ": ".
    return ReadKeptGuides({{std::string(), KeptGuideFile(folder), KeptGuideValidatorsFile(folder)}},
                          now, log);
}

}  // namespace pelnatro
