/*
 * Scans XML text once, without building a tree, and outlines it. The outline says whether the text
 * is well formed in the subset read and whether saving would give back the same bytes. It also
 * records where some parts lie: the Versions element, the first HelpLink, the data root's last two
 * children, the child names of its first ADD and the version ID text. Scanner moves one pointer
 * through the text, dispatching to Text, StartTag and EndTag. A stack of Frames holds the open
 * elements, whose roles Open derives from the parent's role, and Close records their spans. Any
 * failure yields a default outline.
 */
#include "catalogue/CatalogueOutline.h"

#include <array>
#include <cstring>

namespace pelnatro {

namespace {

// The pass follows the subset of XML that the document reader takes and writes back:
// elements, attributes, text and a leading declaration. Whatever else it meets makes the
// outline "not known", and the caller reads the document instead.

constexpr bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

constexpr bool IsNameStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':';
}

constexpr bool IsNameChar(char c) {
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Bytes of text that saving does not write back as they stand (or that end the text).
constexpr std::array<bool, 256> kTextSpecial = [] {
    std::array<bool, 256> special{};
    // Tab and newline are left out, so a carriage return makes text non-canonical. '<' never
    // reaches this check, because Text stops at it.
    for (int c = 0; c < 32; ++c) {
        special[c] = c != '\t' && c != '\n';
    }
    special['&'] = special['>'] = special['<'] = true;
    return special;
}();

// The same for an attribute value: saving turns blanks into spaces and escapes '"'.
constexpr std::array<bool, 256> kAttributeSpecial = [] {
    std::array<bool, 256> special{};
    // Tab and newline are marked here too; '>' is not, so it may stand in a value unchanged.
    for (int c = 0; c < 32; ++c) {
        special[c] = true;
    }
    special['&'] = special['<'] = special['"'] = true;
    return special;
}();

// Whether the reference at p (an '&') is one that saving writes back the same way.
bool KeptReference(std::string_view rest, bool attribute) {
    // Numeric and other references keep the document well formed but make it non-canonical.
    return rest.starts_with("&amp;") || rest.starts_with("&lt;") ||
           (attribute ? rest.starts_with("&quot;") : rest.starts_with("&gt;"));
}

enum class Role { Other, Root, Body, Reply, Result, Data, Versions, VersionRecord, VersionId };

// start is the '<' of the start tag. elementChildren counts element children only, so text before
// the first child does not stop RoleIn from treating that child as first.
struct Frame {
    std::string_view name;
    Role role = Role::Other;
    const char* start = nullptr;
    std::size_t elementChildren = 0;
    bool hasContent = false;
    bool foundBody = false;      // Root: its soap:Body child is known
    bool foundVersions = false;  // Data
    bool foundHelpLink = false;  // Data
    bool foundAdd = false;       // Data
    bool foundId = false;        // VersionRecord
    bool isAdd = false;          // the data root's first ADD child
    // These are spans of the last two element children closed in a row; text between children
    // clears both.
    std::string_view lastChild;
    std::string_view childBeforeLast;
};

class Scanner {
public:
    explicit Scanner(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

    CatalogueOutline Run() {
        // A declaration is taken only at the very start and only as "<?xml" plus a blank. Its
        // pseudo-attributes go through Attributes with close "?>".
        if (Remaining().starts_with("<?xml") && Remaining().size() > 5 && IsBlank(p_[5])) {
            p_ += 5;
            if (!Attributes("?>")) {
                return {};
            }
            p_ += 2;
        }
        while (p_ < end_) {
            // Comments, CDATA, doctypes and processing instructions all fail. At gives '\0' past
            // the end, so a lone trailing '<' goes to StartTag and fails there.
            const bool ok = *p_ != '<'                     ? Text()
                            : At(1) == '/'                 ? EndTag()
                            : At(1) == '!' || At(1) == '?' ? false
                                                           : StartTag();
            if (!ok) {
                return {};
            }
        }
        // A second root is scanned like the first, but its findings are dropped here with the
        // whole outline.
        if (!stack_.empty() || roots_ != 1) {
            return {};
        }
        out_.wellFormed = true;
        out_.canonical = canonical_;
        // An ID is given only for a single text run with no blanks, references, children or
        // changed bytes. For example, <ID>42</ID> gives "42", while <ID> 42</ID> and <ID></ID>
        // give none.
        if (!idPlain_ || idText_.empty()) {
            out_.versionId.reset();
        } else {
            out_.versionId = std::string(idText_);
        }
        return std::move(out_);
    }

private:
    std::string_view Remaining() const { return {p_, static_cast<std::size_t>(end_ - p_)}; }
    // Returning '\0' beyond the end lets lookahead skip bound checks.
    char At(std::size_t offset) const { return offset < Remaining().size() ? p_[offset] : '\0'; }

    std::size_t SkipBlanks() {
        const char* from = p_;
        while (p_ < end_ && IsBlank(*p_)) {
            ++p_;
        }
        return static_cast<std::size_t>(p_ - from);
    }

    // Only ASCII letters, '_' and ':' start a name; a name that does not start leaves p_ where it
    // was.
    bool Name(std::string_view* name) {
        if (p_ >= end_ || !IsNameStart(*p_)) {
            return false;
        }
        const char* from = p_;
        while (p_ < end_ && IsNameChar(*p_)) {
            ++p_;
        }
        *name = {from, static_cast<std::size_t>(p_ - from)};
        return true;
    }

    // Attributes up to close ("?>" or, for an element, "/>" or ">"); false when not followed.
    bool Attributes(std::string_view close) {
        // For example, ` a="1" b="2">` stays canonical, while two blanks, `a = "1"` or `a='1'`
        // clear canonical_ but still parse.
        for (;;) {
            const char* blankStart = p_;
            const std::size_t blanks = SkipBlanks();
            // For elements a plain '>' also ends the attributes; blanks before the end, as in <a
            // >, clear canonical_.
            if (Remaining().starts_with(close) || (close != "?>" && At(0) == '>')) {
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
            // The value ends at the next matching quote, so the other quote character may stand
            // inside it.
            const void* found = std::memchr(p_, quote, static_cast<std::size_t>(end_ - p_));
            if (found == nullptr) {
                return false;
            }
            const auto* valueEnd = static_cast<const char*>(found);
            for (; p_ < valueEnd; ++p_) {
                const auto c = static_cast<unsigned char>(*p_);
                // The reader ends a declaration at its first "?>", quoted or not.
                if (c == '<' || c == '\0' || (close == "?>" && (c == '?' || c == '>'))) {
                    return false;
                }
                // For example, a&amp;b keeps canonical_, while a&#38;b or a tab clears it.
                if (kAttributeSpecial[c] && !(c == '&' && KeptReference(Remaining(), true))) {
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
        if (!Name(&name) || !Attributes("/>")) {
            return false;
        }
        const bool empty = At(0) == '/';
        // A "/>" is two bytes and '>' is one; p_ must be past the tag before Close takes the span.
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
        std::string_view name;
        // A stray end tag, or one not matching the innermost open element, fails.
        if (!Name(&name) || stack_.empty() || name != stack_.back().name) {
            return false;
        }
        // </a > is well formed but not written back as it stands.
        canonical_ = canonical_ && SkipBlanks() == 0;
        if (At(0) != '>') {
            return false;
        }
        ++p_;
        Close();
        return true;
    }

    bool Text() {
        const char* from = p_;
        const void* found = std::memchr(p_, '<', static_cast<std::size_t>(end_ - p_));
        const char* to = found ? static_cast<const char*>(found) : end_;
        bool blankOnly = true;
        bool kept = true;
        for (const char* q = from; q < to; ++q) {
            const auto c = static_cast<unsigned char>(*q);
            if (c == '\0') {
                return false;
            }
            blankOnly = blankOnly && IsBlank(static_cast<char>(c));
            if (kTextSpecial[c] &&
                !(c == '&' && KeptReference({q, static_cast<std::size_t>(to - q)}, false))) {
                kept = false;
            }
        }
        p_ = to;
        if (stack_.empty()) {
            // Only blanks may stand outside the document element, and saving drops them.
            canonical_ = false;
            return blankOnly;
        }
        Frame& frame = stack_.back();
        frame.hasContent = true;
        // Text between the data root's children parts them.
        frame.lastChild = frame.childBeforeLast = {};
        // Text of blanks only is dropped by the reader.
        canonical_ = canonical_ && kept && !blankOnly;
        if (frame.role == Role::VersionId) {
            const std::string_view text(from, static_cast<std::size_t>(to - from));
            idText_ = text;
            // A second text run, which only a child element can split off, also clears idPlain_.
            idPlain_ = idPlain_ && !idSeen_ && kept &&
                       text.find_first_of(" \t\r\n&") == std::string_view::npos;
            idSeen_ = true;
        }
        return true;
    }

    void Open(std::string_view name, const char* start) {
        Frame frame;
        frame.name = name;
        frame.start = start;
        if (stack_.empty()) {
            ++roots_;
            frame.role = Role::Root;
        } else {
            Frame& parent = stack_.back();
            parent.hasContent = true;
            // The role is derived before elementChildren grows, so RoleIn can tell whether this is
            // the parent's first element child.
            frame.role = RoleIn(parent, name);
            frame.isAdd = parent.role == Role::Data && name == "ADD" && !parent.foundAdd;
            if (frame.isAdd) {
                parent.foundAdd = true;
                out_.hasAdd = true;
            }
            if (parent.isAdd) {
                // These are the direct children of the ADD element, in order, with duplicates
                // kept.
                out_.addSections.push_back(name);
            }
            if (parent.role == Role::VersionId) {
                idPlain_ = false;
            }
            ++parent.elementChildren;
        }
        if (frame.role == Role::Data) {
            out_.hasDataRoot = true;
        }
        stack_.push_back(frame);
    }

    // Roles run only through first children: root, then soap:Body, its first child, and that
    // child's first child, whose own first child is the data root. A branch that breaks the chain
    // stays Other, and so does everything below it.
    static Role RoleIn(Frame& parent, std::string_view name) {
        const bool first = parent.elementChildren == 0;
        switch (parent.role) {
            case Role::Root:
                if (name == "soap:Body" && !parent.foundBody) {
                    parent.foundBody = true;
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
                if (name == "Versions" && !parent.foundVersions) {
                    parent.foundVersions = true;
                    return Role::Versions;
                }
                return Role::Other;
            case Role::Versions:
                return first ? Role::VersionRecord : Role::Other;
            case Role::VersionRecord:
                if (name == "ID" && !parent.foundId) {
                    parent.foundId = true;
                    return Role::VersionId;
                }
                return Role::Other;
            default:
                return Role::Other;
        }
    }

    void Close() {
        // The frame is copied because pop_back would end the reference.
        const Frame frame = stack_.back();
        stack_.pop_back();
        // "<a></a>" is written back as "<a/>".
        canonical_ = canonical_ && frame.hasContent;
        // The span runs from the start tag's '<' to just past the end tag.
        const std::string_view whole(frame.start, static_cast<std::size_t>(p_ - frame.start));
        if (frame.role == Role::Versions) {
            out_.versions = whole;
        }
        if (frame.role == Role::Data) {
            // For example, in <Data><A/><B/></Data> childBeforeLast spans <A/> and lastChild spans
            // <B/>.
            out_.lastChild = frame.lastChild;
            out_.childBeforeLast = frame.childBeforeLast;
        }
        if (stack_.empty()) {
            return;
        }
        Frame& parent = stack_.back();
        if (parent.role == Role::Data) {
            if (frame.name == "HelpLink" && !parent.foundHelpLink) {
                parent.foundHelpLink = true;
                out_.helpLink = whole;
            }
            parent.childBeforeLast = parent.lastChild;
            parent.lastChild = whole;
        }
    }

    const char* p_;
    const char* end_;
    std::vector<Frame> stack_;
    int roots_ = 0;
    // canonical_ starts true and is only ever cleared.
    bool canonical_ = true;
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
