#pragma once
// A guide's bytes as they were stored or received, plain or gzip-compressed, handed out
// uncompressed piece by piece (never the whole guide in memory), with a limit on the
// uncompressed size.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pelnatro {

// A guide that cannot be read at all (missing file, broken compression, past the size
// limit); what() names the guide and the cause, ready to be shown to the user.
class GuideError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Guides larger than this once uncompressed are refused.
inline constexpr std::uint64_t kGuideSizeLimit = std::uint64_t{1} << 30;

class GuideInput {
public:
    // The guide in file (gzip when it starts with gzip's magic bytes). Throws GuideError
    // when the file cannot be opened.
    static GuideInput FromFile(const std::filesystem::path& file,
                               std::uint64_t limit = kGuideSizeLimit);
    // The guide in bytes (which must outlive the input), plain or gzip.
    static GuideInput FromBytes(std::string_view bytes, std::string name,
                                std::uint64_t limit = kGuideSizeLimit);
    GuideInput(GuideInput&&) noexcept;
    GuideInput& operator=(GuideInput&&) noexcept;
    ~GuideInput();

    // The next piece of the uncompressed guide; empty at its end. Throws GuideError when
    // the file cannot be read, the compressed data is broken or the guide passes the limit.
    std::string_view Next();

    // What the messages call the guide (its file name or the name given).
    const std::string& Name() const;

private:
    struct Impl;
    explicit GuideInput(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// bytes gzip-compressed (one member), for keeping and serving guides.
std::string GzipBytes(std::string_view bytes);

}  // namespace pelnatro
