/*
 * Looks up a request's headers and query parameters by name regardless of ASCII case, and builds
 * text replies.
 */
#include "service/HttpMessage.h"

#include <cctype>

namespace pelnatro::service {

namespace {

bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Casting to unsigned char keeps std::tolower defined for bytes above 127.
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (std::tolower(x) != std::tolower(y)) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string HttpRequest::Header(std::string_view name) const {
    // The first matching header wins; an absent header and one with an empty value both give "",
    // which HasHeader tells apart.
    for (const auto& [key, value] : headers) {
        if (SameText(key, name)) {
            return value;
        }
    }
    return "";
}

bool HttpRequest::HasHeader(std::string_view name) const {
    for (const auto& header : headers) {
        if (SameText(header.first, name)) {
            return true;
        }
    }
    return false;
}

bool HttpRequest::HasParameter(std::string_view name) const {
    std::string_view rest = query;
    while (!rest.empty()) {
        const std::size_t amp = rest.find('&');
        const std::string_view item = rest.substr(0, amp);
        // Only the part before '=' is compared, as sent and without %XX decoding, so "a=1&flag"
        // holds flag.
        if (SameText(item.substr(0, item.find('=')), name)) {
            return true;
        }
        rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
    }
    return false;
}

HttpReply TextReply(int status, std::string text, std::string_view contentType) {
    HttpReply reply;
    reply.status = status;
    reply.contentType = contentType;
    // The body is held through a shared pointer to const text, so copies of the reply share one
    // string.
    reply.body = std::make_shared<const std::string>(std::move(text));
    return reply;
}

}  // namespace pelnatro::service
