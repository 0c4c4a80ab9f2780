#pragma once
// The embedded web view for the catalogue's web-page items. The Qt WebEngine
// implementation lives in a module of its own (ModuleLoader), loaded on the first page.

#include <QString>
#include <QWidget>

namespace pelnatro {

class WebView : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    ~WebView() override;

    // Opens url. Only http, https and "about:blank" are opened; anything else shows the
    // empty page. "about:blank" also ends whatever the previous page played.
    virtual void Navigate(const QString& url) = 0;

signals:
    // A page started and finished loading.
    void DownloadBegin();
    void DownloadComplete();
};

// The module's entry, resolved by name: creates the view in parent, or returns null and
// sets error to a sentence that can be shown to the user.
using CreateWebViewFunction = WebView* (*)(QWidget* parent, QString* error);
inline constexpr char kCreateWebViewSymbol[] = "PelnatroCreateWebView";

}  // namespace pelnatro
