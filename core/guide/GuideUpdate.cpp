#include "core/guide/GuideUpdate.h"

#include "core/catalogue/Xmlupdate.h"
#include "core/guide/GuideDownload.h"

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

std::string UpdateKeptGuide(const std::filesystem::path& folder, std::string_view link,
                            CXMLLog& log) {
    try {
        GuideDownload download(std::string(link), KeptGuideFile(folder),
                               KeptGuideValidatorsFile(folder));
        if (download.Run() == GuideFetchResult::NotModified) {
            log.AddRecord("Programme guide unchanged at " + std::string(link));
        } else {
            log.AddRecord("Programme guide received from " + std::string(link));
        }
        return {};
    } catch (const std::exception& e) {
        log.AddRecord(std::string("Programme guide not updated: ") + e.what());
        return e.what();
    }
}

GuideRead ReadKeptGuide(const std::filesystem::path& folder, GuideSeconds now, CXMLLog* log) {
    const std::filesystem::path file = KeptGuideFile(folder);
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        return {};
    }
    GuideRead read;
    try {
        GuideInput input = GuideInput::FromFile(file);
        read = ReadXmltv(input, now);
    } catch (const std::exception& e) {
        read = GuideRead();
        read.problem = e.what();
    }
    std::string record = "Programme guide: " + read.counts.Summary();
    if (!read.problem.empty()) {
        record += "; " + read.problem;
    }
    if (log != nullptr) {
        log->AddRecord(record);
    }
    return read;
}

}  // namespace pelnatro
