/*
 * Builds and drives the sources dialog: a five-column table read afresh from the source list in
 * folder_, a guide line for the selected row, a busy bar, a status line and a row of buttons.
 * Adding, refreshing, accepting and removing go through Start. Start disables the action buttons,
 * runs the job on worker_ and, by a queued call to Finished, brings back a Report and whether the
 * catalogue changed. Finished re-enables the buttons, shows the report and emits CatalogueChanged
 * before JobFinished. Reports are functions of a text lookup, so SetTexts can word the last one
 * again in a new language, while renaming and guide links change the list at once on the window's
 * thread.
 */
#include "gui/sources/SourcesDialog.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <optional>

#include "core/catalogue/StreamLink.h"
#include "core/catalogue/TextFile.h"
#include "core/catalogue/Xmllogging.h"
#include "core/channels/Collation.h"
#include "core/channels/StartLists.h"
#include "core/settings/UserFolders.h"
#include "core/sources/SourceList.h"
#include "core/sources/SourcesUpdate.h"
#include "gui/skins/UiLook.h"
#include "gui/sources/SourcesTexts.h"

namespace pelnatro {

namespace {

// Takes the bytes by length, so the view need not end in a zero byte.
QString Q(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// The UTF-8 bytes of s, as the core's std::string calls take them.
std::string Utf8(const QString& s) {
    return s.toUtf8().toStdString();
}

// The outcomes of a job, one line a source.
std::function<QString(const SourceTextFn&)> Lines(std::vector<SourceOutcome> outcomes,
                                                  bool& changed) {
    // Raises changed when any outcome is Updated; it is never cleared here, so a true set earlier
    // stays true.
    for (const SourceOutcome& o : outcomes) {
        changed = changed || o.result == SourceOutcome::Result::Updated;
    }
    // The report may run later and more than once (each SetTexts rewords it), so it owns the
    // outcomes; two outcomes give two lines joined by a newline.
    return [outcomes = std::move(outcomes)](const SourceTextFn& text) {
        QStringList lines;
        for (const SourceOutcome& o : outcomes) {
            lines << OutcomeText(o, text);
        }
        return lines.join('\n');
    };
}

}  // namespace

// The widgets get object names and are laid out as table, guide line, busy bar, status line and
// buttons, with captions set last.
SourcesDialog::SourcesDialog(std::filesystem::path folder, QWidget* parent)
    : QDialog(parent), folder_(std::move(folder)) {
    setObjectName("SourcesDialog");
    // Five columns, in the order SetTexts labels them and ShowSources fills them: name, location,
    // channels, checked, result.
    table_ = new QTableWidget(0, 5, this);
    table_->setObjectName("SourcesTable");
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // At most one row is selected; SelectedName takes the row of the first selected item.
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    status_ = new QLabel(this);
    status_->setObjectName("SourcesStatus");
    status_->setWordWrap(true);
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    guideLine_ = new QLabel(this);
    guideLine_->setObjectName("SourcesGuideLine");
    guideLine_->setWordWrap(true);
    guideLine_->setTextFormat(Qt::PlainText);
    guideLine_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    progress_ = new QProgressBar(this);
    progress_->setObjectName("SourcesProgress");
    progress_->setRange(0, 0);  // busy: how long a fetch takes is not known
    progress_->setTextVisible(false);
    progress_->hide();

    auto button = [this](QPushButton*& b, const char* name) {
        b = new QPushButton(this);
        b->setObjectName(name);
        // Not auto-default, so Enter does not press whichever button has focus.
        b->setAutoDefault(false);
    };
    button(addLink_, "AddLinkButton");
    button(addFile_, "AddFileButton");
    button(rename_, "RenameButton");
    button(remove_, "RemoveButton");
    button(refresh_, "RefreshButton");
    button(accept_, "AcceptButton");
    button(close_, "CloseButton");
    button(guide_, "GuideButton");
    connect(guide_, &QPushButton::clicked, this, &SourcesDialog::GuideClick);
    connect(table_, &QTableWidget::itemSelectionChanged, this, &SourcesDialog::ShowGuideLine);
    connect(addLink_, &QPushButton::clicked, this, &SourcesDialog::AddLinkClick);
    connect(addFile_, &QPushButton::clicked, this, &SourcesDialog::AddFileClick);
    connect(rename_, &QPushButton::clicked, this, &SourcesDialog::RenameClick);
    connect(remove_, &QPushButton::clicked, this, [this] { RemoveSelected(); });
    connect(refresh_, &QPushButton::clicked, this, [this] {
        // With no row selected Refresh covers every source; with one, only that source.
        if (SelectedName().isEmpty()) {
            RefreshAll();
        } else {
            RefreshSelected();
        }
    });
    connect(accept_, &QPushButton::clicked, this, [this] { AcceptSelected(); });
    connect(close_, &QPushButton::clicked, this, &QDialog::close);

    auto* buttons = new QHBoxLayout;
    // Close stands apart after the stretch, and it is the one button Start leaves enabled while a
    // job runs.
    for (QPushButton* b : {addLink_, addFile_, rename_, guide_, remove_, refresh_, accept_}) {
        buttons->addWidget(b);
    }
    buttons->addStretch();
    buttons->addWidget(close_);
    // Tab goes from the table along the buttons as they stand.
    QWidget* previous = table_;
    for (QPushButton* b :
         {addLink_, addFile_, rename_, guide_, remove_, refresh_, accept_, close_}) {
        setTabOrder(previous, b);
        previous = b;
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_);
    layout->addWidget(guideLine_);
    layout->addWidget(progress_);
    layout->addWidget(status_);
    layout->addLayout(buttons);
    resize(760, 360);
    // No lookup yet: every caption starts as its English default until FollowLook or a caller
    // passes one.
    SetTexts(nullptr);
    ShowSources();
}

SourcesDialog::SourcesDialog(std::filesystem::path folder, const UiLook& look, QWidget* parent)
    : SourcesDialog(std::move(folder), parent) {
    // look must outlive the dialog: FollowLook reads it through this plain pointer on each
    // Changed.
    look_ = &look;
    connect(&look, &UiLook::Changed, this, &SourcesDialog::FollowLook);
    // languageSeen_ starts at 0, so this first call applies the look's language unless its count
    // is also 0.
    FollowLook();
}

void SourcesDialog::FollowLook() {
    // Only a changed language count rewords the dialog; other look changes leave the captions
    // alone.
    if (look_->LanguageCount() != languageSeen_) {
        languageSeen_ = look_->LanguageCount();
        SetTexts(look_->Lookup());
    }
}

SourcesDialog::~SourcesDialog() {
    // The worker's lambda holds this and writes changed_, so the dialog waits here until the
    // thread ends.
    if (worker_.joinable()) {
        worker_.join();
    }
}

QString SourcesDialog::Text(const char* key, const char* english) const {
    // A missing lookup and an empty result both give the English text.
    const std::string looked = lookup_ ? lookup_(key) : std::string();
    return Q(looked.empty() ? std::string_view(english) : std::string_view(looked));
}

// lookup_ is stored first because Text reads it. The table is rebuilt so its result cells follow
// the language, and the last report is reworded only when no job runs, since the status line then
// shows the working text.
void SourcesDialog::SetTexts(const TextLookup& lookup) {
    lookup_ = lookup;
    using namespace texts;
    auto text = [this](const UiText& t) { return Text(t.key.data(), t.text.data()); };
    setWindowTitle(text(kChannelSources));
    table_->setAccessibleName(text(kChannelSources));
    progress_->setAccessibleName(text(kSourceWorking));
    table_->setHorizontalHeaderLabels({text(kSourceName), text(kSourceLocation),
                                       text(kSourceChannels), text(kSourceChecked),
                                       text(kSourceResult)});
    addLink_->setText(text(kAddLink));
    addFile_->setText(text(kAddFile));
    rename_->setText(text(kRenameSource));
    remove_->setText(text(kRemoveSource));
    refresh_->setText(text(kRefreshNow));
    accept_->setText(text(kConfirmEdition));
    guide_->setText(text(kSourceGuideButton));
    close_->setText(text(kSourcesClose));
    ShowSources();
    if (!busy_) {
        ShowReport();
    }
}

void SourcesDialog::ShowSources() {
    // The selection is kept by name, not by row, since rows may move or vanish between reads.
    const QString selected = SelectedName();
    std::vector<PlaylistSource> sources;
    // On a read failure the error goes to the status line and the table empties to zero rows.
    try {
        sources = SourceList(folder_).Sources();
    } catch (const std::exception& e) {
        status_->setText(Q(e.what()));
    }
    table_->setRowCount(static_cast<int>(sources.size()));
    for (int row = 0; row < static_cast<int>(sources.size()); ++row) {
        const PlaylistSource& s = sources[static_cast<std::size_t>(row)];
        // Result cell: the failure text first, then a held edition awaiting confirmation, then OK;
        // a source never checked gets an empty cell.
        QString result = Text(texts::kSourceOk.key.data(), texts::kSourceOk.text.data());
        if (!s.error.empty()) {
            result = FailureText(s.error, [this](const char* key, const char* english) {
                return Text(key, english);
            });
        } else if (s.shrinkPending) {
            result = HeldText(s.shrunkTo, [this](const char* key, const char* english) {
                return Text(key, english);
            });
        } else if (s.checked.empty()) {
            result.clear();
        }
        const QStringList cells = {Q(s.name), Q(s.location), QString::number(s.channels),
                                   Q(s.checked), result};
        for (int column = 0; column < cells.size(); ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            // The tooltip repeats the cell, so a text cut off by its column can still be read.
            item->setToolTip(cells[column]);
            table_->setItem(row, column, item);
        }
    }
    table_->resizeColumnsToContents();
    // SelectSource selects nothing when no row carries the old name.
    if (!selected.isEmpty()) {
        SelectSource(selected);
    }
    // The guide line follows the selection, which may now differ.
    ShowGuideLine();
}

void SourcesDialog::SetGuideProblems(std::function<QString()> problems) {
    // Stored, not called: ShowGuideLine calls it each time it draws, so the line shows the
    // problems as they stand then.
    guideProblems_ = std::move(problems);
    ShowGuideLine();
}

void SourcesDialog::ShowGuideLine() {
    const QString name = SelectedName();
    const PlaylistSource* source = nullptr;
    // Optional because constructing the list may throw; source points into list, so list must live
    // until the links are copied below.
    std::optional<SourceList> list;
    try {
        list.emplace(folder_);
        source = name.isEmpty() ? nullptr : list->Find(Utf8(name));
    } catch (const std::exception&) {
        // The status line says why sources.xml cannot be read.
    }
    // No selection, an unread list or no source by that name: the line is hidden.
    if (source == nullptr) {
        guideLine_->clear();
        guideLine_->hide();
        return;
    }
    QStringList links;
    // The source's own guide link comes first, then those the playlist names.
    if (!source->guideLink.empty()) {
        links << Q(source->guideLink);
    }
    for (const std::string& link : source->playlistGuides) {
        links << Q(link);
    }
    using namespace texts;
    // %1 of the template gets the links joined by commas, e.g. links a and b give "a, b", or the
    // none text when there are no links.
    QString text =
        Text(kSourceGuideLine.key.data(), kSourceGuideLine.text.data())
            .arg(links.isEmpty() ? Text(kSourceGuideNone.key.data(), kSourceGuideNone.text.data())
                                 : links.join(QStringLiteral(", ")));
    // The guide's refusals and failures that concern this source's links, in the dialog's
    // language where their words are known.
    const QString problems = guideProblems_ ? guideProblems_() : QString();
    // A problem line is kept when it contains any of this source's links; lines of other sources
    // are left out, and with no links none is kept.
    for (const QString& line : problems.split(u'\n', Qt::SkipEmptyParts)) {
        if (std::any_of(links.begin(), links.end(),
                        [&line](const QString& link) { return line.contains(link); })) {
            text +=
                u'\n' + GuideProblemText(Utf8(line), [this](const char* key, const char* english) {
                    return Text(key, english);
                });
        }
    }
    guideLine_->setText(text);
    guideLine_->show();
}

bool SourcesDialog::SetGuideLink(const QString& link) {
    const QString name = SelectedName();
    // The link is trimmed; an empty result clears the source's own link rather than being refused.
    const std::string given = Utf8(link.trimmed());
    // No selection or a running job: nothing changes and no message is shown.
    if (name.isEmpty() || busy_) {
        return false;
    }
    // A link IsWebLink rejects is not saved and the refusal goes to the status line.
    if (!given.empty() && !IsWebLink(given)) {
        status_->setText(
            Text(texts::kSourceGuideRefused.key.data(), texts::kSourceGuideRefused.text.data()));
        return false;
    }
    try {
        SourceList list(folder_);
        PlaylistSource* source = list.Find(Utf8(name));
        if (source == nullptr) {
            return false;
        }
        source->guideLink = given;
        list.Save();
    } catch (const std::exception& e) {
        status_->setText(Q(e.what()));
        return false;
    }
    // Redrawing the table also redraws the guide line; then listeners are told to fetch the guide
    // again.
    ShowSources();
    emit GuideLinksChanged();
    return true;
}

void SourcesDialog::GuideClick() {
    const QString name = SelectedName();
    if (name.isEmpty()) {
        return;
    }
    // The prompt shows the current link; a read failure leaves it empty, and SetGuideLink reports
    // the error if the list still cannot be read.
    QString current;
    try {
        const SourceList list(folder_);
        if (const PlaylistSource* source = list.Find(Utf8(name))) {
            current = Q(source->guideLink);
        }
    } catch (const std::exception&) {
    }
    bool ok = false;
    const QString link = QInputDialog::getText(
        this, windowTitle(),
        Text(texts::kSourceGuidePrompt.key.data(), texts::kSourceGuidePrompt.text.data()),
        QLineEdit::Normal, current, &ok);
    // Cancel leaves the link as it is; OK with an empty text clears it.
    if (ok) {
        SetGuideLink(link);
    }
}

void SourcesDialog::SelectSource(const QString& name) {
    for (int row = 0; row < table_->rowCount(); ++row) {
        // Column 0 holds the name; names match exactly and the first match wins.
        if (table_->item(row, 0)->text() == name) {
            table_->selectRow(row);
            return;
        }
    }
}

QString SourcesDialog::SelectedName() const {
    const QList<QTableWidgetItem*> items = table_->selectedItems();
    // The row comes from the first selected item, whatever its column, and the name from that
    // row's first cell.
    return items.isEmpty() ? QString() : table_->item(items.front()->row(), 0)->text();
}

QString SourcesDialog::LastMessage() const {
    return message_;
}

ChangedCatalogue SourcesDialog::TakeCatalogue() {
    // Moves changed_ out, so after the first take its lists are null until another changed job
    // fills it.
    return std::move(changed_);
}

bool SourcesDialog::Start(std::function<Report(bool& changed)> job) {
    // busy_ is set and cleared only on the window's thread, here and in Finished.
    if (busy_) {
        return false;
    }
    // A worker still joinable has already posted Finished, so the join waits only for the thread's
    // last steps.
    if (worker_.joinable()) {
        worker_.join();  // ended already: its report has arrived
    }
    busy_ = true;
    progress_->show();
    status_->setText(Text(texts::kSourceWorking.key.data(), texts::kSourceWorking.text.data()));
    for (QPushButton* b : {addLink_, addFile_, rename_, guide_, remove_, refresh_, accept_}) {
        b->setEnabled(false);
    }
    worker_ = std::thread([this, job = std::move(job)] {
        bool changed = false;
        Report report;
        // A throwing job becomes a report of its message, worded by FailureText like a source's
        // failure; changed keeps whatever the job set before it threw.
        try {
            report = job(changed);
        } catch (const std::exception& e) {
            report = [failure = std::string(e.what())](const SourceTextFn& text) {
                return FailureText(failure, text);
            };
        }
        // Reset on every job so TakeCatalogue never hands out an earlier job's catalogue.
        changed_ = ChangedCatalogue();
        if (changed) {
            // A large catalogue takes a while to read and list: here, not on the window's
            // thread.
            try {
                // Any failure in reading or listing resets changed_, leaving text empty so the
                // window reads the catalogue itself.
                changed_.text = LoadTextFile(folder_ / "DataTV.xml");
                const LocaleCollator collator(UserCollationLocale());
                changed_.lists =
                    std::make_unique<StartLists>(PrepareStartLists(changed_.text, collator));
            } catch (const std::exception&) {
                changed_ = ChangedCatalogue();
            }
        }
        // Queued, so Finished runs on the dialog's thread after changed_ is written; the report
        // moves into the call.
        QMetaObject::invokeMethod(
            this, [this, report = std::move(report), changed] { Finished(report, changed); },
            Qt::QueuedConnection);
    });
    return true;
}

void SourcesDialog::Finished(Report report, bool changed) {
    // busy_ clears before ShowReport and ShowSources, and CatalogueChanged is emitted before
    // JobFinished, so the catalogue is taken before a listener of JobFinished starts another job.
    busy_ = false;
    report_ = std::move(report);
    progress_->hide();
    ShowReport();
    for (QPushButton* b : {addLink_, addFile_, rename_, guide_, remove_, refresh_, accept_}) {
        b->setEnabled(true);
    }
    ShowSources();
    if (changed) {
        emit CatalogueChanged();
    }
    emit JobFinished();
}

void SourcesDialog::ShowReport() {
    // Before any job there is no report and the status line keeps its text.
    if (!report_) {
        return;
    }
    // Worded anew on each call, so LastMessage follows the language of the moment.
    message_ = report_([this](const char* key, const char* english) { return Text(key, english); });
    status_->setText(message_);
}

bool SourcesDialog::AddLocation(const QString& location, const QString& name) {
    // Captures copies of the folder and the UTF-8 strings, not this, since the job runs on the
    // worker. changed is set whatever the outcome, so the catalogue is reread after every add.
    return Start([folder = folder_, l = Utf8(location), n = Utf8(name)](bool& changed) {
        CXMLLog log(folder);
        SourcesUpdate update(folder, log);
        const SourceOutcome o = update.Add(l, n);
        changed = true;
        return Report([o](const SourceTextFn& text) { return OutcomeText(o, text); });
    });
}

bool SourcesDialog::RefreshAll() {
    return Start([folder = folder_](bool& changed) {
        CXMLLog log(folder);
        // Each job builds its own log and updater inside the worker.
        return Lines(SourcesUpdate(folder, log).Refresh(), changed);
    });
}

bool SourcesDialog::RefreshSelected() {
    const std::string name = Utf8(SelectedName());
    if (name.empty()) {
        return false;
    }
    return Start([folder = folder_, name](bool& changed) {
        CXMLLog log(folder);
        return Lines(SourcesUpdate(folder, log).Refresh({name}), changed);
    });
}

bool SourcesDialog::AcceptSelected() {
    const std::string name = Utf8(SelectedName());
    if (name.empty()) {
        return false;
    }
    return Start([folder = folder_, name](bool& changed) {
        CXMLLog log(folder);
        // The same refresh as RefreshSelected, with true as its second argument.
        return Lines(SourcesUpdate(folder, log).Refresh({name}, true), changed);
    });
}

bool SourcesDialog::RemoveSelected() {
    const std::string name = Utf8(SelectedName());
    if (name.empty()) {
        return false;
    }
    return Start([folder = folder_, name](bool& changed) {
        CXMLLog log(folder);
        const std::size_t removed = SourcesUpdate(folder, log).Remove(name);
        // Only a removal of at least one channel counts as a catalogue change; removed 0 leaves
        // the catalogue unread.
        changed = removed > 0;
        return Report(
            [name, removed](const SourceTextFn& text) { return RemovedText(name, removed, text); });
    });
}

void SourcesDialog::RenameSelected(const QString& newName) {
    const QString name = SelectedName();
    // Runs on the window's thread without the worker, but a running job still blocks it.
    if (name.isEmpty() || busy_) {
        return;
    }
    try {
        CXMLLog log(folder_);
        // The new name is trimmed both for the rename and for reselecting, so the renamed row is
        // found.
        SourcesUpdate(folder_, log).Rename(Utf8(name), Utf8(newName.trimmed()));
        ShowSources();
        SelectSource(newName.trimmed());
    } catch (const std::exception& e) {
        // A failure is stored as the report, so it replaces the last job's message and is reworded
        // on a language change like one.
        report_ = [failure = std::string(e.what())](const SourceTextFn& text) {
            return FailureText(failure, text);
        };
        ShowReport();
    }
}

void SourcesDialog::AddLinkClick() {
    bool ok = false;
    const QString link = QInputDialog::getText(
        this, windowTitle(),
        Text(texts::kPlaylistLink.key.data(), texts::kPlaylistLink.text.data()), QLineEdit::Normal,
        QStringLiteral("https://"), &ok);
    if (ok && !link.trimmed().isEmpty()) {
        AddLocation(link.trimmed());
    }
}

void SourcesDialog::AddFileClick() {
    const QString file = QFileDialog::getOpenFileName(this, windowTitle(), QString(),
                                                      QStringLiteral("M3U (*.m3u *.m3u8);;* (*)"));
    if (!file.isEmpty()) {
        AddLocation(file);
    }
}

void SourcesDialog::RenameClick() {
    const QString name = SelectedName();
    if (name.isEmpty()) {
        return;
    }
    bool ok = false;
    const QString newName = QInputDialog::getText(
        this, windowTitle(),
        Text(texts::kSourceNewName.key.data(), texts::kSourceNewName.text.data()),
        QLineEdit::Normal, name, &ok);
    if (ok) {
        RenameSelected(newName);
    }
}

}  // namespace pelnatro
