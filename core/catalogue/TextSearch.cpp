/*
 * Finds needles of four or more bytes by testing each candidate position's second and last-but-one
 * bytes first, comparing in full only where both match. On x86 these two bytes are tested for 16
 * (SSE2) or 32 (AVX2) positions at once, and AVX2 is chosen from kHasAvx2. Each vector routine
 * hands the positions it cannot cover whole to the narrower one, down to the scalar FindTail.
 */
#include "core/catalogue/TextSearch.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define PELNATRO_X86 1
#endif

namespace pelnatro {

namespace {

// The full comparison, kept out of the scanning loops.
__attribute__((noinline)) bool SameBytes(const char* at, const char* needle, std::size_t n) {
    return std::memcmp(at, needle, n) == 0;
}

// Candidates whose second and last-but-one bytes match the needle's (rarer than the angle
// brackets every tag shares) are compared in full; the vector loops test many at a time.
std::size_t FindTail(const char* s, std::size_t size, const char* needle, std::size_t n,
                     std::size_t i) {
    // Callers pass only n >= 4, so b is at least 2 and differs from a.
    const std::size_t a = 1;
    const std::size_t b = n - 2;
    for (; i + n <= size; ++i) {
        if (s[i + a] == needle[a] && s[i + b] == needle[b] && SameBytes(s + i, needle, n)) {
            return i;
        }
    }
    return std::string_view::npos;
}

#ifdef PELNATRO_X86

std::size_t FindSse2(const char* s, std::size_t size, const char* needle, std::size_t n,
                     std::size_t i) {
    const __m128i first = _mm_set1_epi8(needle[1]);
    const __m128i last = _mm_set1_epi8(needle[n - 2]);
    // A step covers candidates i to i+15 and runs only while the last of them fits whole, which
    // also keeps the second load (up to byte i+n+13) inside the text. Example: with size 40 and n
    // 8, steps run at 0 and 16 (16+15+8 = 39); at 32, 32+23 exceeds 40, so candidate 32 goes to
    // FindTail.
    for (; i + 15 + n <= size; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 1));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + n - 2));
        // Bit k is set when candidate i+k matches at both offsets. Taking the lowest bit first and
        // clearing it with mask & (mask-1) tries the candidates in ascending order, so the first
        // full match returned is the leftmost.
        auto mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(x, first), _mm_cmpeq_epi8(y, last))));
        while (mask != 0) {
            const std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(mask));
            if (SameBytes(s + at, needle, n)) {
                return at;
            }
            mask &= mask - 1;
        }
    }
    return FindTail(s, size, needle, n, i);
}

__attribute__((target("avx2"))) std::size_t FindAvx2(const char* s, std::size_t size,
                                                     const char* needle, std::size_t n,
                                                     std::size_t i) {
    const __m256i first = _mm256_set1_epi8(needle[1]);
    const __m256i last = _mm256_set1_epi8(needle[n - 2]);
    for (; i + 31 + n <= size; i += 32) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + 1));
        const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + n - 2));
        auto mask = static_cast<unsigned>(_mm256_movemask_epi8(
            _mm256_and_si256(_mm256_cmpeq_epi8(x, first), _mm256_cmpeq_epi8(y, last))));
        while (mask != 0) {
            const std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(mask));
            if (SameBytes(s + at, needle, n)) {
                return at;
            }
            mask &= mask - 1;
        }
    }
    return FindSse2(s, size, needle, n, i);
}

// The candidates at positions [0, end) from the end backwards, a vector at a time; those
// left at the front one by one.
bool ContainsSse2(const char* s, const char* needle, std::size_t n, std::size_t end) {
    const __m128i first = _mm_set1_epi8(needle[1]);
    const __m128i last = _mm_set1_epi8(needle[n - 2]);
    // Each step covers candidates end-16 to end-1. Because end never exceeds text.size()-n+1, the
    // second load stops at byte end+n-3, inside the text.
    while (end >= 16) {
        const std::size_t i = end - 16;
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 1));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + n - 2));
        auto mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(x, first), _mm_cmpeq_epi8(y, last))));
        while (mask != 0) {
            if (SameBytes(s + i + static_cast<std::size_t>(__builtin_ctz(mask)), needle, n)) {
                return true;
            }
            mask &= mask - 1;
        }
        end = i;
    }
    // A size of end+n-1 admits exactly the candidates below end. Example: a text of 20 bytes with
    // n 5 gives end 16; one step covers 0 to 15, then end 0 gives size 4 and no candidate.
    return FindTail(s, end + n - 1, needle, n, 0) != std::string_view::npos;
}

__attribute__((target("avx2"))) bool ContainsAvx2(const char* s, const char* needle, std::size_t n,
                                                  std::size_t end) {
    const __m256i first = _mm256_set1_epi8(needle[1]);
    const __m256i last = _mm256_set1_epi8(needle[n - 2]);
    while (end >= 32) {
        const std::size_t i = end - 32;
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + 1));
        const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + n - 2));
        auto mask = static_cast<unsigned>(_mm256_movemask_epi8(
            _mm256_and_si256(_mm256_cmpeq_epi8(x, first), _mm256_cmpeq_epi8(y, last))));
        while (mask != 0) {
            if (SameBytes(s + i + static_cast<std::size_t>(__builtin_ctz(mask)), needle, n)) {
                return true;
            }
            mask &= mask - 1;
        }
        end = i;
    }
    return ContainsSse2(s, needle, n, end);
}

// Evaluated once at static initialisation. The functions marked target("avx2") are reached only
// when it is true.
const bool kHasAvx2 = __builtin_cpu_supports("avx2");

#endif

}  // namespace

std::size_t FindBytes(std::string_view text, std::string_view needle, std::size_t from) {
    const std::size_t n = needle.size();
    const std::size_t size = text.size();
    // Written as n > size - from so that from + n cannot overflow.
    if (from > size || n > size - from) {
        return std::string_view::npos;
    }
    // The vector loops and FindTail need n >= 4. Shorter needles, including the empty one, go to
    // the library search.
    if (n < 4) {
        return text.find(needle, from);
    }
#ifdef PELNATRO_X86
    // AVX2 is used only when at least one full 32-byte step fits.
    if (kHasAvx2 && size - from >= 32 + n) {
        return FindAvx2(text.data(), size, needle.data(), n, from);
    }
    return FindSse2(text.data(), size, needle.data(), n, from);
#else
    return FindTail(text.data(), size, needle.data(), n, from);
#endif
}

bool ContainsBytes(std::string_view text, std::string_view needle) {
    const std::size_t n = needle.size();
    if (n > text.size()) {
        return false;
    }
    if (n < 4) {
        return text.find(needle) != std::string_view::npos;
    }
    // Candidates start at [0, end); a vector step reads at most up to the text's last byte.
    const std::size_t end = text.size() - n + 1;
#ifdef PELNATRO_X86
    // With end below 32, the AVX2 loop does not run and passes straight to ContainsSse2.
    if (kHasAvx2) {
        return ContainsAvx2(text.data(), needle.data(), n, end);
    }
    return ContainsSse2(text.data(), needle.data(), n, end);
#else
    return FindTail(text.data(), text.size(), needle.data(), n, 0) != std::string_view::npos;
#endif
}

}  // namespace pelnatro
