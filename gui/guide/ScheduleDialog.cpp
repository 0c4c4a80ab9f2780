/*
 * Shows one guide channel's programmes in a dialog, from the start of today's local day for a
 * given number of days. The constructor builds the widgets and fills a tree: a bold heading item
 * for each day, then an item for each programme. Each programme item stores its offset into the
 * guide's AllProgrammes under kProgrammeRole. ShowSelected and RecordSelected read that offset
 * back through guide_ to show the description or build a recording for the recorder callback. The
 * recorder's answer is written in the status line.
 */
#include "gui/guide/ScheduleDialog.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <ctime>

namespace pelnatro {

namespace {

constexpr int kProgrammeRole = Qt::UserRole + 1;

QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The start of the local day holding when.
GuideSeconds StartOfLocalDay(GuideSeconds when) {
    // when is first split into local fields. With the clock at 14:30 local, zeroing hour, minute
    // and second and passing the fields back through mktime gives that day's 00:00.
    std::time_t t = static_cast<std::time_t>(when);
    std::tm parts{};
    localtime_r(&t, &parts);
    parts.tm_hour = 0;
    parts.tm_min = 0;
    parts.tm_sec = 0;
    // -1 lets mktime decide whether summer time holds at midnight, which can differ from the
    // instant given on the day the clocks change; copying the flag from localtime_r could put the
    // result an hour off.
    parts.tm_isdst = -1;
    return static_cast<GuideSeconds>(std::mktime(&parts));
}

// The heading of the local day holding when, in the window's language (the default
// locale): "Tuesday, December 15, 2026", "mardi 15 décembre 2026".
QString DayHeading(GuideSeconds when) {
    return QLocale().toString(QDateTime::fromSecsSinceEpoch(when).date(), QLocale::LongFormat);
}

}  // namespace

ScheduleDialog::ScheduleDialog(std::shared_ptr<const GuideStore> guide, std::size_t channel,
                               const QPixmap& logo, std::string name, std::string link,
                               GuideSeconds now, int days, Recorder recorder, QWidget* parent)
    : QDialog(parent),
      guide_(std::move(guide)),
      name_(std::move(name)),
      link_(std::move(link)),
      recorder_(std::move(recorder)),
      list_(new QTreeWidget(this)),
      description_(new QLabel(this)),
      status_(new QLabel(this)) {
    setObjectName("ScheduleDialog");
    setWindowTitle(tr("Programme guide: %1").arg(QString::fromStdString(name_)));
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QHBoxLayout();
    if (!logo.isNull()) {
        auto* picture = new QLabel(this);
        picture->setPixmap(logo);
        heading->addWidget(picture);
    }
    auto* title = new QLabel(QString::fromStdString(name_), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    heading->addWidget(title, 1);
    layout->addLayout(heading);

    list_->setObjectName("ScheduleList");
    list_->setAccessibleName(windowTitle());
    list_->setColumnCount(3);
    list_->setHeaderLabels({tr("Time"), tr("Title"), tr("Category")});
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    layout->addWidget(list_, 1);
    description_->setObjectName("ScheduleDescription");
    description_->setWordWrap(true);
    description_->setMinimumHeight(48);
    description_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(description_);
    status_->setObjectName("ScheduleStatus");
    status_->setWordWrap(true);
    // What the guide says is shown as it is written, never read as markup.
    status_->setTextFormat(Qt::PlainText);
    description_->setTextFormat(Qt::PlainText);
    title->setTextFormat(Qt::PlainText);
    layout->addWidget(status_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(tr("Close"));
    if (recorder_) {
        record_ = buttons->addButton(tr("Record"), QDialogButtonBox::ActionRole);
        record_->setObjectName("ScheduleRecord");
        connect(record_, &QPushButton::clicked, this, &ScheduleDialog::RecordSelected);
    }
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    const GuideSeconds from = StartOfLocalDay(now);
    QTreeWidgetItem* current = nullptr;
    QTreeWidgetItem* day = nullptr;
    QString dayText;
    // The window runs days × 86400 seconds from local midnight; with days = 3 that is 259200
    // seconds.
    for (const GuideProgramme& p : guide_->ProgrammesBetween(channel, from, from + days * 86400)) {
        const QString thisDay = DayHeading(p.start);
        // A heading is added whenever a programme's day text differs from the previous one, so
        // programmes in start order share one heading per day.
        if (thisDay != dayText) {
            dayText = thisDay;
            day = new QTreeWidgetItem(list_, {dayText});
            // Headings can be enabled but not selected, and carry no kProgrammeRole data.
            day->setFlags(Qt::ItemIsEnabled);
            day->setFirstColumnSpanned(true);
            QFont font = day->font(0);
            font.setBold(true);
            day->setFont(0, font);
        }
        // "20:00–21:30" for a programme with an end, just "20:00" without one.
        std::string time = LocalTimeText(p.start, "%H:%M");
        if (p.HasEnd()) {
            time += "\u2013" + LocalTimeText(p.stop, "%H:%M");
        }
        auto* item =
            new QTreeWidgetItem(list_, {QString::fromStdString(time), Text(guide_->Text(p.title)),
                                        Text(guide_->Text(p.category))});
        // This offset is all the item keeps of the programme. ShowSelected and RecordSelected
        // index AllProgrammes with it, which works because guide_ holds the same guide for the
        // dialog's life.
        item->setData(
            0, kProgrammeRole,
            QVariant::fromValue(static_cast<qulonglong>(&p - guide_->AllProgrammes().data())));
        // The preselected item is the first programme not yet over. With an end, stop must be past
        // now: at 20:15, a 20:00–21:00 programme is chosen. Without an end, only one starting at
        // or after now qualifies.
        if (current == nullptr && (p.HasEnd() ? p.stop > now : p.start >= now)) {
            current = item;
        }
    }
    // Headings are top-level items too, so the count is zero only when no programme was listed at
    // all.
    if (list_->topLevelItemCount() == 0) {
        description_->setText(tr("The programme guide lists nothing for this channel."));
    }
    // Connected before setCurrentItem so the preselected programme's description shows and
    // Record's state is set at once.
    connect(list_, &QTreeWidget::currentItemChanged, this, &ScheduleDialog::ShowSelected);
    if (current != nullptr) {
        list_->setCurrentItem(current);
        list_->scrollToItem(current, QAbstractItemView::PositionAtTop);
    }
    list_->resizeColumnToContents(0);
    resize(560, 480);
}

void ScheduleDialog::ShowSelected() {
    QTreeWidgetItem* item = list_->currentItem();
    const QVariant index = item != nullptr ? item->data(0, kProgrammeRole) : QVariant();
    // A heading or no selection carries no offset, so Record is disabled there.
    if (record_ != nullptr) {
        record_->setEnabled(index.isValid());
    }
    if (!index.isValid()) {
        description_->clear();
        return;
    }
    const GuideProgramme& p = guide_->AllProgrammes()[index.toULongLong()];
    description_->setText(Text(guide_->Text(p.description)));
}

void ScheduleDialog::RecordSelected() {
    QTreeWidgetItem* item = list_->currentItem();
    const QVariant index = item != nullptr ? item->data(0, kProgrammeRole) : QVariant();
    // Guards a click with no valid selection as well as a dialog built without a recorder.
    if (!index.isValid() || !recorder_) {
        return;
    }
    const GuideProgramme& p = guide_->AllProgrammes()[index.toULongLong()];
    ScheduledRecording r;
    r.channel = name_;
    r.link = link_;
    r.title = std::string(guide_->Text(p.title));
    r.start = p.start;
    // A programme without an end is recorded for an hour.
    r.stop = p.HasEnd() ? p.stop : p.start + 3600;
    const QString title = Text(r.title);
    // Every AddResult is answered in the status line, which is plain text.
    switch (recorder_(r)) {
        case RecordingSchedule::AddResult::Added:
            status_->setText(tr("\"%1\" will be recorded.").arg(title));
            break;
        case RecordingSchedule::AddResult::AlreadySet:
            status_->setText(tr("A recording of this channel is already set at that time."));
            break;
        case RecordingSchedule::AddResult::Ended:
            status_->setText(tr("\"%1\" has ended.").arg(title));
            break;
        case RecordingSchedule::AddResult::Invalid:
            status_->setText(tr("This channel cannot be recorded."));
            break;
    }
}

}  // namespace pelnatro
