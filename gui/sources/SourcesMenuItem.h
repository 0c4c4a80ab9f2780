#pragma once
// The settings menu's "Channel sources" item and the dialog it opens (modeless, one at a
// time); after a job that changed the catalogue the window is told to read it again.

#include <QObject>
#include <QStringList>
#include <filesystem>
#include <functional>

#include "gui/sources/SourcesDialog.h"

class QAction;
class QEvent;
class QMenu;
class QMimeData;
class QWidget;

namespace pelnatro {

class UiLook;

// The playlists a drag carries: local files named .m3u or .m3u8 (as paths) and http(s)
// links (a link dragged from a browser, whatever its name); nothing else.
QStringList PlaylistLocationsOf(const QMimeData* data);

// The settings menu's item; it also takes playlists dropped on the window.
class SourcesMenuItem : public QObject {
    Q_OBJECT

public:
    // Adds the item to menu; the dialog opens over window for the sources of folder, and
    // reload runs after a job changed the catalogue. A playlist dropped on the window is
    // added as a source. The item and the dialog follow look's language (when not null; it
    // must outlive the item).
    SourcesMenuItem(QMenu* menu, QWidget* window, std::filesystem::path folder,
                    std::function<void(ChangedCatalogue catalogue)> reload,
                    const UiLook* look = nullptr);
    // The programme guide: where the dialog finds its last problems, and what to do when a
    // source's guide links changed (fetch them).
    void SetGuide(std::function<QString()> problems, std::function<void()> changed) {
        guideProblems_ = std::move(problems);
        guideChanged_ = std::move(changed);
    }
    // Opens the dialog (or brings it to the front).
    void Show();
    // Opens the dialog and adds location (a playlist's link or file) as a source once the
    // dialog's running job, if any, has ended; several wait their turn.
    void AddLocation(const QString& location);
    // Another program (pelnatro-cli) changed the catalogue or the sources: the window reads
    // them again as after a job, an open dialog shows sources.xml as it stands, and the
    // guide is fetched again.
    void CatalogueChangedElsewhere();

    QAction* Action() const { return action_; }
    // The dialog once it was opened, else null.
    SourcesDialog* Dialog() const { return dialog_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    // Puts look's language on the item when it changed since the item last looked.
    void FollowLook();

private:
    QWidget* window_;
    std::filesystem::path folder_;
    std::function<void(ChangedCatalogue)> reload_;
    const UiLook* look_;
    int languageSeen_ = 0;  // the look's language count the item has followed
    QAction* action_ = nullptr;
    SourcesDialog* dialog_ = nullptr;
    QStringList waiting_;
    std::function<QString()> guideProblems_;
    std::function<void()> guideChanged_;
};

}  // namespace pelnatro
