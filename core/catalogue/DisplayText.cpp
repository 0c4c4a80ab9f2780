/*
 * Converts between the display form of catalogue text and its stored, escaped form.
 * AppendDisplayForm decodes the five named entities and numeric references into UTF-8, and leaves
 * anything it does not recognise with its "&" in place. Escaping runs through AppendEscaped with
 * one of three tables built at compile time: stored text escapes markup and control characters
 * except tab, line feed and carriage return; element text escapes markup and carriage return;
 * attribute text also escapes the double quote, tab, line feed and carriage return. The Append
 * functions add to a caller's buffer; DisplayForm and StoredForm return new strings.
 */
#include "core/catalogue/DisplayText.h"

#include <array>
#include <cstdint>

namespace pelnatro {

namespace {

// Callers pass at most U+10FFFF; for example U+00E9 takes the two-byte branch and becomes 0xC3
// 0xA9.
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

// Base 10 accepts only decimal digits, so hexadecimal letters in "#65a" make the reference
// invalid.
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
    // body must start with "#"; only a lowercase "x" then selects hexadecimal.
    body.remove_prefix(1);
    if (!body.empty() && body.front() == 'x') {
        base = 16;
        body.remove_prefix(1);
    }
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
        // Checking after every digit keeps cp from overflowing, since at most 0x10FFFF * 16 + 15
        // is ever reached; "#x110000" fails on its last digit.
        if (cp > 0x10FFFF) {
            return 0;
        }
    }
    if (cp >= 0xD800 && cp <= 0xDFFF) {
        return 0;
    }
    return cp;
}

// What each byte is written as by one way of escaping; an empty entry keeps the byte.
using EscapeTable = std::array<std::string_view, 256>;

// The DOM writes control characters as two-digit references: "&#01;".
constexpr auto kTwoDigitReferences = [] {
    // c / 10 and c % 10 give the two digits, from "&#00;" up to "&#31;".
    std::array<std::array<char, 5>, 0x20> refs{};
    for (std::size_t c = 0; c < refs.size(); ++c) {
        refs[c] = {'&', '#', static_cast<char>('0' + c / 10), static_cast<char>('0' + c % 10), ';'};
    }
    return refs;
}();

constexpr EscapeTable WithMarkup(EscapeTable table) {
    table['&'] = "&amp;";
    table['<'] = "&lt;";
    table['>'] = "&gt;";
    return table;
}

constexpr EscapeTable kStoredEscapes = [] {
    EscapeTable table = WithMarkup({});
    for (std::size_t c = 0; c < kTwoDigitReferences.size(); ++c) {
        if (c != '\t' && c != '\n' && c != '\r') {
            table[c] = std::string_view(kTwoDigitReferences[c].data(), 5);
        }
    }
    return table;
}();

constexpr EscapeTable kTextEscapes = [] {
    EscapeTable table = WithMarkup({});
    table['\r'] = "&#13;";
    return table;
}();

constexpr EscapeTable kAttributeEscapes = [] {
    EscapeTable table = WithMarkup({});
    table['"'] = "&quot;";
    table['\t'] = "&#9;";
    table['\n'] = "&#10;";
    table['\r'] = "&#13;";
    return table;
}();

// Appends text with every byte that table names replaced; runs of kept bytes go in whole.
void AppendEscaped(std::string& out, std::string_view text, const EscapeTable& table) {
    // kept marks the start of the bytes not yet copied; for "a<b", "a" is copied when "<" is met,
    // then "&lt;", and kept moves to 2 so "b" follows at the end.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Reading through unsigned char puts bytes of 0x80 and above at entries 128 to 255, which
        // are empty, so UTF-8 passes through unchanged.
        std::string_view escape = table[static_cast<unsigned char>(text[i])];
        if (!escape.empty()) {
            out.append(text.substr(kept, i - kept));
            out.append(escape);
            kept = i + 1;
        }
    }
    out.append(text.substr(kept));
}

}  // namespace

std::string DisplayForm(std::string_view stored) {
    std::string out;
    out.reserve(stored.size());
    AppendDisplayForm(out, stored);
    return out;
}

void AppendDisplayForm(std::string& out, std::string_view stored) {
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
        if (semi == std::string_view::npos) {
            out.push_back('&');
            continue;
        }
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
        // An unknown name, an empty body or an invalid number leaves cp at 0; only the "&" is
        // written and scanning resumes right after it, so "&foo;" comes out as "&foo;".
        if (cp == 0) {
            out.push_back('&');
            continue;
        }
        AppendUtf8(out, cp);
        i += semi + 1;
    }
}

std::string StoredForm(std::string_view display) {
    std::string out;
    // An eighth more is reserved for escapes; the string still grows when more are needed.
    out.reserve(display.size() + display.size() / 8);
    AppendStored(out, display);
    return out;
}

void AppendStored(std::string& out, std::string_view display) {
    AppendEscaped(out, display, kStoredEscapes);
}

void AppendEscapedText(std::string& out, std::string_view text) {
    AppendEscaped(out, text, kTextEscapes);
}

void AppendEscapedAttribute(std::string& out, std::string_view text) {
    AppendEscaped(out, text, kAttributeEscapes);
}

}  // namespace pelnatro
