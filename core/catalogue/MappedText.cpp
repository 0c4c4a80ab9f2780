#include "core/catalogue/MappedText.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <future>

#include "core/catalogue/TextFile.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pelnatro {

bool HasOnlyCrLfBreaks(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t i = 0;
    // carry: the byte before i is a CR. A block is right when its LFs stand exactly one
    // place after its CRs (the carry counting as a CR before it).
    unsigned carry = 0;
#if defined(__SSE2__)
    unsigned wrong = 0;
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    for (; i + 16 <= size; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const auto crs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, cr)));
        const auto lfs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, lf)));
        wrong |= lfs ^ (((crs << 1) | carry) & 0xFFFFu);
        carry = crs >> 15;
    }
    if (wrong != 0) {
        return false;
    }
#endif
    for (; i < size; ++i) {
        const unsigned isLf = p[i] == '\n';
        if (isLf != carry) {
            return false;
        }
        carry = p[i] == '\r';
    }
    return carry == 0;
}

namespace {

// Large texts are looked at in two halves on two cores: the first reading of a fresh
// mapping, populated or not, is far slower than the test itself (it is most of this pass).
constexpr std::size_t kTwoCores = std::size_t{8} << 20;

bool OnlyCrLfBreaks(std::string_view text) {
    if (text.size() < kTwoCores) {
        return HasOnlyCrLfBreaks(text);
    }
    // A CR LF pair is never split between the halves.
    std::size_t middle = text.size() / 2;
    if (text[middle - 1] == '\r') {
        ++middle;
    }
    // (On this thread when no thread can be started.)
    std::future<bool> second =
        std::async(std::launch::async | std::launch::deferred,
                   [text, middle] { return HasOnlyCrLfBreaks(text.substr(middle)); });
    const bool first = HasOnlyCrLfBreaks(text.substr(0, middle));
    return second.get() && first;
}

}  // namespace

MappedText::MappedText(const std::filesystem::path& file) : file_(file, 2) {
    const std::string_view bytes = file_.bytes();
    if (bytes.empty()) {
        return;
    }
    if (OnlyCrLfBreaks(bytes)) {
        fileText_ = bytes.back() == '\n' ? bytes : file_.Extend("\r\n");
        if (!fileText_.empty()) {
            return;
        }
    }
    joined_ = true;
    joinedText_ = JoinLinesCrLf(bytes);
}

std::string MappedText::TakeJoinedText() {
    return joined_ ? std::move(joinedText_) : std::string();
}

bool MappedText::MakePrivate() {
    return joined_ || file_.MakePrivate();
}

MappedText::~MappedText() = default;

}  // namespace pelnatro
