#pragma once
// libcurl's easy interface, loaded when the first transfer starts. A program that never
// fetches anything (the command line listing channels, say) then does not load
// libcurl and the thirty libraries it brings, which cost more than the listing itself.

#include <curl/curl.h>

namespace pelnatro {

// The entry points of libcurl that HttpRequest uses.
struct CurlLibrary {
    CURL* (*easy_init)();
    void (*easy_cleanup)(CURL*);
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
    CURLcode (*easy_perform)(CURL*);
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
    const char* (*easy_strerror)(CURLcode);
    curl_slist* (*slist_append)(curl_slist*, const char*);
    void (*slist_free_all)(curl_slist*);

    // The library, loaded on the first call (from any thread). Throws HttpError (Local)
    // naming the library and the cause when it cannot be loaded.
    static const CurlLibrary& Get();
};

}  // namespace pelnatro
