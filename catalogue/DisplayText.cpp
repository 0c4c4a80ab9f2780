/*
 * Converts catalogue text between its stored form, which holds XML character references, and its
 * display form in UTF-8. DisplayForm looks for each '&' and searches at most ten bytes after it
 * for ';'. It resolves five named references, or a numeric one through NumericReference and
 * AppendUtf8, and copies anything else byte for byte. StoredForm goes the other way: it escapes &
 * < > and control bytes other than tab, LF and CR, and copies every other byte, including
 * multi-byte UTF-8, unchanged. Neither function checks that its input is valid UTF-8.
 */
#include "catalogue/DisplayText.h"

#include <cstdint>

namespace pelnatro {

namespace {

// Picks 1 to 4 bytes by range. For example, U+00E9 is below 0x800, so it gives 0xC0|(0xE9>>6) =
// 0xC3 and then 0x80|(0xE9&0x3F) = 0xA9. Callers pass only ASCII or values that NumericReference
// has already limited to U+10FFFF with no surrogates.
void AppendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Returns -1 for any byte that is not a digit in base. Letters count only in base 16, in either
// case.
int DigitValue(char c, int base) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (base == 16 && c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (base == 16 && c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The code point of a numeric reference body ("#65" or "#x41"), or 0 when it is not one
// that stands for a character (NUL, surrogates and values past U+10FFFF do not).
std::uint32_t NumericReference(std::string_view body) {
    int base = 10;
    // Drops the '#', which the caller has already checked is there.
    body.remove_prefix(1);
    // Only a lowercase 'x' selects hex. "#X41" then fails, because 'X' is not a decimal digit.
    if (!body.empty() && body.front() == 'x') {
        base = 16;
        body.remove_prefix(1);
    }
    // A bare "#" or "#x" has no digits and stands for nothing.
    if (body.empty()) {
        return 0;
    }
    std::uint32_t cp = 0;
    for (char c : body) {
        int digit = DigitValue(c, base);
        if (digit < 0) {
            return 0;
        }
        cp = cp * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit);
        // Checking after every digit keeps cp at most 0x10FFFF before the next multiply, so
        // cp*16+15 cannot overflow 32 bits. For "#x110000", the sixth digit makes cp 0x110000, so
        // the function returns 0. Leading zeros are accepted, as in "#x0041".
        if (cp > 0x10FFFF) {
            return 0;
        }
    }
    if (cp >= 0xD800 && cp <= 0xDFFF) {
        return 0;
    }
    return cp;
}

}  // namespace

std::string DisplayForm(std::string_view stored) {
    std::string out;
    // The output is never longer than the input, because every reference is longer than the bytes
    // it becomes. For example, "&#x10000;" is 9 bytes and becomes 4.
    out.reserve(stored.size());
    std::size_t i = 0;
    while (i < stored.size()) {
        std::size_t amp = stored.find('&', i);
        if (amp == std::string_view::npos) {
            out.append(stored.substr(i));
            break;
        }
        out.append(stored.substr(i, amp - i));
        i = amp + 1;
        // A reference is short: the longest well-formed one is "&#x10FFFF;" or "&#1114111;".
        std::size_t semi = stored.substr(i, 10).find(';');
        // Without a ';' close enough, the '&' is literal. "AT&T" gives "&" here, and the scan goes
        // on from the 'T'.
        if (semi == std::string_view::npos) {
            out.push_back('&');
            continue;
        }
        // semi counts from i, so body is the text between '&' and ';' without either of them.
        std::string_view body = stored.substr(i, semi);
        std::uint32_t cp = 0;
        if (body == "amp") {
            cp = '&';
        } else if (body == "lt") {
            cp = '<';
        } else if (body == "gt") {
            cp = '>';
        } else if (body == "quot") {
            cp = '"';
        } else if (body == "apos") {
            cp = '\'';
        } else if (!body.empty() && body.front() == '#') {
            cp = NumericReference(body);
        }
        // Covers unknown names, an empty body ("&;") and bad numbers. Only the '&' is emitted, and
        // the body is then copied as ordinary text, so "&foo;" comes out unchanged.
        if (cp == 0) {
            out.push_back('&');
            continue;
        }
        AppendUtf8(out, cp);
        // The scan resumes after the ';', so references are resolved once only: "&amp;lt;" becomes
        // "&lt;".
        i += semi + 1;
    }
    return out;
}

std::string StoredForm(std::string_view display) {
    std::string out;
    // Leaves room for some escapes without a reallocation. The string still grows if more are
    // needed.
    out.reserve(display.size() + display.size() / 8);
    for (char c : display) {
        auto byte = static_cast<unsigned char>(c);
        // The switch uses the signed char. The control test below uses the unsigned byte, so bytes
        // 0x80 and above, the UTF-8 continuation and lead bytes, go to the else branch and are
        // copied.
        switch (c) {
            case '&':
                out.append("&amp;");
                break;
            case '<':
                out.append("&lt;");
                break;
            case '>':
                out.append("&gt;");
                break;
            case '\t':
            case '\n':
            case '\r':
                out.push_back(c);
                break;
            default:
                if (byte < 0x20) {
                    // Two digits, as the DOM writes them: "&#01;".
                    out.append("&#");
                    // byte is below 0x20, so it is at most 31 and two decimal digits are enough.
                    // 0x1F becomes "&#31;", and DisplayForm reads that back as 31.
                    out.push_back(static_cast<char>('0' + byte / 10));
                    out.push_back(static_cast<char>('0' + byte % 10));
                    out.push_back(';');
                } else {
                    out.push_back(c);
                }
                break;
        }
    }
    return out;
}

}  // namespace pelnatro
