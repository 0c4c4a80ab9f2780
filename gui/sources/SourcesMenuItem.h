#pragma once
// The settings menu's "Channel sources" item and the dialog it opens (modeless, one at a
// time); after a job that changed the catalogue the window is told to read it again.

#include <QObject>
#include <QStringList>
#include <filesystem>
#include <functional>

#include "gui/sources/SourcesDialog.h"

class QAction;
class QMenu;
class QWidget;

namespace pelnatro {

class SourcesMenuItem : public QObject {
    Q_OBJECT

public:
    // Adds the item to menu; the dialog opens over window for the sources of folder, and
    // reload runs after a job changed the catalogue.
    SourcesMenuItem(QMenu* menu, QWidget* window, std::filesystem::path folder,
                    std::function<void()> reload);

    // The item's and the dialog's texts from lookup.
    void ApplyTexts(const SourcesDialog::TextLookup& lookup);
    // Opens the dialog (or brings it to the front).
    void Show();
    // Opens the dialog and adds location (a playlist's link or file) as a source once the
    // dialog's running job, if any, has ended; several wait their turn.
    void AddLocation(const QString& location);

    QAction* Action() const { return action_; }
    // The dialog once it was opened, else null.
    SourcesDialog* Dialog() const { return dialog_; }

private:
    QWidget* window_;
    std::filesystem::path folder_;
    std::function<void()> reload_;
    SourcesDialog::TextLookup lookup_;
    QAction* action_ = nullptr;
    SourcesDialog* dialog_ = nullptr;
    QStringList waiting_;
};

}  // namespace pelnatro
