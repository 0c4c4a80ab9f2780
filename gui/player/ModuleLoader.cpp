#include "gui/player/ModuleLoader.h"

#include <QCoreApplication>
#include <QLibrary>
#include <string>

namespace pelnatro {

namespace {

std::string Utf8(const QString& text) {
    return text.toUtf8().toStdString();
}

// An English sentence of the messages below in the application's language.
QString Tr(const char* english) {
    return QCoreApplication::translate("ModuleLoader", english);
}

// One module: loaded from its file on first use and kept for the process's life.
struct Module {
    const char* file;
    const char* symbol;
    const char* what;      // what the module holds, for messages (an English text to translate)
    const char* packages;  // what to install on Debian when it does not load
    QFunctionPointer entry = nullptr;
};

Module& MediaPlayerModule() {
    static Module module{kMediaPlayerModule, kCreateMediaPlayerSymbol, "media player", "libmpv2"};
    return module;
}

Module& WebViewModule() {
    static Module module{kWebViewModule, kCreateWebViewSymbol, "web view",
                         "libqt6webenginewidgets6"};
    return module;
}

// The module's entry; loads the module first when needed. Throws ModuleError.
QFunctionPointer Entry(Module& module, const std::filesystem::path& folder) {
    if (module.entry != nullptr) {
        return module.entry;
    }
    const std::filesystem::path file = folder / module.file;
    QLibrary library(QString::fromStdString(file.string()));
    if (!library.load()) {
        throw ModuleError(Utf8(Tr("The %1 module %2 could not be loaded: %3. Install the "
                                  "package %4 (apt install %4).")
                                   .arg(Tr(module.what), QString::fromStdString(file.string()),
                                        library.errorString(), QString(module.packages))));
    }
    QFunctionPointer entry = library.resolve(module.symbol);
    if (entry == nullptr) {
        throw ModuleError(Utf8(Tr("The %1 module %2 has no entry %3: %4. Reinstall the program.")
                                   .arg(Tr(module.what), QString::fromStdString(file.string()),
                                        QString(module.symbol), library.errorString())));
    }
    // The library stays loaded: QLibrary unloads only on an explicit unload().
    module.entry = entry;
    return entry;
}

// The widget the entry made, or ModuleError with the module's own reason.
template <typename Widget>
Widget* Created(const Module& module, Widget* widget, const QString& error) {
    if (widget == nullptr) {
        throw ModuleError(Utf8(Tr("The %1 module %2 could not start: %3.")
                                   .arg(Tr(module.what), QString(module.file),
                                        error.isEmpty() ? Tr("no reason given") : error)));
    }
    return widget;
}

}  // namespace

MediaPlayer* CreateMediaPlayer(const std::filesystem::path& folder, QWidget* parent) {
    Module& module = MediaPlayerModule();
    auto create = reinterpret_cast<CreateMediaPlayerFunction>(Entry(module, folder));
    QString error;
    return Created(module, create(parent, &error), error);
}

WebView* CreateWebView(const std::filesystem::path& folder, QWidget* parent) {
    Module& module = WebViewModule();
    auto create = reinterpret_cast<CreateWebViewFunction>(Entry(module, folder));
    QString error;
    return Created(module, create(parent, &error), error);
}

}  // namespace pelnatro
