#include "gui/guide/WindowGuide.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPalette>
#include <QRadioButton>
#include <QSystemTrayIcon>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include "core/catalogue/CatalogueText.h"
#include "core/catalogue/DisplayText.h"
#include "core/guide/ChannelGuide.h"
#include "core/guide/NameFolding.h"
#include "gui/guide/GuideController.h"
#include "gui/guide/LogoCache.h"
#include "gui/guide/ScheduleDialog.h"
#include "gui/guide/ScheduledRecorder.h"
#include "gui/playback/MprisService.h"
#include "gui/playback/TrayIcon.h"
#include "gui/player/PlayerArea.h"
#include "gui/window/ChannelFinder.h"
#include "gui/window/ChannelListDelegate.h"
#include "gui/window/ChannelListModel.h"
#include "gui/window/ChannelListView.h"
#include "gui/window/ChannelSearchProxy.h"
#include "gui/window/MainFormControls.h"
#include "gui/window/Unit1.h"

namespace pelnatro {

namespace {
// The line and the hints follow the clock this often.
constexpr int kTickMs = 30000;
constexpr int kScheduleDays = 7;
}  // namespace

WindowGuide::WindowGuide(TPelnatroMainForm& form, const std::filesystem::path& folder,
                         bool canRecord)
    : QObject(&form),
      form_(form),
      controller_(std::make_unique<GuideController>(folder)),
      logos_(std::make_unique<LogoCache>(LogoCache::DefaultFolder(), kLogoHeight)),
      line_(new QLabel(form.Panel2)),
      scheduleAction_(new QAction(tr("Programme guide…"), this)) {
    if (canRecord) {
        recorder_ = std::make_unique<ScheduledRecorder>(form.Settings());
        // Missed and failed recordings are told in the tray's balloon (and on stderr),
        // never in a box that stops the user.
        connect(recorder_.get(), &ScheduledRecorder::Reported, this, [this](const QString& text) {
            std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
            if (QSystemTrayIcon* tray = form_.TrayIcon()->systemTrayIcon()) {
                tray->showMessage(form_.windowTitle(), text, QSystemTrayIcon::Information);
            }
        });
    }
    line_->setObjectName("GuideLine");
    line_->setWordWrap(false);
    line_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont small = line_->font();
    small.setPixelSize(10);
    line_->setFont(small);
    line_->hide();

    scheduleAction_->setObjectName("GuideSchedule1");
    scheduleAction_->setShortcut(QKeySequence(QStringLiteral("Ctrl+G")));
    scheduleAction_->setShortcutContext(Qt::WidgetShortcut);
    form.FavoritesPopupMenu->addSeparator();
    form.FavoritesPopupMenu->addAction(scheduleAction_);
    connect(scheduleAction_, &QAction::triggered, this, &WindowGuide::ShowScheduleOfSelected);

    ChannelListModel& model = form.ListModel();
    connect(&model, &QAbstractItemModel::modelReset, this, &WindowGuide::Invalidate);
    connect(&model, &QAbstractItemModel::rowsRemoved, this, &WindowGuide::Invalidate);
    connect(controller_.get(), &GuideController::GuideChanged, this, [this] {
        foldedTitles_.clear();
        Invalidate();
        UpdatePlaying();
        form_.ChannelList->viewport()->update();
        // The list gives room to the line from now on.
        if (listRect_.isValid()) {
            form_.FormResize();
        }
    });
    connect(logos_.get(), &LogoCache::LogoReady, form_.ChannelList->viewport(),
            qOverload<>(&QWidget::update));
    connect(form.ChannelList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &WindowGuide::UpdateLine);
    tick_.setInterval(kTickMs);
    connect(&tick_, &QTimer::timeout, this, [this] {
        UpdateLine();
        UpdatePlaying();
        form_.ChannelList->viewport()->update();
    });
    form.ListDelegate().SetLogoSource([this](int row) { return LogoOf(row); });
    form.Finder().Proxy().SetExtraMatches(
        [this](const std::string& text) { return RowsWithProgramme(text); });
}

WindowGuide::~WindowGuide() = default;

void WindowGuide::Start() {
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
    records_.clear();
    UpdateLine();
}

const WindowGuide::Row* WindowGuide::RowInfo(int row) {
    const ChannelListModel& model = form_.ListModel();
    if (row < 0 || row >= model.rowCount()) {
        return nullptr;
    }
    const GuideStore& guide = *controller_->Guide();
    if (!recordsReady_) {
        // The records the rows show, kept while the rows stand. Without a guide and
        // without a picture link in the records there is nothing to find.
        records_ = form_.RB3->isChecked() ? form_.FavouritesText() : form_.ListedRecords();
        recordOf_.clear();
        if (!guide.Channels().empty() || records_.find("<tvg-logo>") != std::string::npos) {
            // The last record of a name speaks for its rows, as the description hint does.
            RecordScanner scanner(records_);
            for (std::string_view r; scanner.Next(r);) {
                recordOf_[FieldValue(r, "name")] = r;
            }
        }
        rows_.assign(model.Names().size(), Row{});
        recordsReady_ = true;
    }
    Row& info = rows_[static_cast<std::size_t>(row)];
    if (!info.ready) {
        // Each row is matched when first asked for: painting asks only for the rows shown.
        info.ready = true;
        auto found = recordOf_.find(model.Names()[static_cast<std::size_t>(row)]);
        if (found != recordOf_.end()) {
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
    if (info == nullptr || info->channel < 0) {
        return {};
    }
    return QString::fromStdString(NowAndNextText(
        *controller_->Guide(), static_cast<std::size_t>(info->channel), controller_->Now()));
}

QPixmap WindowGuide::LogoOf(int row) {
    const Row* info = RowInfo(row);
    return info == nullptr ? QPixmap() : logos_->Logo(info->logo);
}

const WindowGuide::Row* WindowGuide::RowOfName(const std::string& storedName) {
    const std::vector<std::string>& names = form_.ListModel().Names();
    auto at = std::find(names.begin(), names.end(), storedName);
    return at == names.end() ? nullptr : RowInfo(static_cast<int>(at - names.begin()));
}

QString WindowGuide::TitleOnNow(const std::string& storedName) {
    if (storedName.empty()) {
        return {};
    }
    const GuideStore& guide = *controller_->Guide();
    const Row* row = RowOfName(storedName);
    std::optional<std::size_t> channel;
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
    if (row == nullptr || row->logo.isEmpty() || logos_->Logo(row->logo).isNull()) {
        return {};
    }
    return QUrl::fromLocalFile(QString::fromStdString(logos_->FileOf(row->logo).string()))
        .toString();
}

void WindowGuide::UpdatePlaying() {
    const std::string& playing = form_.State().playingName;
    const QString title = TitleOnNow(playing);
    form_.Player().SetCaption(title.isEmpty() ? QString() : tr("Now: %1").arg(title));
    form_.Controls().Mpris().Changed();
}

std::vector<int> WindowGuide::RowsWithProgramme(const std::string& text) {
    std::vector<int> rows;
    const std::string folded = FoldChannelName(text);
    const int count = form_.ListModel().rowCount();
    if (folded.empty() || controller_->Guide()->Channels().empty() || !RowInfo(0)) {
        return rows;
    }
    const GuideStore& guide = *controller_->Guide();
    const GuideSeconds now = controller_->Now();
    auto matches = [&](const GuideProgramme* p) {
        if (p == nullptr) {
            return false;
        }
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
    const int row = form_.ChannelList->SelectedRow();
    const QString text = row >= 0 ? HintOf(row) : QString();
    // In the colour of the list's names, which follows the skin.
    QPalette palette = line_->palette();
    palette.setColor(QPalette::WindowText, form_.ChannelList->palette().color(QPalette::Text));
    line_->setPalette(palette);
    // Each line elided to the room there; the whole text is the line's hint.
    QStringList lines = text.split('\n');
    for (QString& line : lines) {
        line = line_->fontMetrics().elidedText(line, Qt::ElideRight, line_->width());
    }
    line_->setText(lines.join('\n'));
    line_->setToolTip(text);
}

QRect WindowGuide::PlaceList(const QRect& listRect) {
    listRect_ = listRect;
    if (controller_->Guide()->Channels().empty() || listRect.height() <= 2 * kLineHeight) {
        line_->hide();
        return listRect;
    }
    QRect list = listRect;
    list.setHeight(listRect.height() - kLineHeight);
    line_->setGeometry(list.left(), list.bottom() + 2, list.width(), kLineHeight - 2);
    if (!line_->isVisible() && form_.ChannelList->isVisibleTo(form_.Panel2)) {
        line_->show();
    }
    UpdateLine();
    return list;
}

void WindowGuide::ShowScheduleOfSelected() {
    const int row = form_.ChannelList->SelectedRow();
    const Row* info = RowInfo(row);
    if (info == nullptr || info->channel < 0) {
        return;
    }
    ScheduleDialog::Recorder record;
    if (recorder_) {
        record = [this](const ScheduledRecording& r) { return recorder_->Add(r); };
    }
    auto* dialog = new ScheduleDialog(controller_->Guide(), static_cast<std::size_t>(info->channel),
                                      logos_->Logo(info->logo),
                                      DisplayForm(form_.ListModel().NameAt(row)), info->link,
                                      controller_->Now(), kScheduleDays, std::move(record), &form_);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}

}  // namespace pelnatro
