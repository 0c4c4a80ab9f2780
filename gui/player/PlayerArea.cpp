/*
 * Manages the player area: a media player loaded into the area on first use, and a web view laid
 * over it as a sibling. When the web module cannot load, a label in the same place shows why. The
 * area's own events keep the view and label fitted to it. The web view's widgets are watched for
 * drags of channel rows, and a drop emits ChannelDropped.
 */
#include "gui/player/PlayerArea.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QVBoxLayout>
#include <optional>

#include "gui/QtText.h"
#include "gui/player/ModuleLoader.h"
#include "gui/window/ChannelDropArea.h"

namespace pelnatro {

namespace {

constexpr char kBlankPage[] = "about:blank";

}  // namespace

PlayerArea::PlayerArea(std::filesystem::path folder, QWidget* area)
    : QObject(area), folder_(std::move(folder)), area_(area) {
    // The area is watched for resizes and moves, and the view's widgets are later watched for
    // drops through the same filter.
    area_->installEventFilter(this);
}

void PlayerArea::PrepareSurface() {
    // Done only when contexts are shared, and only once: the surface's object name lets a second
    // call find it and stop.
    if (!QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts) ||
        area_->findChild<QOpenGLWidget*>(QStringLiteral("PlayerSurface")) != nullptr) {
        return;
    }
    // The offscreen platform draws into memory: it maps nothing, so nothing is re-created
    // there (and its first drawing of a window with an OpenGL child fails).
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        return;
    }
    // Only where OpenGL can be had: a window made for it on a platform without it could not
    // be drawn at all.
    const QOpenGLContext* shared = QOpenGLContext::globalShareContext();
    if (shared == nullptr || !shared->isValid()) {
        // A throwaway context tests whether OpenGL can be had at all when no valid shared context
        // exists.
        QOpenGLContext probe;
        if (!probe.create()) {
            return;
        }
    }
    auto* surface = new QOpenGLWidget(area_);
    surface->setObjectName(QStringLiteral("PlayerSurface"));
    // The surface is hidden and one pixel in size, so it never shows anything itself.
    surface->setGeometry(0, 0, 1, 1);
    surface->hide();
}

void PlayerArea::LoadPlayer() {
    if (player_ != nullptr) {
        return;
    }
    // CreateMediaPlayer throws ModuleError, which is not caught here. player_ then stays null, and
    // the next SetTitle or SetURL tries the load again.
    player_ = CreateMediaPlayer(folder_, area_);
    auto* layout = new QVBoxLayout(area_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(player_);
    player_->show();
    // A caption set before the player existed was kept in caption_ and is applied now.
    player_->SetCaption(caption_);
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
    // The latest headers are applied before every link, so SetRequestHeaders affects only the next
    // SetURL.
    player_->SetRequestHeaders(Q(userAgent_), Q(referrer_), Q(origin_));
    player_->SetURL(Q(link));
}

void PlayerArea::SetRequestHeaders(const std::string& userAgent, const std::string& referrer,
                                   const std::string& origin) {
    userAgent_ = userAgent;
    referrer_ = referrer;
    origin_ = origin;
}

void PlayerArea::Navigate(const std::string& url) {
    // A blank page with no view yet is skipped, so merely clearing the page never loads the web
    // module.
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
        // EnsureView only fails after making the label, so viewFailure_ is never null here.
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
    // Empty until a web view has failed to load.
    return viewFailure_ != nullptr ? viewFailure_->text() : QString();
}

void PlayerArea::ToggleFullScreen() {
    if (player_ != nullptr) {
        player_->ToggleFullScreen();
    }
}

void PlayerArea::SetCaption(const QString& text) {
    caption_ = text;
    if (player_ != nullptr) {
        player_->SetCaption(text);
    }
}

bool PlayerArea::EnsureView() {
    if (view_ != nullptr) {
        return true;
    }
    try {
        // The view's parent is the area's parent, so it lies over the area in the same coordinates
        // that FitViewToArea copies.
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
        viewFailure_->setText(tr("The web page cannot be shown.") + QStringLiteral("\n\n") +
                              QString::fromUtf8(error.what()));
        FitViewToArea();
        return false;
    }
    view_->setObjectName("WebBrowser");
    view_->hide();
    connect(view_, &WebView::DownloadComplete, this, &PlayerArea::DownloadComplete);
    // Drops land on the widget under the pointer, which the web view makes inside itself.
    view_->setAcceptDrops(true);
    // Widgets the view creates later are caught through ChildAdded in eventFilter.
    WatchDrops(view_);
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

void PlayerArea::WatchDrops(QObject* object) {
    object->installEventFilter(this);
    for (QObject* child : object->children()) {
        if (child->isWidgetType()) {
            WatchDrops(child);
        }
    }
}

bool PlayerArea::DropEvent(QEvent* event) {
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            // Only drags that carry a channel row are taken. Any other drag is left to the page.
            if (!DraggedChannelRow(drag->mimeData())) {
                return false;  // the page's own drops
            }
            drag->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const std::optional<int> row = DraggedChannelRow(drop->mimeData());
            if (!row) {
                return false;
            }
            drop->acceptProposedAction();
            // The row is emitted only after the drop is accepted.
            emit ChannelDropped(*row);
            return true;
        }
        default:
            return false;
    }
}

bool PlayerArea::eventFilter(QObject* watched, QEvent* event) {
    if (watched != area_) {
        // New child widgets of a watched view widget are watched in turn, keeping the whole view
        // tree covered.
        if (event->type() == QEvent::ChildAdded) {
            QObject* child = static_cast<QChildEvent*>(event)->child();
            if (child->isWidgetType()) {
                WatchDrops(child);
            }
        }
        if (DropEvent(event)) {
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
    // A resize or move of the area refits the view and the failure label over it.
    if (watched == area_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        FitViewToArea();
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace pelnatro
