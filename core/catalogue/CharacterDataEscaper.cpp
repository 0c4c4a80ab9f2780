/*
 * Passes pugixml's output on to another writer unchanged except in character data, following the
 * markup byte by byte with a state machine whose state lives in members, so a tag, comment or run
 * of whitespace may be split across any number of write calls. In text, each carriage return
 * becomes "&#13;", and the whitespace a text begins with is held in held_ until the next other
 * byte. When that byte is "<", the text was only whitespace, and its first character goes out as a
 * reference. The constructor records the document type values' lengths in order so the document
 * type states can cross each value by count. Finish must follow pugixml's last write, or held
 * whitespace is never passed on.
 */
#include "core/catalogue/CharacterDataEscaper.h"

#include <string>

namespace pelnatro {

namespace {

// Where the first of a or b (or c) stands in [from, size), or size.
std::size_t Find(const char* bytes, std::size_t from, std::size_t size, char a, char b,
                 char c = '\0') {
    // When c is '\0' only a and b are sought; the Tag state passes the same quote as both a and b
    // to stop only at the matching quote.
    while (from < size && bytes[from] != a && bytes[from] != b && (c == '\0' || bytes[from] != c)) {
        ++from;
    }
    return from;
}

// Carriage return is not counted: it ends a held run and is then written as "&#13;" by the text
// loop.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}

}  // namespace

// Only written itself, or the top-level children of a document, can be a document type, and their
// lengths are kept in document order; for any other node the list stays empty and TypeSpace sees a
// length of 0.
CharacterDataEscaper::CharacterDataEscaper(pugi::xml_writer& out, pugi::xml_node written)
    : out_(out) {
    // A document type is only read at the top of a document.
    if (written.type() == pugi::node_doctype) {
        typeLengths_.push_back(std::char_traits<char>::length(written.value()));
    }
    for (pugi::xml_node child = written.type() == pugi::node_document ? written.first_child()
                                                                      : pugi::xml_node();
         child; child = child.next_sibling()) {
        if (child.type() == pugi::node_doctype) {
            typeLengths_.push_back(std::char_traits<char>::length(child.value()));
        }
    }
}

void CharacterDataEscaper::write(const void* data, std::size_t size) {
    const char* bytes = static_cast<const char*>(data);
    // Bytes from run up to i have been looked at but not yet written, so unchanged stretches go
    // out in one call rather than byte by byte.
    std::size_t run = 0;  // where the bytes not yet passed on begin
    std::size_t i = 0;
    while (i < size) {
        // Most bytes are text or a tag's: those are crossed in a loop of their own.
        if (state_ == State::Text) {
            // Bytes before i go out first, so held_ only ever gets leading whitespace; if the
            // chunk ends inside that whitespace, it stays held into the next write call.
            if (textStart_) {
                if (i > run) {
                    out_.write(bytes + run, i - run);
                }
                run = i;
                while (i < size && IsSpace(bytes[i])) {
                    ++i;
                }
                held_.append(bytes + run, i - run);
                run = i;
                if (i == size) {
                    break;
                }
                // For example, the text "  " before "</a>" holds two spaces, sees "<", and writes
                // "&#32; "; if a letter came next instead, the spaces go out as they are and the
                // text is no longer at its start.
                WriteHeld(bytes[i] == '<');
                textStart_ = bytes[i] == '<';
            }
            i = Find(bytes, i, size, '<', '\r');
            if (i == size) {
                break;
            }
            if (bytes[i] == '<') {
                state_ = State::Open;
                textStart_ = true;  // for the text after this markup
            } else {
                if (i > run) {
                    out_.write(bytes + run, i - run);
                }
                out_.write("&#13;", 5);
                run = i + 1;
            }
            ++i;
            continue;
        }
        if (state_ == State::Tag) {
            // Inside a quoted value only the same quote ends it, so a ">" or the other quote there
            // does not end the tag.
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
        // The remaining states move one byte at a time; none of them writes, so these bytes stay
        // inside run and pass on unchanged.
        const char c = bytes[i++];
        switch (state_) {
            case State::Open:
                // After "<", "!" means a comment, CDATA or document type and "?" an instruction;
                // anything else, an element name or "/", is a tag.
                state_ = c == '!' ? State::Bang : c == '?' ? State::Instruction : State::Tag;
                last_ = false;
                quote_ = 0;
                break;
            case State::Bang:
                // pugixml writes only "<!--", "<![CDATA[" and "<!DOCTYPE", so any other byte after
                // "<!" is taken as the "D", leaving six bytes of "OCTYPE".
                if (c == '-') {
                    state_ = State::CommentOpen;
                } else if (c == '[') {
                    state_ = State::CDataOpen;
                    count_ = 6;  // "CDATA["
                } else {
                    state_ = State::DocumentType;
                    count_ = 6;  // "OCTYPE"
                }
                break;
            case State::CommentOpen:
                state_ = State::Comment;
                count_ = 0;
                break;
            case State::CDataOpen:
                if (--count_ == 0) {
                    state_ = State::CData;
                }
                break;
            case State::Comment:
            case State::CData: {
                // Each ends at ">" after two of its closing character: "-->", "]]>".
                const char closing = state_ == State::Comment ? '-' : ']';
                // The count is checked before it is updated, so "-->" ends after two dashes, and
                // "--->" also ends because the count only grows until another byte resets it.
                if (c == '>' && count_ >= 2) {
                    state_ = State::Text;
                }
                count_ = c == closing ? count_ + 1 : 0;
                break;
            }
            case State::Instruction:
                if (c == '>' && last_) {
                    state_ = State::Text;
                }
                last_ = c == '?';
                break;
            case State::DocumentType:
                if (--count_ == 0) {
                    state_ = State::TypeSpace;
                }
                break;
            case State::TypeSpace:
                // pugixml writes "<!DOCTYPE>" when the value is unset, and a space before it
                // otherwise.
                count_ = nextType_ < typeLengths_.size() ? typeLengths_[nextType_] : 0;
                ++nextType_;
                state_ = c != ' ' ? State::Text : count_ == 0 ? State::TypeEnd : State::TypeValue;
                break;
            case State::TypeValue:
                // For example, a value of "html" sets count_ to 4, the four bytes are crossed, and
                // TypeEnd then takes the ">".
                if (--count_ == 0) {
                    state_ = State::TypeEnd;
                }
                break;
            case State::TypeEnd:
                state_ = State::Text;
                break;
            case State::Text:
            case State::Tag:
                break;  // crossed above
        }
    }
    // Held whitespace is never in this tail, because run is moved past it as it is taken.
    if (run < size) {
        out_.write(bytes + run, size - run);
    }
}

void CharacterDataEscaper::WriteHeld(bool wholeText) {
    if (held_.empty()) {
        return;
    }
    std::size_t from = 0;
    if (wholeText) {
        // held_ only ever holds space, tab or line feed, so the last choice stands for a line
        // feed.
        const char* reference = held_[0] == ' ' ? "&#32;" : held_[0] == '\t' ? "&#9;" : "&#10;";
        out_.write(reference, std::char_traits<char>::length(reference));
        from = 1;
    }
    out_.write(held_.data() + from, held_.size() - from);
    held_.clear();
}

// Held whitespace can only remain while in Text; when the output ends there, that text was
// whitespace alone, so its first character becomes a reference.
void CharacterDataEscaper::Finish() {
    WriteHeld(state_ == State::Text);
}

}  // namespace pelnatro
