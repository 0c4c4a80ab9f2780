#pragma once
// Case-insensitive, locale-aware ordering of names (ICU collator, secondary strength).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pelnatro {

// Orders UTF-8 display texts the way a person of the given locale expects.
class LocaleCollator {
public:
    // locale: an ICU/POSIX locale name such as "de_DE.UTF-8"; "" or "C"/"POSIX" uses
    // ICU's root order.
    explicit LocaleCollator(std::string_view locale);
    // The same order, for use on another thread (one collator serves one thread at a time).
    LocaleCollator(const LocaleCollator& other);
    LocaleCollator(LocaleCollator&&) noexcept;
    ~LocaleCollator();
    LocaleCollator& operator=(const LocaleCollator&) = delete;

    // Negative, zero or positive as a sorts before, with or after b.
    int Compare(std::string_view a, std::string_view b) const;
    // A byte key whose plain comparison gives Compare's order.
    std::string SortKey(std::string_view text) const;
    // Appends SortKey(text) to out (no allocation per key when sorting many texts).
    void AppendSortKey(std::string_view text, std::string& out) const;
    // Names this order: the locale ICU took, its rules' version and the strength. Two
    // collators of the same identity order every list alike.
    std::string Identity() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace pelnatro
