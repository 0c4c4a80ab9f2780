/*
 * Wires the programme guide into the main window's channel list, player bar, row menu and search.
 * The constructor connects model resets and row removals, guide changes, playback changes,
 * selection changes and a 30 s tick to the refresh methods, and hands the delegate and the search
 * proxy callbacks into this object. RowInfo builds per-row facts lazily: on its first call after
 * Invalidate it holds the browser's row records, indexes them by name and sizes rows_, then
 * matches each row to a guide channel, link and logo only when that row is first asked for.
 * UpdateLine draws the selected row's now-and-next into the label that PlaceList sets under the
 * list. Start begins the controller, the tick and the recorder, at most once.
 */
#include "gui/guide/WindowGuide.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QPalette>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <unordered_map>
#include <utility>

#include "core/catalogue/CatalogueText.h"
#include "core/catalogue/DisplayText.h"
#include "core/guide/ChannelGuide.h"
#include "core/guide/NameFolding.h"
#include "gui/guide/GuideController.h"
#include "gui/guide/LogoCache.h"
#include "gui/guide/ScheduleDialog.h"
#include "gui/guide/ScheduledRecorder.h"
#include "gui/player/PlayerArea.h"
#include "gui/window/ChannelBrowser.h"
#include "gui/window/ChannelListDelegate.h"
#include "gui/window/ChannelListModel.h"
#include "gui/window/ChannelListView.h"
#include "gui/window/ChannelSearchProxy.h"
#include "gui/window/PlaybackController.h"

namespace pelnatro {

namespace {
// The line and the hints follow the clock this often.
constexpr int kTickMs = 30000;
// Number of days of programmes each schedule dialog is given.
constexpr int kScheduleDays = 7;
}  // namespace

WindowGuide::WindowGuide(Parts parts, const std::filesystem::path& folder, bool canRecord,
                         QObject* parent)
    : QObject(parent),
      parts_(std::move(parts)),
      controller_(std::make_unique<GuideController>(folder)),
      logos_(std::make_unique<LogoCache>(LogoCache::DefaultFolder(), kLogoHeight)),
      line_(new QLabel(parts_.panel)),
      scheduleAction_(new QAction(this)) {
    // Without the recorder, recorder_ stays null: Recorder() returns null, Start skips it and
    // schedule dialogs get an empty record callback.
    if (canRecord) {
        recorder_ = std::make_unique<ScheduledRecorder>(*parts_.settings);
        // Missed and failed recordings are told on stderr and to the window, which says them
        // without a box that stops the user.
        connect(recorder_.get(), &ScheduledRecorder::Reported, this, [this](const QString& text) {
            // Local 8-bit encoding so the text reads right on the terminal.
            std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
            // The report hook is optional; without it the message goes only to stderr.
            if (parts_.report) {
                parts_.report(text);
            }
        });
    }
    line_->setObjectName("GuideLine");
    line_->setWordWrap(false);
    // Plain text, so characters in programme titles that look like markup are shown as they are.
    line_->setTextFormat(Qt::PlainText);
    line_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont small = line_->font();
    small.setPixelSize(10);
    line_->setFont(small);
    // Stays hidden until PlaceList finds a guide with channels and room under the list.
    line_->hide();

    scheduleAction_->setObjectName("GuideSchedule1");
    scheduleAction_->setShortcut(QKeySequence(QStringLiteral("Ctrl+G")));
    scheduleAction_->setShortcutContext(Qt::WidgetShortcut);
    parts_.rowMenu->addSeparator();
    parts_.rowMenu->addAction(scheduleAction_);
    connect(scheduleAction_, &QAction::triggered, this, &WindowGuide::ShowScheduleOfSelected);
    // Sets the action's text and words_ before any hint is built.
    ApplyTexts();

    ChannelListModel& model = parts_.browser->Model();
    // Either signal shifts or drops rows, so the cached row facts and records no longer match the
    // model.
    connect(&model, &QAbstractItemModel::modelReset, this, &WindowGuide::Invalidate);
    connect(&model, &QAbstractItemModel::rowsRemoved, this, &WindowGuide::Invalidate);
    connect(controller_.get(), &GuideController::GuideChanged, this, [this] {
        // The folded titles are keyed by text ids of the guide that was replaced, so they are
        // dropped.
        foldedTitles_.clear();
        Invalidate();
        UpdatePlaying();
        parts_.list->viewport()->update();
        // The list gives room to the line from now on.
        if (listRect_.isValid() && parts_.relayout) {
            parts_.relayout();
        }
    });
    // A channel started: the player's bar shows its programme.
    connect(parts_.playback, &PlaybackController::Changed, this, [this] { UpdateCaption(); });
    // Repaints the list when a logo arrives; the delegate then asks LogoOf again and gets the
    // picture.
    connect(logos_.get(), &LogoCache::LogoReady, parts_.list->viewport(),
            qOverload<>(&QWidget::update));
    connect(parts_.list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &WindowGuide::UpdateLine);
    parts_.list->installEventFilter(this);
    tick_.setInterval(kTickMs);
    // Programmes change with the clock, so the line, the player's caption and the painted hints
    // are refreshed.
    connect(&tick_, &QTimer::timeout, this, [this] {
        UpdateLine();
        UpdatePlaying();
        parts_.list->viewport()->update();
    });
    parts_.delegate->SetLogoSource([this](int row) { return LogoOf(row); });
    parts_.search->SetExtraMatches(
        [this](const std::string& text) { return RowsWithProgramme(text); });
}

void WindowGuide::ApplyTexts() {
    scheduleAction_->setText(tr("Programme guide…"));
    words_.now = tr("Now: %1").toStdString();
    words_.run = tr("(%1 min of %2)").toStdString();
    words_.next = tr("Next: %1").toStdString();
    UpdateCaption();
    UpdateLine();
}

WindowGuide::~WindowGuide() = default;

bool WindowGuide::event(QEvent* event) {
    // The window passes the application's language change on to its children.
    if (event->type() == QEvent::LanguageChange) {
        ApplyTexts();
    }
    return QObject::event(event);
}

bool WindowGuide::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parts_.list &&
        (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)) {
        // Once every widget has taken the new style: the line's own palette is one of them.
        QMetaObject::invokeMethod(this, &WindowGuide::UpdateLine, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void WindowGuide::Start() {
    // Later calls do nothing, so the controller, tick and recorder start once.
    if (started_) {
        return;
    }
    started_ = true;
    controller_->Start();
    tick_.start();
    if (recorder_) {
        recorder_->Start();
    }
}

void WindowGuide::Invalidate() {
    recordsReady_ = false;
    rows_.clear();
    recordOf_.clear();
    // The views in recordOf_ point into records_, so the map is cleared before the records are
    // released.
    records_.reset();
    UpdateLine();
}

const WindowGuide::Row* WindowGuide::RowInfo(int row) {
    const ChannelListModel& model = parts_.browser->Model();
    if (row < 0 || row >= model.rowCount()) {
        return nullptr;
    }
    const GuideStore& guide = *controller_->Guide();
    if (!recordsReady_) {
        // The records the rows show, kept while the rows stand. Without a guide and
        // without a picture link in the records there is nothing to find.
        records_ = parts_.browser->HeldRowRecords();
        recordOf_.clear();
        // With no guide channels and no logo field in any record, no row can match, so the map
        // stays empty and every row keeps channel -1 and no logo.
        if (!guide.Channels().empty() ||
            records_->find("<" + std::string(kLogoField) + ">") != std::string::npos) {
            // The last record of a name speaks for its rows, as the description hint does.
            RecordScanner scanner(*records_);
            for (std::string_view r; scanner.Next(r);) {
                // A later record with the same name overwrites an earlier one, so the last one
                // wins.
                recordOf_[FieldValue(r, "name")] = r;
            }
        }
        // One unmatched Row per model name; each is filled on its first request below.
        rows_.assign(model.Names().size(), Row{});
        recordsReady_ = true;
    }
    Row& info = rows_[static_cast<std::size_t>(row)];
    if (!info.ready) {
        // Each row is matched when first asked for: painting asks only for the rows shown.
        info.ready = true;
        auto found = recordOf_.find(model.Names()[static_cast<std::size_t>(row)]);
        if (found != recordOf_.end()) {
            // A record the guide has no channel for gives channel -1, which HintOf and the
            // schedule treat as "nothing in the guide".
            std::optional<std::size_t> channel = GuideChannelOfRecord(guide, found->second);
            info.channel = channel ? static_cast<int>(*channel) : -1;
            info.link = DisplayForm(FieldValue(found->second, "link"));
            info.logo = QString::fromStdString(ChannelLogoLink(guide, found->second));
        }
    }
    return &info;
}

QString WindowGuide::HintOf(int row) {
    const Row* info = RowInfo(row);
    // No such row, or a row the guide does not know, gives an empty hint.
    if (info == nullptr || info->channel < 0) {
        return {};
    }
    return QString::fromStdString(NowAndNextText(*controller_->Guide(),
                                                 static_cast<std::size_t>(info->channel),
                                                 controller_->Now(), words_));
}

QPixmap WindowGuide::LogoOf(int row) {
    const Row* info = RowInfo(row);
    return info == nullptr ? QPixmap() : logos_->Logo(info->logo);
}

const WindowGuide::Row* WindowGuide::RowOfName(const std::string& storedName) {
    const std::vector<std::string>& names = parts_.browser->Model().Names();
    // Linear search; the first row with that stored name is used.
    auto at = std::find(names.begin(), names.end(), storedName);
    return at == names.end() ? nullptr : RowInfo(static_cast<int>(at - names.begin()));
}

QString WindowGuide::TitleOnNow(const std::string& storedName) {
    // An empty name means nothing is playing.
    if (storedName.empty()) {
        return {};
    }
    const GuideStore& guide = *controller_->Guide();
    const Row* row = RowOfName(storedName);
    std::optional<std::size_t> channel;
    // A row that was matched to no channel gives no title; only a name that no row shows falls
    // back to a guide lookup by its display form.
    if (row != nullptr && row->channel >= 0) {
        channel = static_cast<std::size_t>(row->channel);
    } else if (row == nullptr) {
        channel = guide.FindChannel("", DisplayForm(storedName));
    }
    if (!channel) {
        return {};
    }
    const GuideProgramme* on = guide.NowAndNextOf(*channel, controller_->Now()).now;
    return on == nullptr ? QString() : QString::fromStdString(std::string(guide.Text(on->title)));
}

QString WindowGuide::LogoFileLink(const std::string& storedName) {
    const Row* row = RowOfName(storedName);
    // A link is given only once the cache holds a non-null picture for the row's logo.
    if (row == nullptr || row->logo.isEmpty() || logos_->Logo(row->logo).isNull()) {
        return {};
    }
    return QUrl::fromLocalFile(QString::fromStdString(logos_->FileOf(row->logo).string()))
        .toString();
}

void WindowGuide::UpdateCaption() {
    const QString title = TitleOnNow(parts_.playback->State().playingName);
    // An empty title clears the caption instead of showing "Now: ".
    parts_.player->SetCaption(title.isEmpty() ? QString() : tr("Now: %1").arg(title));
}

void WindowGuide::UpdatePlaying() {
    UpdateCaption();
    if (parts_.playingChanged) {
        parts_.playingChanged();
    }
}

std::vector<int> WindowGuide::RowsWithProgramme(const std::string& text) {
    std::vector<int> rows;
    const std::string folded = FoldChannelName(text);
    const int count = parts_.browser->Model().rowCount();
    // RowInfo(0) is null only for an empty model; otherwise this call builds the cache, so the
    // RowInfo(row) calls in the loop below return rows, not null.
    if (folded.empty() || controller_->Guide()->Channels().empty() || !RowInfo(0)) {
        return rows;
    }
    const GuideStore& guide = *controller_->Guide();
    const GuideSeconds now = controller_->Now();
    auto matches = [&](const GuideProgramme* p) {
        if (p == nullptr) {
            return false;
        }
        // Each title id is folded once per guide; later searches reuse the folded text.
        auto [at, added] = foldedTitles_.try_emplace(p->title);
        if (added) {
            at->second = FoldChannelName(guide.Text(p->title));
        }
        return at->second.find(folded) != std::string::npos;
    };
    for (int row = 0; row < count; ++row) {
        const int channel = RowInfo(row)->channel;
        if (channel < 0) {
            continue;
        }
        const NowAndNext nn = guide.NowAndNextOf(static_cast<std::size_t>(channel), now);
        if (matches(nn.now) || matches(nn.next)) {
            rows.push_back(row);
        }
    }
    return rows;
}

void WindowGuide::UpdateLine() {
    // SelectedRow below zero means no selection, so the line is emptied.
    const int row = parts_.list->SelectedRow();
    const QString text = row >= 0 ? HintOf(row) : QString();
    // In the colour of the list's names, which follows the skin.
    QPalette palette = line_->palette();
    palette.setColor(QPalette::WindowText, parts_.list->palette().color(QPalette::Text));
    line_->setPalette(palette);
    // The lines in the widest face they fit in (the design face, then narrower ones, as the
    // dialogs fit their labels), each elided to the room there when even the narrowest is too
    // wide; the whole text is the line's hint.
    QStringList lines = text.split('\n');
    QFont font = line_->font();
    for (int stretch :
         {int(QFont::Unstretched), int(QFont::SemiCondensed), int(QFont::Condensed)}) {
        font.setStretch(stretch);
        const QFontMetrics metrics(font);
        if (std::all_of(lines.begin(), lines.end(), [&](const QString& line) {
                return metrics.horizontalAdvance(line) <= line_->width();
            })) {
            break;
        }
    }
    line_->setFont(font);
    for (QString& line : lines) {
        // Lines that still exceed the width are cut with an ellipsis at the right.
        line = QFontMetrics(font).elidedText(line, Qt::ElideRight, line_->width());
    }
    line_->setText(lines.join('\n'));
    line_->setToolTip(text);
}

QRect WindowGuide::PlaceList(const QRect& listRect) {
    listRect_ = listRect;
    // Example: a 400 px high list rect becomes a 370 px list, and the line goes 2 px below it, 28
    // px high, ending inside the original rect. At 60 px or less, or with no guide channels, the
    // list keeps the whole rect and the line is hidden.
    if (controller_->Guide()->Channels().empty() || listRect.height() <= 2 * kLineHeight) {
        line_->hide();
        return listRect;
    }
    QRect list = listRect;
    list.setHeight(listRect.height() - kLineHeight);
    line_->setGeometry(list.left(), list.bottom() + 2, list.width(), kLineHeight - 2);
    // Shown only when the list itself is visible in the panel, so a hidden list does not leave a
    // lone line.
    if (!line_->isVisible() && parts_.list->isVisibleTo(parts_.panel)) {
        line_->show();
    }
    UpdateLine();
    return list;
}

void WindowGuide::ShowScheduleOfSelected() {
    const int row = parts_.list->SelectedRow();
    // RowInfo returns null for row -1, which SelectedRow gives when nothing is selected.
    const Row* info = RowInfo(row);
    if (info == nullptr) {
        return;  // no row selected
    }
    if (info->channel < 0) {
        if (parts_.notice) {
            // Tells apart "no guide read yet" from "the guide lacks this channel".
            parts_.notice(controller_->Guide()->Channels().empty()
                              ? tr("No programme guide has been read yet.")
                              : tr("The programme guide has nothing for \"%1\".")
                                    .arg(QString::fromStdString(
                                        DisplayForm(parts_.browser->Model().NameAt(row)))));
        }
        return;
    }
    ScheduleDialog::Recorder record;
    if (recorder_) {
        record = [this](const ScheduledRecording& r) { return recorder_->Add(r); };
    }
    auto* dialog = new ScheduleDialog(
        controller_->Guide(), static_cast<std::size_t>(info->channel), logos_->Logo(info->logo),
        DisplayForm(parts_.browser->Model().NameAt(row)), info->link, controller_->Now(),
        kScheduleDays, std::move(record), parts_.window);
    // The dialog is parented to the window and deletes itself when closed, so nothing here keeps
    // it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}

}  // namespace pelnatro
