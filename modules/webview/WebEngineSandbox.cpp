/*
 * Before Qt WebEngine starts, turns its sandbox off through the environment when the process runs
 * as root. The warning is written only on a first call that actually changes the setting.
 */
#include "modules/webview/WebEngineSandbox.h"

#include <unistd.h>

#include <QByteArray>
#include <cstdio>

namespace pelnatro {

namespace {

bool SandboxTurnedOff() {
    return qEnvironmentVariableIntValue("QTWEBENGINE_DISABLE_SANDBOX") != 0 ||
           qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").contains("--no-sandbox");
}

}  // namespace

bool PrepareWebEngineSandbox() {
    static bool prepared = false;
    if (!prepared && ::geteuid() == 0 && !SandboxTurnedOff()) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        std::fputs(
            "pelnatro: warning: running as root, web pages are shown without the web "
            "engine's sandbox\n",
            stderr);
    }
    // Later calls only report; they never touch the environment again, even if the first call
    // changed nothing.
    prepared = true;
    return SandboxTurnedOff();
}

}  // namespace pelnatro
