#include "gui/sources/SourcesMenuItem.h"

#include <QAction>
#include <QMenu>
#include <QTimer>

#include "gui/sources/SourcesTexts.h"

namespace pelnatro {

SourcesMenuItem::SourcesMenuItem(QMenu* menu, QWidget* window, std::filesystem::path folder,
                                 std::function<void()> reload)
    : QObject(window), window_(window), folder_(std::move(folder)), reload_(std::move(reload)) {
    action_ = menu->addAction(QString::fromUtf8(texts::kChannelSources.text.data()));
    action_->setObjectName("Sources1");
    connect(action_, &QAction::triggered, this, &SourcesMenuItem::Show);
}

void SourcesMenuItem::ApplyTexts(const SourcesDialog::TextLookup& lookup) {
    lookup_ = lookup;
    const std::string text = lookup ? lookup(texts::kChannelSources.key) : std::string();
    action_->setText(
        QString::fromStdString(text.empty() ? std::string(texts::kChannelSources.text) : text));
    if (dialog_ != nullptr) {
        dialog_->SetTexts(lookup_);
    }
}

void SourcesMenuItem::Show() {
    if (dialog_ == nullptr) {
        dialog_ = new SourcesDialog(folder_, window_);
        dialog_->SetTexts(lookup_);
        connect(dialog_, &SourcesDialog::CatalogueChanged, this, [this] {
            if (reload_) {
                reload_();
            }
        });
        connect(dialog_, &SourcesDialog::JobFinished, this, [this] {
            if (!waiting_.isEmpty() && dialog_->AddLocation(waiting_.front())) {
                waiting_.removeFirst();
            }
        });
    }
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
    Show();
    if (!dialog_->AddLocation(location)) {
        waiting_.append(location);
    }
}

}  // namespace pelnatro
