#pragma once
// Qt WebEngine's sandbox and root: Chromium refuses to start as root with its sandbox on
// and ends the whole process. Containers, live systems and CI run as root.

namespace pelnatro {

// Before the engine's first use: when the process runs as root and the sandbox is not
// already turned off through the environment, turns it off (QTWEBENGINE_DISABLE_SANDBOX)
// and writes one warning line on standard error. Does nothing on later calls or for other
// users. Returns whether the engine runs without its sandbox.
bool PrepareWebEngineSandbox();

}  // namespace pelnatro
