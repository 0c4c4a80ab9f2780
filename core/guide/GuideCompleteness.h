#pragma once
// Whether a guide received piece by piece arrived whole: a gzip file (a guide may be kept
// compressed) must reach the end of its last member and its check, and the XMLTV document
// must close its root element, </tv>, with at most comments, processing instructions and
// white space after it.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/net/ContentDecoder.h"

namespace pelnatro {

class GuideCompleteness {
public:
    GuideCompleteness();
    ~GuideCompleteness();
    GuideCompleteness(const GuideCompleteness&) = delete;
    GuideCompleteness& operator=(const GuideCompleteness&) = delete;

    // The next piece of the guide as received. Throws ContentCodingError when its gzip
    // data is broken.
    void Feed(std::string_view piece);
    // "" when what was fed is a whole guide; else why not ("its gzip data ends early",
    // "it ends before its closing </tv>").
    std::string CutOffReason() const;
    // Bytes of uncompressed text fed so far.
    std::uint64_t Uncompressed() const { return uncompressed_; }

private:
    void Keep(std::string_view text);

    bool sniffed_ = false;
    std::string head_;  // the first bytes, until gzip can be told apart
    std::unique_ptr<ContentDecoder> gunzip_;
    std::string tail_;  // the last bytes of the uncompressed text
    std::uint64_t uncompressed_ = 0;
};

// Whether text ends as a whole XMLTV document: its last end tag is </tv> and only white
// space, comments and processing instructions follow.
bool EndsAsXmltv(std::string_view text);

}  // namespace pelnatro
