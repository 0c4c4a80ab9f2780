#pragma once
// Loads the heavy player modules (libmpv, Qt WebEngine) from the program's folder on
// first use, so that the program starts without them.

#include <QString>
#include <QWidget>
#include <filesystem>
#include <stdexcept>

#include "modules/api/MediaPlayer.h"
#include "modules/api/WebView.h"

namespace pelnatro {

// A module that could not be loaded or could not create its widget; what() says what
// failed and what to install.
class ModuleError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// File names of the modules, beside the executable.
inline constexpr char kMediaPlayerModule[] = "libpelnatro_mpv.so";
inline constexpr char kWebViewModule[] = "libpelnatro_webview.so";

// Loads folder's media player module and creates the player in parent. Throws ModuleError.
MediaPlayer* CreateMediaPlayer(const std::filesystem::path& folder, QWidget* parent);
// Loads folder's web view module and creates the view in parent. Throws ModuleError.
WebView* CreateWebView(const std::filesystem::path& folder, QWidget* parent);

}  // namespace pelnatro
