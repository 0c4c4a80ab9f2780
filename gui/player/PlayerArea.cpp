#include "gui/player/PlayerArea.h"

#include <QEvent>
#include <QVBoxLayout>

#include "gui/player/ModuleLoader.h"

namespace pelnatro {

namespace {

constexpr char kBlankPage[] = "about:blank";

QString Q(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

PlayerArea::PlayerArea(std::filesystem::path folder, QWidget* area)
    : QObject(area), folder_(std::move(folder)), area_(area) {
    area_->installEventFilter(this);
}

void PlayerArea::LoadPlayer() {
    if (player_ != nullptr) {
        return;
    }
    player_ = CreateMediaPlayer(folder_, area_);
    auto* layout = new QVBoxLayout(area_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(player_);
    player_->show();
    connect(player_, &MediaPlayer::Buffering, this, &PlayerArea::Buffering);
    connect(player_, &MediaPlayer::Reconnecting, this, &PlayerArea::Reconnecting);
    connect(player_, &MediaPlayer::MediaError, this, &PlayerArea::MediaError);
    connect(player_, &MediaPlayer::CurrentItemChange, this, &PlayerArea::CurrentItemChange);
}

void PlayerArea::SetTitle(const std::string& name) {
    LoadPlayer();
    player_->SetTitle(Q(name));
}

void PlayerArea::SetURL(const std::string& link) {
    LoadPlayer();
    player_->SetURL(Q(link));
}

void PlayerArea::Navigate(const std::string& url) {
    if (view_ == nullptr && url == kBlankPage) {
        return;  // nothing shown yet, nothing to end
    }
    if (EnsureView()) {
        view_->Navigate(Q(url));
    }
}

void PlayerArea::Show() {
    FitViewToArea();
    if (!EnsureView()) {
        viewFailure_->show();
        viewFailure_->raise();
        return;
    }
    view_->show();
    view_->raise();
}

void PlayerArea::Hide() {
    if (view_ != nullptr) {
        view_->hide();
    }
    if (viewFailure_ != nullptr) {
        viewFailure_->hide();
    }
}

QString PlayerArea::ViewFailure() const {
    return viewFailure_ != nullptr ? viewFailure_->text() : QString();
}

void PlayerArea::ToggleFullScreen() {
    if (player_ != nullptr) {
        player_->ToggleFullScreen();
    }
}

bool PlayerArea::EnsureView() {
    if (view_ != nullptr) {
        return true;
    }
    try {
        view_ = CreateWebView(folder_, area_->parentWidget());
    } catch (const ModuleError& error) {
        // Said where the page would be, each time one is asked for.
        if (viewFailure_ == nullptr) {
            viewFailure_ = new QLabel(area_->parentWidget());
            viewFailure_->setObjectName("WebBrowserFailure");
            viewFailure_->setAlignment(Qt::AlignCenter);
            viewFailure_->setWordWrap(true);
            viewFailure_->setTextFormat(Qt::PlainText);
            viewFailure_->setMargin(24);
            viewFailure_->setAutoFillBackground(true);
            viewFailure_->hide();
        }
        viewFailure_->setText(
            tr("The web page cannot be shown.\n\n%1").arg(QString::fromUtf8(error.what())));
        FitViewToArea();
        return false;
    }
    view_->setObjectName("WebBrowser");
    view_->hide();
    connect(view_, &WebView::DownloadComplete, this, &PlayerArea::DownloadComplete);
    FitViewToArea();
    return true;
}

void PlayerArea::FitViewToArea() {
    if (view_ != nullptr) {
        view_->setGeometry(area_->geometry());
    }
    if (viewFailure_ != nullptr) {
        viewFailure_->setGeometry(area_->geometry());
    }
}

bool PlayerArea::eventFilter(QObject* watched, QEvent* event) {
    if (watched == area_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        FitViewToArea();
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace pelnatro
