#include "app/DriverPreload.h"

#include <dlfcn.h>

#include <cstdlib>
#include <string>
#include <thread>

namespace pelnatro {

namespace {

// Mesa's client library and its driver; every Mesa driver of a system is one library
// under several names, so the software one stands for all of them.
void LoadDriver() {
    ::dlopen("libGLX_mesa.so.0", RTLD_LAZY | RTLD_LOCAL);
    const char* folders = std::getenv("LIBGL_DRIVERS_PATH");
    const std::string folder = folders != nullptr && *folders != '\0'
                                   ? std::string(folders).substr(0, std::string(folders).find(':'))
                                   : std::string(PELNATRO_DRI_DRIVERS_DIR);
    ::dlopen((folder + "/swrast_dri.so").c_str(), RTLD_LAZY | RTLD_LOCAL);
}

}  // namespace

void PreloadGraphicsDriver() {
    std::thread(LoadDriver).detach();
}

}  // namespace pelnatro
