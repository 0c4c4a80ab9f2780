#pragma once
// The scheduled recordings as the options dialog lists them: when, channel, programme and
// whether it records now; the selected one can be cancelled.

#include <QWidget>

class QPushButton;
class QTreeWidget;

namespace pelnatro {

class ScheduledRecorder;

class ScheduledRecordingsPanel : public QWidget {
    Q_OBJECT
public:
    // The recordings of recorder (which must outlive the panel), kept up to date.
    explicit ScheduledRecordingsPanel(ScheduledRecorder& recorder, QWidget* parent = nullptr);

    QTreeWidget* List() const { return list_; }
    // Cancels the selected recording (a running one stops).
    void CancelSelected();

private:
    void Fill();

    ScheduledRecorder& recorder_;
    QTreeWidget* list_;
    QPushButton* cancel_;
};

}  // namespace pelnatro
