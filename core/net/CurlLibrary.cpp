#include "core/net/CurlLibrary.h"

#include <dlfcn.h>

#include <string>

#include "core/net/HttpRequest.h"

namespace pelnatro {

namespace {

// The shared library the development package links against, by its run-time name.
constexpr const char* kLibrary = "libcurl.so.4";

struct Loaded {
    CurlLibrary library{};
    std::string error;  // why it could not be loaded; empty when it was
};

template <typename Function>
bool Resolve(void* handle, const char* name, Function& function, std::string& error) {
    function = reinterpret_cast<Function>(::dlsym(handle, name));
    if (function == nullptr && error.empty()) {
        error = std::string(kLibrary) + " has no " + name;
    }
    return function != nullptr;
}

Loaded Load() {
    Loaded loaded;
    // Never unloaded: handles it made may live until the program ends.
    void* handle = ::dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = ::dlerror();
        loaded.error = why != nullptr ? why : kLibrary;
        return loaded;
    }
    CurlLibrary& l = loaded.library;
    std::string& e = loaded.error;
    Resolve(handle, "curl_easy_init", l.easy_init, e);
    Resolve(handle, "curl_easy_cleanup", l.easy_cleanup, e);
    Resolve(handle, "curl_easy_setopt", l.easy_setopt, e);
    Resolve(handle, "curl_easy_perform", l.easy_perform, e);
    Resolve(handle, "curl_easy_getinfo", l.easy_getinfo, e);
    Resolve(handle, "curl_easy_strerror", l.easy_strerror, e);
    Resolve(handle, "curl_slist_append", l.slist_append, e);
    Resolve(handle, "curl_slist_free_all", l.slist_free_all, e);
    return loaded;
}

}  // namespace

const CurlLibrary& CurlLibrary::Get() {
    static const Loaded loaded = Load();
    if (!loaded.error.empty()) {
        throw HttpError(HttpFailure::Local, "libcurl cannot be loaded (" + loaded.error +
                                                "); install the libcurl4 package");
    }
    return loaded.library;
}

}  // namespace pelnatro
