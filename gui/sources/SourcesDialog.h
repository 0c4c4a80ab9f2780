#pragma once
// The "Channel sources" dialog: the playlists whose channels join the catalogue, each with
// its last result, and adding (a link or a file), renaming, removing, refreshing and
// accepting a shrunken edition. Fetching and merging run on a worker thread that reports
// back by a queued call, so the window answers all along; a busy bar shows the work.

#include <QDialog>
#include <QString>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "core/channels/StartLists.h"
#include "gui/sources/SourceResultText.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace pelnatro {

// The catalogue as a job left it, read and listed on the worker: the window takes it
// without reading the file on its own thread.
struct ChangedCatalogue {
    std::string text;  // "" when it could not be read (the window then reads it itself)
    std::unique_ptr<StartLists> lists;
};

class UiLook;

class SourcesDialog : public QDialog {
    Q_OBJECT

public:
    // The text of a localizer key; "" when there is none (the English default is shown).
    using TextLookup = std::function<std::string(std::string_view key)>;

    // The sources of folder (sources.xml, DataTV.xml, favourites.xml, Log.xml).
    explicit SourcesDialog(std::filesystem::path folder, QWidget* parent = nullptr);
    // The same dialog following look's language (look must outlive it).
    SourcesDialog(std::filesystem::path folder, const UiLook& look, QWidget* parent = nullptr);
    // Waits for a running job (its fetches are bounded by their time limits).
    ~SourcesDialog() override;

    // Sets the captions from lookup.
    void SetTexts(const TextLookup& lookup);
    // Shows sources.xml as it stands.
    void ShowSources();

    // The actions of the buttons, without their prompts. Each starts a job unless one runs
    // (then it does nothing and returns false).
    bool AddLocation(const QString& location, const QString& name = QString());
    bool RefreshAll();
    bool RefreshSelected();
    bool AcceptSelected();
    bool RemoveSelected();
    // Renames the selected source at once (no worker: sources.xml alone changes).
    void RenameSelected(const QString& newName);
    // Selects the row of the source named name.
    void SelectSource(const QString& name);
    // Sets the selected source's own programme guide link ("" for none) at once; false, with
    // the refusal in the status line, for a link that is not http or https or while a job
    // runs.
    bool SetGuideLink(const QString& link);
    // Where the line under the table finds the guide's last problems, one a line, each
    // naming its link.
    void SetGuideProblems(std::function<QString()> problems);

    // Whether a job runs.
    bool Busy() const { return busy_; }
    // The last job's message (each source's outcome, or what failed).
    QString LastMessage() const;
    // After CatalogueChanged: the catalogue the job left (taken once).
    ChangedCatalogue TakeCatalogue();

signals:
    // A job changed the catalogue: the window should read it again.
    void CatalogueChanged();
    // A job ended (after CatalogueChanged, when it changed the catalogue).
    void JobFinished();
    // A source's guide link was set: the guide should be fetched again.
    void GuideLinksChanged();

private slots:
    // Puts look's language on the dialog when it changed since the dialog last looked.
    void FollowLook();

private:
    // What a job found, put in words on the dialog's thread in the language of the moment.
    using Report = std::function<QString(const SourceTextFn& text)>;
    // Runs job on the worker; it returns its report and whether the catalogue changed.
    bool Start(std::function<Report(bool& changed)> job);
    void Finished(Report report, bool changed);
    // The last job's report in the current language on the status line.
    void ShowReport();
    QString SelectedName() const;
    QString Text(const char* key, const char* english) const;
    void AddLinkClick();
    void AddFileClick();
    void RenameClick();
    void GuideClick();
    // The selected source's guide links and what went wrong with them.
    void ShowGuideLine();

    std::filesystem::path folder_;
    TextLookup lookup_;
    QTableWidget* table_ = nullptr;
    QLabel* status_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* addLink_ = nullptr;
    QPushButton* addFile_ = nullptr;
    QPushButton* rename_ = nullptr;
    QPushButton* remove_ = nullptr;
    QPushButton* refresh_ = nullptr;
    QPushButton* accept_ = nullptr;
    QPushButton* close_ = nullptr;
    QPushButton* guide_ = nullptr;
    QLabel* guideLine_ = nullptr;
    std::function<QString()> guideProblems_;
    bool busy_ = false;
    QString message_;
    Report report_;
    // Written by the worker before it reports, read after the report arrives.
    ChangedCatalogue changed_;
    std::thread worker_;
    const UiLook* look_ = nullptr;
    int languageSeen_ = 0;  // the look's language count the dialog has followed
};

}  // namespace pelnatro
