#pragma once
// A channel's schedule: today's programmes and those of the next days, each with its time,
// title and category, the selected one's description below, and "Record" to set the
// recorder for it.

#include <QDialog>
#include <functional>
#include <memory>
#include <string>

#include "core/guide/GuideStore.h"
#include "core/playback/RecordingSchedule.h"

class QLabel;
class QPushButton;
class QTreeWidget;

namespace pelnatro {

class ScheduleDialog : public QDialog {
    Q_OBJECT
public:
    // Records a programme; returns what the schedule said.
    using Recorder = std::function<RecordingSchedule::AddResult(const ScheduledRecording&)>;

    // The schedule of guide channel `channel` from the start of today (local time) at `now`
    // for `days` days, for the catalogue channel shown as `name` playing `link`. Without a
    // recorder the Record button is not shown.
    ScheduleDialog(std::shared_ptr<const GuideStore> guide, std::size_t channel,
                   const QPixmap& logo, std::string name, std::string link, GuideSeconds now,
                   int days, Recorder recorder, QWidget* parent = nullptr);

    // The list of programmes: one item a programme, each day headed by an item of its own.
    QTreeWidget* List() const { return list_; }
    // Sets the recorder for the selected programme and says so in the dialog.
    void RecordSelected();

private:
    void ShowSelected();

    std::shared_ptr<const GuideStore> guide_;
    std::string name_;
    std::string link_;
    Recorder recorder_;
    QTreeWidget* list_;
    QLabel* description_;
    QLabel* status_;
    QPushButton* record_ = nullptr;
};

}  // namespace pelnatro
