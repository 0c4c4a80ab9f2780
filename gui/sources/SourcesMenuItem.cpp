/*
 * Puts the sources action in a menu and makes the window a drop target for playlist files and web
 * links, both leading to one SourcesDialog made on first use and parented to the window. Dropped
 * locations go to the dialog; those it refuses while a job runs wait in waiting_, and each
 * JobFinished starts the next. The dialog's catalogue changes go to reload_ with the catalogue the
 * job read, and both new catalogues and guide link changes call guideChanged_.
 */
#include "gui/sources/SourcesMenuItem.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include "gui/skins/UiLook.h"
#include "gui/sources/SourcesTexts.h"

namespace pelnatro {

SourcesMenuItem::SourcesMenuItem(QMenu* menu, QWidget* window, std::filesystem::path folder,
                                 std::function<void(ChangedCatalogue)> reload, const UiLook* look)
    : QObject(window),
      window_(window),
      folder_(std::move(folder)),
      reload_(std::move(reload)),
      look_(look) {
    // The English caption first; FollowLook replaces it when a look is given.
    action_ = menu->addAction(QString::fromUtf8(texts::kChannelSources.text.data()));
    action_->setObjectName("Sources1");
    connect(action_, &QAction::triggered, this, &SourcesMenuItem::Show);
    // Drops its parts do not take (a channel row on the player) reach the window.
    window_->setAcceptDrops(true);
    // The filter sees the window's drag and drop events before the window's own handlers.
    window_->installEventFilter(this);
    if (look_ != nullptr) {
        connect(look_, &UiLook::Changed, this, &SourcesMenuItem::FollowLook);
        FollowLook();
    }
}

void SourcesMenuItem::FollowLook() {
    if (look_->LanguageCount() != languageSeen_) {
        languageSeen_ = look_->LanguageCount();
        action_->setText(look_->Text(texts::kChannelSources));
    }
}

QStringList PlaylistLocationsOf(const QMimeData* data) {
    QStringList locations;
    if (data == nullptr || !data->hasUrls()) {
        return locations;
    }
    for (const QUrl& url : data->urls()) {
        const QString scheme = url.scheme().toLower();
        if (url.isLocalFile()) {
            const QString path = url.toLocalFile();
            if (path.endsWith(".m3u", Qt::CaseInsensitive) ||
                path.endsWith(".m3u8", Qt::CaseInsensitive)) {
                locations << path;
            }
        } else if ((scheme == "http" || scheme == "https") && !url.host().isEmpty()) {
            // FullyEncoded keeps percent escapes in the link handed to the dialog.
            locations << url.toString(QUrl::FullyEncoded);
        }
    }
    return locations;
}

bool SourcesMenuItem::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_) {
        return false;
    }
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            // Drags with no playlist location pass on to the window, so its other drops still
            // work.
            if (!PlaylistLocationsOf(drag->mimeData()).isEmpty()) {
                drag->acceptProposedAction();
                return true;
            }
            return false;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const QStringList locations = PlaylistLocationsOf(drop->mimeData());
            if (locations.isEmpty()) {
                return false;
            }
            drop->acceptProposedAction();
            for (const QString& location : locations) {
                // Each location in turn; while one job runs the rest wait in waiting_.
                AddLocation(location);
            }
            return true;
        }
        default:
            return false;
    }
}

void SourcesMenuItem::Show() {
    // Made once and kept, so these connections are made only once.
    if (dialog_ == nullptr) {
        dialog_ = look_ != nullptr ? new SourcesDialog(folder_, *look_, window_)
                                   : new SourcesDialog(folder_, window_);
        dialog_->SetGuideProblems(guideProblems_);
        connect(dialog_, &SourcesDialog::CatalogueChanged, this, [this] {
            if (reload_) {
                reload_(dialog_->TakeCatalogue());
            }
            // A new edition may name other guide links.
            if (guideChanged_) {
                guideChanged_();
            }
        });
        connect(dialog_, &SourcesDialog::GuideLinksChanged, this, [this] {
            if (guideChanged_) {
                guideChanged_();
            }
        });
        connect(dialog_, &SourcesDialog::JobFinished, this, [this] {
            // One waiting location per finished job; a refused AddLocation leaves it at the front.
            if (!waiting_.isEmpty() && dialog_->AddLocation(waiting_.front())) {
                waiting_.removeFirst();
            }
        });
    }
    // Rereads the list on each show, since files may have changed while the dialog was hidden.
    dialog_->ShowSources();
    dialog_->show();
    dialog_->raise();
    dialog_->activateWindow();
    // A window just shown may still be mapped and activated over it: once more, later.
    QTimer::singleShot(300, dialog_, [dialog = dialog_] {
        dialog->raise();
        dialog->activateWindow();
    });
}

}  // namespace pelnatro

namespace pelnatro {

void SourcesMenuItem::AddLocation(const QString& location) {
    // Shows the dialog first so dialog_ exists.
    Show();
    if (!dialog_->AddLocation(location)) {
        waiting_.append(location);
    }
}

void SourcesMenuItem::CatalogueChangedElsewhere() {
    if (reload_) {
        // An empty catalogue leaves the reading to reload_.
        reload_(ChangedCatalogue());  // read by the window itself
    }
    // While a job runs the table is left alone; Finished redraws it.
    if (dialog_ != nullptr && !dialog_->Busy()) {
        dialog_->ShowSources();
    }
    if (guideChanged_) {
        guideChanged_();
    }
}

}  // namespace pelnatro
