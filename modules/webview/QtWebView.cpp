#include "modules/webview/QtWebView.h"

#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "core/catalogue/StreamLink.h"
#include "modules/webview/WebEngineSandbox.h"

namespace pelnatro {

namespace {

constexpr char kBlankPage[] = "about:blank";

// True for the addresses the view opens.
bool Allowed(const QUrl& url) {
    if (url.toString() == QLatin1String(kBlankPage)) {
        return true;
    }
    const QByteArray text = url.toString(QUrl::FullyEncoded).toUtf8();
    return IsWebLink(std::string_view(text.constData(), text.size()));
}

// A page that refuses, whoever asks, to leave http, https and the empty page.
class GuardedPage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType /*type*/,
                                 bool /*isMainFrame*/) override {
        return Allowed(url);
    }
};

}  // namespace

QtWebView::QtWebView(QWidget* parent) : WebView(parent), view_(new QWebEngineView(this)) {
    view_->setPage(new GuardedPage(view_));
    view_->setContextMenuPolicy(Qt::NoContextMenu);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    connect(view_, &QWebEngineView::loadStarted, this, &WebView::DownloadBegin);
    connect(view_, &QWebEngineView::loadFinished, this, [this] { emit DownloadComplete(); });
}

void QtWebView::Navigate(const QString& url) {
    const QUrl address(url, QUrl::StrictMode);
    view_->load(address.isValid() && Allowed(address) ? address : QUrl(kBlankPage));
}

}  // namespace pelnatro

// The module's entry (WebView.h).
extern "C" Q_DECL_EXPORT pelnatro::WebView* PelnatroCreateWebView(QWidget* parent, QString* error) {
    try {
        // The engine starts with the first view: as root, without its sandbox.
        pelnatro::PrepareWebEngineSandbox();
        return new pelnatro::QtWebView(parent);
    } catch (const std::exception& failure) {
        if (error != nullptr) {
            *error = QString::fromUtf8(failure.what());
        }
        return nullptr;
    }
}
