#include "core/catalogue/CatalogueOutline.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace pelnatro {

namespace {

// The pass follows the subset of XML that the document reader takes and writes back:
// elements, attributes, text and a leading declaration. Whatever else it meets makes the
// outline "not known", and the caller reads the document instead.

constexpr bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// What each byte is to the pass, as bits of one table.
enum ByteClass : std::uint8_t {
    kNameStart = 1,
    kNameChar = 2,
    kNonBlank = 4,
    kNul = 8,
    kTextSpecial = 16,       // in text, not written back as it stands
    kAttributeSpecial = 32,  // the same in an attribute value (saving turns blanks into
                             // spaces and escapes '"')
    kLess = 64,
};

constexpr std::array<std::uint8_t, 256> kClass = [] {
    std::array<std::uint8_t, 256> table{};
    for (int c = 0; c < 256; ++c) {
        const bool start = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':';
        std::uint8_t bits = 0;
        if (start) {
            bits |= kNameStart | kNameChar;
        }
        if ((c >= '0' && c <= '9') || c == '-' || c == '.') {
            bits |= kNameChar;
        }
        if (!IsBlank(static_cast<char>(c))) {
            bits |= kNonBlank;
        }
        if (c < 32) {
            bits |= kAttributeSpecial;
            if (c != '\t' && c != '\n') {
                bits |= kTextSpecial;
            }
        }
        table[static_cast<std::size_t>(c)] = bits;
    }
    table[0] |= kNul;
    table['&'] |= kTextSpecial | kAttributeSpecial;
    table['>'] |= kTextSpecial;
    table['<'] |= kTextSpecial | kAttributeSpecial | kLess;
    table['"'] |= kAttributeSpecial;
    return table;
}();

constexpr std::uint8_t ClassOf(char c) {
    return kClass[static_cast<unsigned char>(c)];
}

// Whether the reference at p (an '&') is one that saving writes back the same way.
bool KeptReference(std::string_view rest, bool attribute) {
    return rest.starts_with("&amp;") || rest.starts_with("&lt;") ||
           (attribute ? rest.starts_with("&quot;") : rest.starts_with("&gt;"));
}

// Whether the size bytes at a and at b are the same; b lies before a in the same text.
bool SameName(const char* a, const char* b, std::size_t size, const char* end) {
    // Names are short: eight bytes at a time while both can be read whole.
    while (size >= 8 || (size > 0 && end - a >= 8)) {
        std::uint64_t x;
        std::uint64_t y;
        std::memcpy(&x, a, 8);
        std::memcpy(&y, b, 8);
        if (size < 8) {
            // The first size bytes: the low ones on a little-endian machine.
            const std::uint64_t low = (std::uint64_t{1} << (8 * size)) - 1;
            const std::uint64_t mask = std::endian::native == std::endian::little
                                           ? low
                                           : ~(~std::uint64_t{0} >> (8 * size));
            return ((x ^ y) & mask) == 0;
        }
        if (x != y) {
            return false;
        }
        a += 8;
        b += 8;
        size -= 8;
    }
    return std::memcmp(a, b, size) == 0;
}

enum class Role : std::uint8_t {
    Other,
    Root,
    Body,
    Reply,
    Result,
    Data,
    Versions,
    VersionRecord,
    VersionId
};

// An open element. What only one element can be (the data root, its first Versions, ...)
// is kept by the scanner instead.
struct Frame {
    const char* start;
    const char* name;
    std::uint32_t nameSize;
    Role role;
    bool hasContent;
    bool hasChild;  // an element child was opened
    bool isAdd;     // the data root's first ADD child
};

class Scanner {
public:
    explicit Scanner(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {
        stack_.reserve(32);
    }

    CatalogueOutline Run() {
        if (Remaining().starts_with("<?xml") && Remaining().size() > 5 && IsBlank(p_[5])) {
            p_ += 5;
            if (!Attributes<true>()) {
                return {};
            }
            p_ += 2;
        }
        while (p_ < end_) {
            const bool ok = *p_ != '<'                     ? Text()
                            : At(1) == '/'                 ? EndTag()
                            : At(1) == '!' || At(1) == '?' ? false
                                                           : StartTag();
            if (!ok) {
                return {};
            }
        }
        if (!stack_.empty() || roots_ != 1) {
            return {};
        }
        out_.wellFormed = true;
        out_.canonical = canonical_;
        if (!idPlain_ || idText_.empty()) {
            out_.versionId.reset();
        } else {
            out_.versionId = std::string(idText_);
        }
        return std::move(out_);
    }

private:
    std::string_view Remaining() const { return {p_, static_cast<std::size_t>(end_ - p_)}; }
    char At(std::size_t offset) const { return offset < Remaining().size() ? p_[offset] : '\0'; }

    std::size_t SkipBlanks() {
        const char* from = p_;
        while (p_ < end_ && IsBlank(*p_)) {
            ++p_;
        }
        return static_cast<std::size_t>(p_ - from);
    }

    bool Name(std::string_view* name) {
        if (p_ >= end_ || (ClassOf(*p_) & kNameStart) == 0) {
            return false;
        }
        const char* from = p_;
        ++p_;
        while (p_ < end_ && (ClassOf(*p_) & kNameChar) != 0) {
            ++p_;
        }
        *name = {from, static_cast<std::size_t>(p_ - from)};
        return true;
    }

    // Attributes up to the declaration's "?>" or an element's "/>" or ">"; false when not
    // followed.
    template <bool declaration>
    bool Attributes() {
        for (;;) {
            const char* blankStart = p_;
            const std::size_t blanks = SkipBlanks();
            const bool closed = declaration ? Remaining().starts_with("?>")
                                            : At(0) == '>' || (At(0) == '/' && At(1) == '>');
            if (closed) {
                canonical_ = canonical_ && blanks == 0;
                return true;
            }
            if (blanks == 0) {
                return false;  // an attribute must follow a blank
            }
            canonical_ = canonical_ && blanks == 1 && *blankStart == ' ';
            std::string_view name;
            if (!Name(&name)) {
                return false;
            }
            const std::size_t before = SkipBlanks();
            if (At(0) != '=') {
                return false;
            }
            ++p_;
            const std::size_t after = SkipBlanks();
            const char quote = At(0);
            if (quote != '"' && quote != '\'') {
                return false;
            }
            canonical_ = canonical_ && before == 0 && after == 0 && quote == '"';
            ++p_;
            const void* found = std::memchr(p_, quote, static_cast<std::size_t>(end_ - p_));
            if (found == nullptr) {
                return false;
            }
            const auto* valueEnd = static_cast<const char*>(found);
            for (; p_ < valueEnd; ++p_) {
                const char c = *p_;
                // The reader ends a declaration at its first "?>", quoted or not.
                if (c == '<' || c == '\0' || (declaration && (c == '?' || c == '>'))) {
                    return false;
                }
                if ((ClassOf(c) & kAttributeSpecial) != 0 &&
                    !(c == '&' && KeptReference(Remaining(), true))) {
                    canonical_ = false;
                }
            }
            ++p_;
        }
    }

    bool StartTag() {
        const char* start = p_;
        ++p_;
        std::string_view name;
        if (!Name(&name) || !Attributes<false>()) {
            return false;
        }
        const bool empty = *p_ == '/';
        p_ += empty ? 2 : 1;
        Open(name, start);
        if (empty) {
            stack_.back().hasContent = true;  // written back as it stands
            Close();
        }
        return true;
    }

    bool EndTag() {
        p_ += 2;
        // The end tag's name is the open element's when it starts with that name and no
        // name byte follows.
        if (stack_.empty()) {
            return false;
        }
        const Frame& open = stack_.back();
        const std::size_t size = open.nameSize;
        if (static_cast<std::size_t>(end_ - p_) < size || !SameName(p_, open.name, size, end_) ||
            (p_ + size < end_ && (ClassOf(p_[size]) & kNameChar) != 0)) {
            return false;
        }
        p_ += size;
        canonical_ = canonical_ && SkipBlanks() == 0;
        if (At(0) != '>') {
            return false;
        }
        ++p_;
        Close();
        return true;
    }

    // Moves to the next '<' (or the end) and tells which of kNul, kNonBlank and kTextSpecial
    // the bytes passed have.
    std::uint8_t SkipText() {
        std::uint8_t seen = 0;
        while (p_ < end_ && (ClassOf(*p_) & kLess) == 0) {
            seen |= ClassOf(*p_);
            ++p_;
        }
        return seen;
    }

    bool Text() {
        const char* from = p_;
        const std::uint8_t seen = SkipText();
        if ((seen & kNul) != 0) {
            return false;
        }
        const std::string_view text(from, static_cast<std::size_t>(p_ - from));
        const bool blankOnly = (seen & kNonBlank) == 0;
        // Whether saving writes the text back as it stands; asked only while it can matter.
        auto kept = [&] {
            if ((seen & kTextSpecial) == 0) {
                return true;
            }
            for (std::size_t i = 0; i < text.size(); ++i) {
                if ((ClassOf(text[i]) & kTextSpecial) != 0 &&
                    !(text[i] == '&' && KeptReference(text.substr(i), false))) {
                    return false;
                }
            }
            return true;
        };
        if (stack_.empty()) {
            // Only blanks may stand outside the document element, and saving drops them.
            canonical_ = false;
            return blankOnly;
        }
        Frame& frame = stack_.back();
        frame.hasContent = true;
        // Text between the data root's children parts them.
        if (frame.role == Role::Data) {
            dataLastChild_ = dataChildBeforeLast_ = {};
        }
        // Text of blanks only is dropped by the reader.
        canonical_ = canonical_ && !blankOnly && kept();
        if (frame.role == Role::VersionId) {
            idText_ = text;
            idPlain_ = idPlain_ && !idSeen_ && kept() &&
                       text.find_first_of(" \t\r\n&") == std::string_view::npos;
            idSeen_ = true;
        }
        return true;
    }

    void Open(std::string_view name, const char* start) {
        Role role = Role::Root;
        bool isAdd = false;
        if (stack_.empty()) {
            ++roots_;
        } else {
            Frame& parent = stack_.back();
            parent.hasContent = true;
            role = RoleIn(parent, name);
            isAdd = parent.role == Role::Data && name == "ADD" && !foundAdd_;
            if (isAdd) {
                foundAdd_ = true;
                out_.hasAdd = true;
            }
            if (parent.isAdd) {
                out_.addSections.push_back(name);
            }
            if (parent.role == Role::VersionId) {
                idPlain_ = false;
            }
            parent.hasChild = true;
        }
        if (role == Role::Data) {
            out_.hasDataRoot = true;
        }
        // Written field by field where it stays: a frame put together aside and copied in
        // would be read back wider than it was written, which stalls the processor.
        Frame& frame = stack_.emplace_back();
        frame.start = start;
        frame.name = name.data();
        frame.nameSize = static_cast<std::uint32_t>(name.size());
        frame.role = role;
        frame.hasContent = false;
        frame.hasChild = false;
        frame.isAdd = isAdd;
    }

    Role RoleIn(const Frame& parent, std::string_view name) {
        const bool first = !parent.hasChild;
        switch (parent.role) {
            case Role::Root:
                if (name == "soap:Body" && !foundBody_) {
                    foundBody_ = true;
                    return Role::Body;
                }
                return Role::Other;
            case Role::Body:
                return first ? Role::Reply : Role::Other;
            case Role::Reply:
                return first ? Role::Result : Role::Other;
            case Role::Result:
                return first ? Role::Data : Role::Other;
            case Role::Data:
                if (name == "Versions" && !foundVersions_) {
                    foundVersions_ = true;
                    return Role::Versions;
                }
                return Role::Other;
            case Role::Versions:
                return first ? Role::VersionRecord : Role::Other;
            case Role::VersionRecord:
                if (name == "ID" && !foundId_) {
                    foundId_ = true;
                    return Role::VersionId;
                }
                return Role::Other;
            default:
                return Role::Other;
        }
    }

    void Close() {
        const Frame& frame = stack_.back();
        const Role role = frame.role;
        const char* const start = frame.start;
        const std::string_view name(frame.name, frame.nameSize);
        // "<a></a>" is written back as "<a/>".
        canonical_ = canonical_ && frame.hasContent;
        stack_.pop_back();
        if (role == Role::Other && (stack_.empty() || stack_.back().role != Role::Data)) {
            return;
        }
        const std::string_view whole(start, static_cast<std::size_t>(p_ - start));
        if (role == Role::Versions) {
            out_.versions = whole;
        }
        if (role == Role::Data) {
            out_.lastChild = dataLastChild_;
            out_.childBeforeLast = dataChildBeforeLast_;
        }
        if (stack_.empty()) {
            return;
        }
        if (stack_.back().role == Role::Data) {
            if (name == "HelpLink" && !foundHelpLink_) {
                foundHelpLink_ = true;
                out_.helpLink = whole;
            }
            dataChildBeforeLast_ = dataLastChild_;
            dataLastChild_ = whole;
        }
    }

    const char* p_;
    const char* end_;
    std::vector<Frame> stack_;
    int roots_ = 0;
    bool canonical_ = true;
    // Found once: the envelope's soap:Body; the data root's Versions, HelpLink and ADD; the
    // version record's ID.
    bool foundBody_ = false;
    bool foundVersions_ = false;
    bool foundHelpLink_ = false;
    bool foundAdd_ = false;
    bool foundId_ = false;
    std::string_view dataLastChild_;
    std::string_view dataChildBeforeLast_;
    std::string_view idText_;
    bool idPlain_ = true;
    bool idSeen_ = false;
    CatalogueOutline out_;
};

}  // namespace

CatalogueOutline OutlineCatalogue(std::string_view text) {
    return Scanner(text).Run();
}

}  // namespace pelnatro
