#include "service/CanonicalReader.h"

#include <string>

namespace pelnatro::service {

namespace {

[[noreturn]] void Fail(std::string_view what, std::size_t at) {
    throw FormatError(std::string(what) + " at byte " + std::to_string(at));
}

}  // namespace

bool CanonicalReader::Next(CanonicalElement& element) {
    const std::string_view t = text_;
    std::size_t lt = t.find('<', pos_);
    if (lt == std::string_view::npos) {
        pos_ = t.size();
        return false;
    }
    if (lt + 1 >= t.size() || t[lt + 1] == '/' || t[lt + 1] == '!' || t[lt + 1] == '?') {
        Fail("unexpected markup", lt);
    }
    std::size_t gt = t.find('>', lt);
    if (gt == std::string_view::npos) {
        Fail("unterminated start tag", lt);
    }
    std::size_t nameEnd = t.find_first_of(" />", lt + 1);
    element.name = t.substr(lt + 1, nameEnd - lt - 1);
    if (t[gt - 1] == '/') {
        element.whole = t.substr(lt, gt + 1 - lt);
        element.content = {};
        pos_ = gt + 1;
        return true;
    }
    // Records never nest deeply; a depth count over the tags finds the matching end tag.
    std::size_t depth = 1;
    std::size_t p = gt + 1;
    while (true) {
        std::size_t l = t.find('<', p);
        if (l == std::string_view::npos || l + 1 >= t.size()) {
            Fail("element <" + std::string(element.name) + "> is not closed", lt);
        }
        std::size_t g = t.find('>', l);
        if (g == std::string_view::npos) {
            Fail("unterminated tag", l);
        }
        if (t[l + 1] == '/') {
            if (--depth == 0) {
                if (t.substr(l + 2, g - l - 2) != element.name) {
                    Fail("mismatched end tag", l);
                }
                element.content = t.substr(gt + 1, l - gt - 1);
                element.whole = t.substr(lt, g + 1 - lt);
                pos_ = g + 1;
                return true;
            }
        } else if (t[l + 1] == '!' || t[l + 1] == '?') {
            Fail("unexpected markup", l);
        } else if (t[g - 1] != '/') {
            ++depth;
        }
        p = g + 1;
    }
}

CanonicalElement CanonicalReader::Find(std::string_view name) {
    CanonicalElement e;
    while (Next(e)) {
        if (e.name == name) {
            return e;
        }
    }
    throw FormatError("no element <" + std::string(name) + ">");
}

CanonicalElement CanonicalDataRoot(std::string_view document) {
    std::size_t start = 0;
    if (document.substr(0, 2) == "<?") {
        start = document.find("?>");
        if (start == std::string_view::npos) {
            throw FormatError("unterminated declaration");
        }
        start += 2;
    }
    CanonicalElement e;
    CanonicalReader top(document.substr(start));
    if (!top.Next(e)) {
        throw FormatError("no document element");
    }
    CanonicalElement body = CanonicalReader(e.content).Find("soap:Body");
    for (int level = 0; level < 3; ++level) {
        CanonicalReader r(level == 0 ? body.content : e.content);
        if (!r.Next(e)) {
            throw FormatError("the Body does not hold reply > result > data root");
        }
    }
    return e;
}

}  // namespace pelnatro::service
