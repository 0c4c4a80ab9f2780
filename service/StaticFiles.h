#pragma once
// The files of a folder served read-only as they are, for GET and HEAD: the whole file, or
// one byte range of it, read while it is sent.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "service/HttpMessage.h"

namespace pelnatro::service {

// A request's decoded path as a path relative to a served folder; none when it would leave
// the folder ("..") or holds a NUL byte.
std::optional<std::filesystem::path> PathInsideFolder(std::string_view path);

// Safe to use from several threads.
class StaticFiles {
public:
    explicit StaticFiles(std::filesystem::path dir) : dir_(std::move(dir)) {}

    // The reply for path (inside the folder, decoded; a folder stands for its index.html),
    // honouring range (the Range header, "" for none); none when no such file is there or
    // the path would leave the folder.
    std::optional<HttpReply> Answer(const std::string& path, std::string_view range) const;

    // The content type of a file name, by its extension.
    static std::string ContentType(std::string_view fileName);

private:
    const std::filesystem::path dir_;
};

}  // namespace pelnatro::service
