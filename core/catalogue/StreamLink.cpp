/*
 * Classifies a link by the scheme before its first "://". That scheme must be non-empty, must be
 * followed by a host, and must match a known scheme ignoring ASCII case. IsNetworkStreamLink
 * accepts any scheme in the list, IsWebLink only http and https.
 */
#include "core/catalogue/StreamLink.h"

#include <array>

namespace pelnatro {

namespace {

constexpr std::array<std::string_view, 15> kStreamSchemes = {
    "http", "https", "rtmp", "rtmps", "rtmpe", "rtmpt", "rtsp", "rtsps",
    "rtp",  "udp",   "mms",  "mmsh",  "mmst",  "srt",   "hls",
};

char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only a is lowered, so b must already be lowercase, as every listed scheme is.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != b[i]) {
            return false;
        }
    }
    return true;
}

// The scheme before "://" and whether a host follows it; empty scheme when there is none.
std::string_view SchemeOf(std::string_view link, bool& hasHost) {
    const std::size_t end = link.find("://");
    hasHost = false;
    // An end of 0 means "://" at the very start, so there is no scheme.
    if (end == std::string_view::npos || end == 0) {
        return {};
    }
    const std::string_view rest = link.substr(end + 3);
    hasHost = !rest.empty() && rest.front() != '/' && rest.front() != '?' && rest.front() != '#';
    return link.substr(0, end);
}

}  // namespace

bool IsNetworkStreamLink(std::string_view link) {
    bool hasHost = false;
    const std::string_view scheme = SchemeOf(link, hasHost);
    if (!hasHost) {
        return false;
    }
    for (std::string_view known : kStreamSchemes) {
        if (EqualsIgnoringCase(scheme, known)) {
            return true;
        }
    }
    return false;
}

bool IsWebLink(std::string_view link) {
    bool hasHost = false;
    const std::string_view scheme = SchemeOf(link, hasHost);
    return hasHost && (EqualsIgnoringCase(scheme, "http") || EqualsIgnoringCase(scheme, "https"));
}

}  // namespace pelnatro
