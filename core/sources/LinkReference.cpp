/*
 * Resolves a link reference against a base link by the steps of RFC 3986 section 5. Split breaks
 * both links into their components, and ResolveReference picks each component from the reference
 * or the base. MergePaths and RemoveDotSegments build the path, and the parts are then joined
 * again. LinkParts holds string_views into the inputs, so the inputs must outlive them. No
 * validation or percent-decoding is done. HasScheme uses the same scheme test to tell absolute
 * references from relative ones.
 */
#include "core/sources/LinkReference.h"

#include <optional>

namespace pelnatro {

namespace {

// A link's five components (RFC 3986 appendix B); an absent component is nullopt, an empty
// one "" ("http://h/?" has an empty query).
struct LinkParts {
    std::optional<std::string_view> scheme;
    std::optional<std::string_view> authority;
    std::string_view path;
    std::optional<std::string_view> query;
    std::optional<std::string_view> fragment;
};

bool IsAlpha(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The length of the scheme at the front of s (its colon excluded), or 0.
std::size_t SchemeLength(std::string_view s) {
    if (s.empty() || !IsAlpha(s.front())) {
        return 0;
    }
    for (std::size_t i = 1; i < s.size(); ++i) {
        const char c = s[i];
        if (c == ':') {
            return i;
        }
        if (!IsAlpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') {
            return 0;
        }
    }
    return 0;
}

LinkParts Split(std::string_view s) {
    LinkParts p;
    if (const std::size_t n = SchemeLength(s); n > 0) {
        p.scheme = s.substr(0, n);
        s.remove_prefix(n + 1);
    }
    // The fragment is cut first, so a '?' after '#' stays in it: "p#a?b" has fragment "a?b" and no
    // query.
    if (const std::size_t hash = s.find('#'); hash != std::string_view::npos) {
        p.fragment = s.substr(hash + 1);
        s = s.substr(0, hash);
    }
    if (const std::size_t mark = s.find('?'); mark != std::string_view::npos) {
        p.query = s.substr(mark + 1);
        s = s.substr(0, mark);
    }
    // The authority runs to the next '/': "//h" gives authority "h" and an empty path, "///p" an
    // empty authority and path "/p".
    if (s.starts_with("//")) {
        s.remove_prefix(2);
        const std::size_t slash = s.find('/');
        p.authority = s.substr(0, slash);
        s = slash == std::string_view::npos ? std::string_view() : s.substr(slash);
    }
    p.path = s;
    return p;
}

// Section 5.2.4.
std::string RemoveDotSegments(std::string_view in) {
    // Trace: "/a/b/../c/./d" gives "/a/c/d".
    std::string out;
    while (!in.empty()) {
        if (in.starts_with("../")) {
            in.remove_prefix(3);
        } else if (in.starts_with("./")) {
            in.remove_prefix(2);
        } else if (in.starts_with("/./")) {
            in.remove_prefix(2);
        } else if (in == "/.") {
            in = "/";
        } else if (in.starts_with("/../") || in == "/..") {
            in = in.size() == 3 ? std::string_view("/") : in.substr(3);
            // Drops out's last segment with its slash: "/a/b" becomes "/a"; an out without '/' is
            // emptied.
            const std::size_t last = out.rfind('/');
            out.erase(last == std::string::npos ? 0 : last);
        } else if (in == "." || in == "..") {
            in = {};
        } else {
            // Moves the first segment, with its leading '/', to out: from "/a/b" it moves "/a".
            const std::size_t next = in.find('/', 1);
            const std::string_view segment = in.substr(0, next);
            out += segment;
            in.remove_prefix(segment.size());
        }
    }
    return out;
}

// Section 5.2.3.
std::string MergePaths(const LinkParts& base, std::string_view path) {
    if (base.authority && base.path.empty()) {
        return "/" + std::string(path);
    }
    // Otherwise the base path is kept up to and including its last '/': "/a/b" with "c" gives
    // "/a/c", and a base path without '/' gives the path alone.
    const std::size_t slash = base.path.rfind('/');
    std::string merged(slash == std::string_view::npos ? std::string_view()
                                                       : base.path.substr(0, slash + 1));
    merged += path;
    return merged;
}

}  // namespace

bool HasScheme(std::string_view reference) {
    return SchemeLength(reference) > 0;
}

std::string ResolveReference(std::string_view baseLink, std::string_view reference) {
    const LinkParts base = Split(baseLink);
    const LinkParts r = Split(reference);
    std::optional<std::string_view> scheme = r.scheme;
    std::optional<std::string_view> authority;
    std::optional<std::string_view> query;
    std::string path;
    if (r.scheme) {
        authority = r.authority;
        path = RemoveDotSegments(r.path);
        query = r.query;
    } else {
        scheme = base.scheme;
        if (r.authority) {
            authority = r.authority;
            path = RemoveDotSegments(r.path);
            query = r.query;
        } else {
            authority = base.authority;
            if (r.path.empty()) {
                path = std::string(base.path);
                query = r.query ? r.query : base.query;
            } else {
                path = RemoveDotSegments(r.path.starts_with('/') ? std::string(r.path)
                                                                 : MergePaths(base, r.path));
                query = r.query;
            }
        }
    }
    // Section 5.3.
    std::string out;
    if (scheme) {
        out += *scheme;
        out += ':';
    }
    if (authority) {
        out += "//";
        out += *authority;
    }
    out += path;
    if (query) {
        out += '?';
        out += *query;
    }
    // The fragment comes only from the reference; the base's fragment is dropped.
    if (r.fragment) {
        out += '#';
        out += *r.fragment;
    }
    return out;
}

}  // namespace pelnatro
