#pragma once
// The web view over Qt WebEngine. It opens http, https and "about:blank" only, and a page
// cannot lead it anywhere else.

#include "modules/api/WebView.h"

class QWebEngineView;

namespace pelnatro {

class QtWebView final : public WebView {
    Q_OBJECT
public:
    // An empty page until the first Navigate.
    explicit QtWebView(QWidget* parent);

    // Anything but an http or https address or "about:blank" shows the empty page.
    void Navigate(const QString& url) override;

private:
    QWebEngineView* view_;
};

}  // namespace pelnatro
