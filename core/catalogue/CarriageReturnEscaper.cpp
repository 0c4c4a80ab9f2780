/*
 * Follows the markup that pugixml writes and replaces each carriage return found in text between
 * tags with "&#13;"; every other byte passes unchanged. The state lives in members, so a tag,
 * comment or CDATA section split across two write calls is still followed. Bytes go on in runs:
 * the run before a carriage return is written only when that return needs escaping, and the rest
 * of the run at the end of the call.
 */
#include "core/catalogue/CarriageReturnEscaper.h"

namespace pelnatro {

namespace {

// Where the first of a or b (or c) stands in [from, size), or size.
std::size_t Find(const char* bytes, std::size_t from, std::size_t size, char a, char b,
                 char c = '\0') {
    // With c left as '\0', only a and b are looked for; giving the same character twice looks for
    // that one alone.
    while (from < size && bytes[from] != a && bytes[from] != b && (c == '\0' || bytes[from] != c)) {
        ++from;
    }
    return from;
}

}  // namespace

void CarriageReturnEscaper::write(const void* data, std::size_t size) {
    const char* bytes = static_cast<const char*>(data);
    std::size_t run = 0;  // where the bytes not yet passed on begin
    std::size_t i = 0;
    while (i < size) {
        // Most bytes are text or a tag's: those are crossed in a loop of their own.
        if (state_ == State::Text) {
            i = Find(bytes, i, size, '<', '\r');
            if (i == size) {
                break;
            }
            if (bytes[i] == '<') {
                // The '<' stays in the run, and the next byte decides which construct follows.
                state_ = State::Open;
            } else {
                if (i > run) {
                    out_.write(bytes + run, i - run);
                }
                // For example, "a\rb" goes out as "a", then "&#13;", then "b" at the end of the
                // call, because run skips past the '\r'.
                out_.write("&#13;", 5);
                run = i + 1;
            }
            ++i;
            continue;
        }
        if (state_ == State::Tag) {
            // Inside a quoted value only the closing quote counts, so the '>' in "a>b" does not
            // end the tag.
            i = quote_ != 0 ? Find(bytes, i, size, quote_, quote_)
                            : Find(bytes, i, size, '"', '\'', '>');
            if (i == size) {
                break;
            }
            if (quote_ != 0) {
                quote_ = 0;
            } else if (bytes[i] == '>') {
                state_ = State::Text;
            } else {
                quote_ = bytes[i];
            }
            ++i;
            continue;
        }
        // The remaining states take one byte at a time.
        const char c = bytes[i++];
        switch (state_) {
            case State::Open:
                // Both a name's first letter and the '/' of an end tag lead to Tag.
                state_ = c == '!' ? State::Bang : c == '?' ? State::Instruction : State::Tag;
                last_ = false;
                quote_ = 0;
                break;
            case State::Bang:
                if (c == '-') {
                    state_ = State::CommentOpen;
                } else if (c == '[') {
                    state_ = State::CDataOpen;
                    // count_ now counts the bytes of "CDATA[" still to come after "<![".
                    count_ = 6;  // "CDATA["
                } else {
                    state_ = State::DocumentType;
                    count_ = 0;
                }
                break;
            case State::CommentOpen:
                state_ = State::Comment;
                count_ = 0;
                break;
            case State::Comment:
                // "-->" ends a comment: a '>' after two or more dashes. Any other byte resets the
                // count, so "- ->" does not end it.
                if (c == '>' && count_ >= 2) {
                    state_ = State::Text;
                }
                count_ = c == '-' ? count_ + 1 : 0;
                break;
            case State::CDataOpen:
                if (--count_ == 0) {
                    state_ = State::CData;
                }
                break;
            case State::CData:
                // "]]>" ends the section, counted the same way as the dashes of a comment.
                if (c == '>' && count_ >= 2) {
                    state_ = State::Text;
                }
                count_ = c == ']' ? count_ + 1 : 0;
                break;
            case State::Instruction:
                if (c == '>' && last_) {
                    state_ = State::Text;
                }
                last_ = c == '?';
                break;
            case State::DocumentType:
                // Quotes hide brackets and '>'. The '[' and ']' bytes track the depth of the
                // internal subset, and a '>' ends the document type only at depth 0 or less.
                if (quote_ != 0) {
                    quote_ = c == quote_ ? 0 : quote_;
                } else if (c == '"' || c == '\'') {
                    quote_ = c;
                } else if (c == '[') {
                    ++count_;
                } else if (c == ']') {
                    --count_;
                } else if (c == '>' && count_ <= 0) {
                    state_ = State::Text;
                }
                break;
            case State::Text:
            case State::Tag:
                break;  // crossed above
        }
    }
    if (run < size) {
        // Passes on whatever is left after the last escape, including any unfinished construct.
        out_.write(bytes + run, size - run);
    }
}

}  // namespace pelnatro
