/*
 * Quiets the libraries beneath libmpv before it starts, unless the environment asks for their
 * messages, and picks how libmpv decodes in hardware. Environment switches are set only where
 * still unset. ALSA's error handler is found at run time among the symbols already loaded and
 * replaced with one that drops every message. The decoding choice probes once for the CUDA library
 * and keeps that answer for the rest of the process.
 */
#include "modules/mpv/QuietLibraries.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

namespace pelnatro {

namespace {

// ALSA's error handler type: snd_lib_error_handler_t.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error,
                                  const char* format, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler handler);

void SilentAlsaError(const char* /*file*/, int /*line*/, const char* /*function*/, int /*error*/,
                     const char* /*format*/, ...) {}

// The last argument 0 leaves a value the user already set untouched.
void SetIfUnset(const char* name, const char* value) {
    ::setenv(name, value, 0);
}

}  // namespace

bool VerbosePlayback() {
    const char* value = std::getenv("PELNATRO_VERBOSE");
    // "1" or "yes" count as verbose; unset, "" and "0" do not.
    return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
}

void QuietPlaybackLibraries() {
    if (VerbosePlayback()) {
        return;
    }
    SetIfUnset("LIBVA_MESSAGING_LEVEL", "0");
    SetIfUnset("PIPEWIRE_DEBUG", "0");
    SetIfUnset("PIPEWIRE_LOG_SYSTEMD", "false");
    // libmpv links ALSA: its handler is looked up rather than linked here.
    if (auto set = reinterpret_cast<SetAlsaErrorHandler>(
            ::dlsym(RTLD_DEFAULT, "snd_lib_error_set_handler"))) {
        set(&SilentAlsaError);
    }
}

HardwareDecoding HardwareDecodingChoice() {
    // Worked out on the first call only; every later call returns the same pair.
    static const HardwareDecoding choice = [] {
        // Opened only to see whether it loads, then closed at once; RTLD_LOCAL keeps its symbols
        // out of the global lookup meanwhile.
        void* cuda = ::dlopen("libcuda.so.1", RTLD_LAZY | RTLD_LOCAL);
        if (cuda == nullptr) {
            return HardwareDecoding{"vaapi", "vaapi"};
        }
        ::dlclose(cuda);
        return HardwareDecoding{"auto-safe", "auto"};
    }();
    return choice;
}

}  // namespace pelnatro
