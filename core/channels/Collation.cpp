/*
 * Wraps an ICU collator behind a locale name: the POSIX name is cut to ICU's form, opened with a
 * fallback to the root order, and set to secondary strength. Each LocaleCollator owns its collator
 * through Impl, and copying clones it so another thread can have its own. AppendSortKey converts
 * UTF-8 to UTF-16 in scratch space and appends ICU's key without its closing zero, so the keys of
 * many texts can share one buffer.
 */
#include "core/channels/Collation.h"

#include <unicode/ucol.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <stdexcept>

namespace pelnatro {

namespace {

// "de_DE.UTF-8@euro" -> "de_DE"; the C and POSIX locales -> "" (ICU's root order).
std::string IcuLocaleName(std::string_view posix) {
    // Everything from the first dot or at sign goes, so "C.UTF-8" becomes "C" and then the root
    // order's "".
    std::string_view name = posix.substr(0, posix.find_first_of(".@"));
    if (name == "C" || name == "POSIX") {
        return {};
    }
    return std::string(name);
}

UCollator* OpenCollator(const std::string& locale) {
    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open(locale.c_str(), &status);
    // When the named locale fails to open, the root order is tried before giving up.
    if (U_FAILURE(status)) {
        status = U_ZERO_ERROR;
        collator = ucol_open("", &status);
    }
    if (U_FAILURE(status) || collator == nullptr) {
        throw std::runtime_error(std::string("cannot open a collator: ") + u_errorName(status));
    }
    return collator;
}

}  // namespace

struct LocaleCollator::Impl {
    UCollator* collator = nullptr;
    // The collator is closed along with its Impl; a moved-from LocaleCollator holds no Impl and
    // closes nothing.
    ~Impl() { ucol_close(collator); }
};

LocaleCollator::LocaleCollator(std::string_view locale) : impl_(std::make_unique<Impl>()) {
    impl_->collator = OpenCollator(IcuLocaleName(locale));
    // Secondary strength: accents count, letter case does not.
    ucol_setStrength(impl_->collator, UCOL_SECONDARY);
}

LocaleCollator::LocaleCollator(const LocaleCollator& other) : impl_(std::make_unique<Impl>()) {
    UErrorCode status = U_ZERO_ERROR;
    // The clone carries the strength set by the first constructor, so both collators order alike.
    impl_->collator = ucol_clone(other.impl_->collator, &status);
    if (U_FAILURE(status) || impl_->collator == nullptr) {
        throw std::runtime_error(std::string("cannot copy a collator: ") + u_errorName(status));
    }
}

LocaleCollator::LocaleCollator(LocaleCollator&&) noexcept = default;

LocaleCollator::~LocaleCollator() = default;

int LocaleCollator::Compare(std::string_view a, std::string_view b) const {
    UErrorCode status = U_ZERO_ERROR;
    UCollationResult r = ucol_strcollUTF8(impl_->collator, a.data(), static_cast<int32_t>(a.size()),
                                          b.data(), static_cast<int32_t>(b.size()), &status);
    // Should ICU fail, plain byte order answers instead.
    if (U_FAILURE(status)) {
        return a.compare(b);
    }
    return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
}

std::string LocaleCollator::Identity() const {
    UErrorCode status = U_ZERO_ERROR;
    const char* locale = ucol_getLocaleByType(impl_->collator, ULOC_ACTUAL_LOCALE, &status);
    UVersionInfo version{};
    ucol_getVersion(impl_->collator, version);
    // The identity is the actual locale, then each of the four version bytes after a dot, then the
    // strength as ICU's number; "?" stands in when ICU cannot name the locale.
    std::string identity = U_SUCCESS(status) && locale != nullptr ? locale : "?";
    for (uint8_t part : version) {
        identity += '.' + std::to_string(part);
    }
    return identity + " strength " + std::to_string(ucol_getStrength(impl_->collator));
}

std::string LocaleCollator::SortKey(std::string_view text) const {
    std::string key;
    AppendSortKey(text, key);
    return key;
}

void LocaleCollator::AppendSortKey(std::string_view text, std::string& out) const {
    // UTF-16 needs at most one unit per byte of UTF-8; ill-formed bytes become U+FFFD. A key
    // takes at most three bytes for each unit and a few more; it is made in scratch space and
    // appended at its size.
    constexpr std::size_t kShort = 256;
    UChar shortBuffer[kShort];
    uint8_t shortKey[3 * kShort + 16];
    std::u16string longBuffer;
    std::string longKey;
    UChar* wide = shortBuffer;
    uint8_t* key = shortKey;
    // Texts of up to 256 bytes use the stack buffers; a 1000-byte text gets 1000 UTF-16 units and
    // 3016 key bytes on the heap.
    if (text.size() > kShort) {
        longBuffer.resize(text.size());
        wide = reinterpret_cast<UChar*>(longBuffer.data());
        longKey.resize(3 * text.size() + 16);
        key = reinterpret_cast<uint8_t*>(longKey.data());
    }
    int32_t wideLength = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(wide, static_cast<int32_t>(std::max(text.size(), kShort)), &wideLength,
                         text.data(), static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &status);
    // A text that cannot be converted keys as its own bytes.
    if (U_FAILURE(status)) {
        out.append(text);
        return;
    }
    // The room matches the key buffer chosen above: 784 bytes for any short text, 3 * size + 16
    // for a long one.
    const auto room = static_cast<int32_t>(3 * std::max(text.size(), kShort) + 16);
    int32_t needed = ucol_getSortKey(impl_->collator, wide, wideLength, key, room);
    // ucol_getSortKey returns the full length even when the key does not fit, so a longer key is
    // made again at exactly that size.
    if (needed > room) {
        longKey.resize(static_cast<std::size_t>(needed));
        key = reinterpret_cast<uint8_t*>(longKey.data());
        needed = ucol_getSortKey(impl_->collator, wide, wideLength, key, needed);
    }
    // The key ends with a zero byte, which plain string comparison does not need.
    out.append(reinterpret_cast<const char*>(key),
               needed > 0 ? static_cast<std::size_t>(needed) - 1 : 0);
}

}  // namespace pelnatro
