/*
 * Lists the scheduled recordings of a ScheduledRecorder, one row each: day and times, channel and
 * programme, with running ones marked. Each row stores its recording id under kIdRole. The button
 * passes that id to the recorder's Cancel. The list is rebuilt on every Changed, so a cancel comes
 * back through the recorder's save as a refill rather than an edit of the row.
 */
#include "gui/guide/ScheduledRecordingsPanel.h"

#include <QDateTime>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/guide/GuideTime.h"
#include "gui/guide/ScheduledRecorder.h"

namespace pelnatro {

namespace {
constexpr int kIdRole = Qt::UserRole + 1;

// The day of when in the window's language (the default locale): "Tue 12/15/26",
// "mar. 15/12/2026".
QString DayText(GuideSeconds when) {
    const QLocale locale;
    const QDate date = QDateTime::fromSecsSinceEpoch(when).date();
    // Weekday name, then the short date: "Tue 12/15/26" in an English locale.
    return locale.toString(date, QStringLiteral("ddd")) + QLatin1Char(' ') +
           locale.toString(date, QLocale::ShortFormat);
}
}  // namespace

ScheduledRecordingsPanel::ScheduledRecordingsPanel(ScheduledRecorder& recorder, QWidget* parent)
    : QWidget(parent),
      recorder_(recorder),
      list_(new QTreeWidget(this)),
      cancel_(new QPushButton(tr("Cancel recording"), this)) {
    setObjectName("ScheduledRecordings");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* heading = new QLabel(tr("Scheduled recordings"), this);
    heading->setBuddy(list_);
    layout->addWidget(heading);
    list_->setObjectName("ScheduledRecordingsList");
    list_->setAccessibleName(heading->text());
    list_->setColumnCount(3);
    list_->setHeaderLabels({tr("When"), tr("Channel"), tr("Programme")});
    list_->setRootIsDecorated(false);
    list_->header()->setSectionResizeMode(2, QHeaderView::Stretch);
    layout->addWidget(list_, 1);
    cancel_->setObjectName("CancelRecording");
    cancel_->setAutoDefault(false);
    layout->addWidget(cancel_, 0, Qt::AlignRight);
    connect(cancel_, &QPushButton::clicked, this, &ScheduledRecordingsPanel::CancelSelected);
    // Cancel, Add and each acting Tick end in Keep, which emits Changed and so refills the list.
    connect(&recorder_, &ScheduledRecorder::Changed, this, &ScheduledRecordingsPanel::Fill);
    connect(list_, &QTreeWidget::currentItemChanged, this,
            [this] { cancel_->setEnabled(list_->currentItem() != nullptr); });
    Fill();
}

void ScheduledRecordingsPanel::Fill() {
    // Clearing drops the current item too, so after a refill the button is disabled until a row is
    // chosen again.
    list_->clear();
    for (const ScheduledRecording& r : recorder_.Schedule().Items()) {
        // For example "Tue 12/15/26 20:00–21:30 (recording)".
        QString when = DayText(r.start) + QLatin1Char(' ') +
                       QString::fromStdString(LocalTimeText(r.start, "%H:%M") + "\u2013" +
                                              LocalTimeText(r.stop, "%H:%M"));
        if (recorder_.Schedule().Running(r.id)) {
            when += QLatin1Char(' ') + tr("(recording)");
        }
        auto* item = new QTreeWidgetItem(
            list_, {when, QString::fromStdString(r.channel), QString::fromStdString(r.title)});
        // The uint32 id is read back with toUInt in CancelSelected.
        item->setData(0, kIdRole, r.id);
    }
    list_->resizeColumnToContents(0);
    list_->resizeColumnToContents(1);  // the channel's whole name; the programme takes the rest
    cancel_->setEnabled(list_->currentItem() != nullptr);
}

void ScheduledRecordingsPanel::CancelSelected() {
    QTreeWidgetItem* item = list_->currentItem();
    if (item != nullptr) {
        // An id the schedule no longer has makes Cancel return false, and nothing changes.
        recorder_.Cancel(item->data(0, kIdRole).toUInt());
    }
}

}  // namespace pelnatro
