/*
 * Turns an XML file's bytes into UTF-8 text for the parser. A leading byte-order mark, or the
 * pattern a wide encoding gives the opening "<", picks the encoding; failing that, the encoding
 * attribute of an 8-bit declaration does. UTF-8 or ASCII names, wide names and a missing attribute
 * leave the bytes unchanged. Any other encoding is converted through ICU's ucnv_convert, with
 * failures thrown as XmlError naming the source.
 */
#include "core/catalogue/XmlEncoding.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <cctype>
#include <limits>

#include "core/catalogue/XmlDom.h"

namespace pelnatro {

namespace {

// isBom tells whether the matched bytes are dropped (a byte-order mark) or kept because they are
// the text's own first character.
struct Mark {
    std::string_view bytes;  // the byte-order mark or the first bytes of "<"
    const char* encoding;
    bool isBom;
};

// Longer marks first: the UTF-32LE mark begins with the UTF-16LE one.
constexpr Mark kMarks[] = {
    {std::string_view("\x00\x00\xFE\xFF", 4), "UTF-32BE", true},
    {std::string_view("\xFF\xFE\x00\x00", 4), "UTF-32LE", true},
    {std::string_view("\xEF\xBB\xBF", 3), "UTF-8", true},
    {std::string_view("\xFE\xFF", 2), "UTF-16BE", true},
    {std::string_view("\xFF\xFE", 2), "UTF-16LE", true},
    {std::string_view("\x00\x00\x00<", 4), "UTF-32BE", false},
    {std::string_view("<\x00\x00\x00", 4), "UTF-32LE", false},
    {std::string_view("\x00<", 2), "UTF-16BE", false},
    {std::string_view("<\x00", 2), "UTF-16LE", false},
};

const Mark* MarkOf(std::string_view bytes) {
    for (const Mark& mark : kMarks) {
        if (bytes.starts_with(mark.bytes)) {
            return &mark;
        }
    }
    return nullptr;
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The encoding attribute of an 8-bit text's declaration, "" when there is none. Only
// "<?xml" and a blank begin a declaration, as for the document reader ("<?xmlx ...?>" is a
// processing instruction, and what it says is no encoding).
std::string DeclaredEncoding(std::string_view text) {
    if (!text.starts_with("<?xml") || text.size() < 6 || !IsSpace(text[5])) {
        return {};
    }
    // Cuts the text at "?>" so the search stays inside the declaration; with no "?>", the whole
    // text remains.
    text = text.substr(0, text.find("?>"));
    for (std::size_t at = text.find("encoding"); at != std::string_view::npos;
         at = text.find("encoding", at + 1)) {
        // "encoding" cannot occur before offset 6 here, so at-1 is in range. Requiring a blank
        // before it skips names that merely end in it.
        if (!IsSpace(text[at - 1])) {
            continue;
        }
        std::size_t i = at + 8;
        while (i < text.size() && IsSpace(text[i])) {
            ++i;
        }
        if (i >= text.size() || text[i] != '=') {
            continue;
        }
        ++i;
        while (i < text.size() && IsSpace(text[i])) {
            ++i;
        }
        if (i >= text.size() || (text[i] != '"' && text[i] != '\'')) {
            continue;
        }
        // The value ends at the next quote of the same kind; an unclosed value moves on to the
        // next "encoding".
        const std::size_t end = text.find(text[i], i + 1);
        if (end != std::string_view::npos) {
            return std::string(text.substr(i + 1, end - i - 1));
        }
    }
    return {};
}

bool IsWideEncodingName(std::string_view name) {
    const std::string lower = Lower(name);
    return lower.starts_with("utf-16") || lower.starts_with("utf-32") ||
           lower.starts_with("utf16") || lower.starts_with("utf32") || lower.starts_with("ucs");
}

std::string Convert(std::string_view bytes, const std::string& from, std::string_view source) {
    auto fail = [&](const std::string& why) {
        return XmlError("\"" + std::string(source) + "\": " + why);
    };
    // ICU takes int32_t lengths, and this bound leaves room for an output of up to four bytes per
    // input byte.
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max() / 4)) {
        throw fail("too large to convert from " + from);
    }
    const auto length = static_cast<int32_t>(bytes.size());
    UErrorCode status = U_ZERO_ERROR;
    // Called with no output buffer, ICU only measures, reporting U_BUFFER_OVERFLOW_ERROR with the
    // needed length. Any other failure is taken as a name it does not know.
    const int32_t needed =
        ucnv_convert("UTF-8", from.c_str(), nullptr, 0, bytes.data(), length, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) {
        throw fail("unknown encoding \"" + from + "\"");
    }
    std::string out(static_cast<std::size_t>(needed), '\0');
    status = U_ZERO_ERROR;
    ucnv_convert("UTF-8", from.c_str(), out.data(), needed, bytes.data(), length, &status);
    // The output fills the string exactly, with no room for a terminator, so ICU may warn that it
    // is unterminated; std::string supplies its own terminator.
    if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING) {
        throw fail(std::string("cannot convert from ") + from + ": " + u_errorName(status));
    }
    return out;
}

}  // namespace

// Compared case-insensitively; ASCII names count because ASCII bytes are already UTF-8.
bool IsUtf8EncodingName(std::string_view name) {
    const std::string lower = Lower(name);
    return lower == "utf-8" || lower == "utf8" || lower == "us-ascii" || lower == "ascii";
}

std::string XmlTextToUtf8(std::string_view bytes, std::string_view source) {
    if (const Mark* mark = MarkOf(bytes)) {
        const std::string_view text = bytes.substr(mark->isBom ? mark->bytes.size() : 0);
        const std::string encoding = mark->encoding;
        return encoding == "UTF-8" ? std::string(text) : Convert(text, encoding, source);
    }
    const std::string declared = DeclaredEncoding(bytes);
    // No mark matched and the declaration was read as 8-bit bytes, so a wide name cannot describe
    // these bytes and they pass through unchanged.
    if (declared.empty() || IsUtf8EncodingName(declared) || IsWideEncodingName(declared)) {
        return std::string(bytes);
    }
    return Convert(bytes, declared, source);
}

}  // namespace pelnatro
