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

void PlayerArea::SetURL(const std::string& link) {
    LoadPlayer();
    player_->SetRequestHeaders(Q(userAgent_), Q(referrer_));
    player_->SetURL(Q(link));
}

void PlayerArea::SetRequestHeaders(const std::string& userAgent, const std::string& referrer) {
    userAgent_ = userAgent;
    referrer_ = referrer;
}

void PlayerArea::Navigate(const std::string& url) {
    if (view_ == nullptr && url == kBlankPage) {
        return;  // nothing shown yet, nothing to end
    }
    EnsureView();
    view_->Navigate(Q(url));
}

void PlayerArea::Show() {
    EnsureView();
    FitViewToArea();
    view_->show();
    view_->raise();
}

void PlayerArea::Hide() {
    if (view_ != nullptr) {
        view_->hide();
    }
}

void PlayerArea::ToggleFullScreen() {
    if (player_ != nullptr) {
        player_->ToggleFullScreen();
    }
}

void PlayerArea::EnsureView() {
    if (view_ != nullptr) {
        return;
    }
    view_ = CreateWebView(folder_, area_->parentWidget());
    view_->setObjectName("WebBrowser");
    view_->hide();
    connect(view_, &WebView::DownloadComplete, this, &PlayerArea::DownloadComplete);
    FitViewToArea();
}

void PlayerArea::FitViewToArea() {
    if (view_ != nullptr) {
        view_->setGeometry(area_->geometry());
    }
}

bool PlayerArea::eventFilter(QObject* watched, QEvent* event) {
    if (watched == area_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        FitViewToArea();
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace pelnatro
