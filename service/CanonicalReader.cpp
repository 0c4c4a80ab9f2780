/*
 * Walks a canonical text tag by tag. pos_ always stands just past the last tag read, so repeated
 * calls return the tags in order and, at the end, keep returning false.
 */
#include "service/CanonicalReader.h"

#include <string>

namespace pelnatro::service {

bool CanonicalTagReader::Next(CanonicalTag& tag) {
    const std::string_view t = text_;
    while (true) {
        std::size_t lt = t.find('<', pos_);
        if (lt == std::string_view::npos) {
            pos_ = t.size();
            return false;
        }
        std::size_t gt = t.find('>', lt);
        // "<>" holds no name and counts as unterminated. Since gt > lt + 1, reading t[lt + 1]
        // below stays inside the tag.
        if (gt == std::string_view::npos || gt == lt + 1) {
            throw FormatError("unterminated tag at byte " + std::to_string(lt));
        }
        pos_ = gt + 1;
        const char first = t[lt + 1];
        if (first == '?') {
            continue;  // the declaration
        }
        if (first == '!') {
            throw FormatError("comment or CDATA at byte " + std::to_string(lt));
        }
        tag.begin = lt;
        tag.end = gt + 1;
        if (first == '/') {
            tag.kind = CanonicalTag::Kind::Close;
            tag.name = t.substr(lt + 2, gt - lt - 2);
            return true;
        }
        // A '/' right before '>' marks an empty tag. The name ends at the first space or '/': "<a
        // x=\"1\"/>" gives "a".
        tag.kind = t[gt - 1] == '/' ? CanonicalTag::Kind::Empty : CanonicalTag::Kind::Open;
        std::size_t nameEnd = lt + 1;
        while (nameEnd < gt && t[nameEnd] != ' ' && t[nameEnd] != '/') {
            ++nameEnd;
        }
        tag.name = t.substr(lt + 1, nameEnd - lt - 1);
        return true;
    }
}

}  // namespace pelnatro::service
