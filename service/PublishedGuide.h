#pragma once
// The programme guide a store publishes beside its catalogue: checked and kept gzip-compressed
// in the store folder, served as those prepared bytes with an ETag, 304 for a client that
// holds them already.

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "core/guide/GuideBuilder.h"
#include "service/HttpMessage.h"

namespace pelnatro::service {

// Where clients find the guide: beside the endpoint.
inline constexpr std::string_view kGuidePath = "/tv/guide.xml.gz";

// The guide file of a store folder.
std::filesystem::path StoreGuideFile(const std::filesystem::path& store);

// Reads the XMLTV guide in file (plain or gzip) as the client will, and keeps it in the
// store gzip-compressed, replacing the guide published before. Returns what it holds.
// Throws std::runtime_error naming the file and the cause when it cannot be read, is not
// XMLTV, is broken part way or holds no programme; the published guide is then left.
GuideCounts PublishGuide(const std::filesystem::path& store, const std::filesystem::path& file);

// The published guide as the server answers it. Thread-safe; a guide published while the
// service runs is served from the next request on.
class PublishedGuide {
public:
    explicit PublishedGuide(std::filesystem::path file) : file_(std::move(file)) {}

    // The reply to GET or HEAD: the gzip bytes (application/gzip) with ETag and
    // Last-Modified, 304 when ifNoneMatch names the ETag, 404 when no guide is published.
    HttpReply Answer(const std::string& ifNoneMatch);

private:
    struct Prepared {
        std::shared_ptr<const std::string> bytes;
        std::string etag;
        std::string lastModified;
        std::filesystem::file_time_type written;
        std::uintmax_t size = 0;
    };
    std::shared_ptr<const Prepared> Current();

    const std::filesystem::path file_;
    std::mutex mutex_;
    std::shared_ptr<const Prepared> prepared_;
};

}  // namespace pelnatro::service
