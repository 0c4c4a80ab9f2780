#pragma once
// Fetching a guide over HTTP or HTTPS (HttpRequest) into a file, asking the server only for a
// guide newer than the one kept (ETag and Last-Modified).

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/guide/GuideInput.h"

namespace pelnatro {

// What the server said of the kept guide last time; kept beside it, one "name: value"
// line each.
struct GuideValidators {
    std::string etag;
    std::string lastModified;
};

// The validators kept in file (empty ones when it is missing or unreadable).
GuideValidators ReadGuideValidators(const std::filesystem::path& file);
// Writes them to file atomically. Throws FileError.
void WriteGuideValidators(const std::filesystem::path& file, const GuideValidators& validators);

// The guide link beside a catalogue service endpoint: the endpoint's last path segment
// replaced by "guide.xml.gz" ("http://h:8080/tv/service.asmx" ->
// "http://h:8080/tv/guide.xml.gz"); query and fragment go.
std::string GuideLinkBesideEndpoint(std::string_view endpoint);

enum class GuideFetchResult { Fetched, NotModified };

class GuideDownload {
public:
    // A download of link into file (replaced only when a whole new guide arrived), with
    // its validators kept in validatorsFile.
    GuideDownload(std::string link, std::filesystem::path file,
                  std::filesystem::path validatorsFile);

    // Time allowed to connect (10 s) and to stall (30 s).
    void SetConnectTimeout(std::chrono::milliseconds timeout) { connectTimeout_ = timeout; }
    void SetStallTimeout(std::chrono::seconds timeout) { stallTimeout_ = timeout; }
    // Time allowed for the whole transfer (0, the default: no limit).
    void SetTotalTimeout(std::chrono::seconds timeout) { totalTimeout_ = timeout; }
    // Largest guide accepted as received (kGuideSizeLimit).
    void SetSizeLimit(std::uint64_t bytes) { sizeLimit_ = bytes; }

    // Asks for the guide, conditionally when one is kept. Throws GuideError naming the
    // link and the cause when it is not an http or https link, the server cannot be
    // reached, answers another status, sends nothing, too much, or a guide cut off (short
    // of its length or its gzip end, or before its closing </tv>); the kept guide is then
    // left as it was.
    GuideFetchResult Run();

private:
    std::string link_;
    std::filesystem::path file_;
    std::filesystem::path validatorsFile_;
    std::chrono::milliseconds connectTimeout_{10000};
    std::chrono::seconds stallTimeout_{30};
    std::chrono::seconds totalTimeout_{0};
    std::uint64_t sizeLimit_ = kGuideSizeLimit;
};

}  // namespace pelnatro
