#pragma once
// A body's content coding (gzip, deflate or none) undone piece by piece as it arrives, and
// whether what arrived is whole: a compressed body counts as whole only once its stream
// reached its end and, for gzip, its trailer's check and length matched.

#include <zlib.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pelnatro {

// Compressed data that cannot be undone; what() says why.
class ContentCodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The codings a body may come in.
enum class ContentCoding { Identity, Gzip, Deflate };

// The coding a Content-Encoding header's value names; Identity for none or "identity".
// Throws ContentCodingError naming any other coding.
ContentCoding ContentCodingNamed(std::string_view headerValue);

class ContentDecoder {
public:
    // Receives each piece of the decoded body, in order.
    using Output = std::function<void(std::string_view)>;

    ContentDecoder(ContentCoding coding, Output output);
    ~ContentDecoder();
    ContentDecoder(const ContentDecoder&) = delete;
    ContentDecoder& operator=(const ContentDecoder&) = delete;

    // Decodes the next piece of the coded body. Throws ContentCodingError on broken data;
    // whatever output throws passes through.
    void Feed(std::string_view coded);
    // Whether the body so far is whole: every compressed stream begun has ended (several
    // gzip members may follow one another).
    bool Whole() const;
    // Decoded bytes handed out so far.
    std::uint64_t Decoded() const { return decoded_; }

private:
    void Begin();

    ContentCoding coding_;
    Output output_;
    z_stream zs_{};
    bool inflating_ = false;  // a stream has begun and not ended
    bool ended_ = false;      // at least one stream ended since the last began
    bool firstStream_ = true;
    std::uint64_t decoded_ = 0;
    std::vector<char> out_;
};

}  // namespace pelnatro
