#pragma once
// What the programme guide adds to the main window: now and next in a row's hint and on a
// line under the list for the selected row, logos before the names, a channel's schedule
// (from the row's menu and a key), and the scheduled recordings. The window calls a few
// hooks; everything else lives here.

#include <QObject>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/guide/ChannelGuide.h"

class QAction;
class QLabel;
class QMenu;
class QWidget;

namespace pelnatro {

class CSettings;
class ChannelBrowser;
class ChannelListDelegate;
class ChannelListView;
class ChannelSearchProxy;
class GuideController;
class LogoCache;
class PlaybackController;
class PlayerArea;
class ScheduledRecorder;

class WindowGuide : public QObject {
    Q_OBJECT
public:
    // Height of the line under the list while a guide is at hand.
    static constexpr int kLineHeight = 30;
    // Logos are shown this many pixels high.
    static constexpr int kLogoHeight = 14;

    // The window's parts the guide uses; each must outlive this object.
    struct Parts {
        QWidget* window = nullptr;  // the schedule's parent
        QWidget* panel = nullptr;   // holds the list and gets the guide line
        ChannelListView* list = nullptr;
        QMenu* rowMenu = nullptr;  // the row's context menu, gets the schedule item
        ChannelListDelegate* delegate = nullptr;
        ChannelSearchProxy* search = nullptr;
        ChannelBrowser* browser = nullptr;
        PlaybackController* playback = nullptr;
        PlayerArea* player = nullptr;
        CSettings* settings = nullptr;
        std::function<void()> relayout;              // lays the panel out again
        std::function<void()> playingChanged;        // the session bus shows the programme again
        std::function<void(const QString&)> report;  // a missed or failed recording
        std::function<void(const QString&)> notice;  // a note that needs no answer
    };

    // The guide of folder. canRecord: the recorder is present, so programmes can be
    // recorded.
    WindowGuide(Parts parts, const std::filesystem::path& folder, bool canRecord,
                QObject* parent = nullptr);
    ~WindowGuide() override;

    // The window is shown: the guide is read and fetched on a worker (once; it refreshes
    // itself after), and scheduled recordings start being carried out.
    void Start();

    // Now and next of a model row for its hint ("" when the guide knows nothing).
    QString HintOf(int row);
    // The logo of a model row (null when there is none or it is not at hand yet).
    QPixmap LogoOf(int row);
    // Opens the schedule of the selected row; where the guide has none for it, says so
    // through the notice (nothing without a selected row).
    void ShowScheduleOfSelected();
    // Where the list goes when it would take listRect: the line under it takes its place.
    QRect PlaceList(const QRect& listRect);

    // The title of the programme on now on the channel named storedName ("" when none).
    QString TitleOnNow(const std::string& storedName);
    // A file:// link of that channel's kept picture ("" when there is none yet).
    QString LogoFileLink(const std::string& storedName);
    // The rows whose programme on now or next holds text (case and accents aside).
    std::vector<int> RowsWithProgramme(const std::string& text);
    // The playing channel may have changed, or its programme: the player's bar and the
    // session bus follow.
    void UpdatePlaying();
    // The texts of the menu item and the bar from the current language (also on every
    // change of the application's language).
    void ApplyTexts();

    GuideController& Controller() const { return *controller_; }
    // The scheduled recordings; null without the recorder.
    ScheduledRecorder* Recorder() const { return recorder_.get(); }

protected:
    bool event(QEvent* event) override;
    // The list's colours changed (a skin): the line under it follows.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Row {
        bool ready = false;
        int channel = -1;
        std::string link;
        QString logo;
    };
    const Row* RowInfo(int row);
    // The row info of the channel named storedName when a row shows it, else null.
    const Row* RowOfName(const std::string& storedName);
    void Invalidate();
    void UpdateLine();
    // The player's bar shows the playing channel's programme on now.
    void UpdateCaption();

    Parts parts_;
    std::unique_ptr<GuideController> controller_;
    std::unique_ptr<LogoCache> logos_;
    std::unique_ptr<ScheduledRecorder> recorder_;
    QLabel* line_;
    QAction* scheduleAction_;
    QTimer tick_;
    QRect listRect_;
    bool started_ = false;
    // The rows' records (held, so that the views below stay valid), by name, and what each
    // row was found to be, while the rows stand.
    bool recordsReady_ = false;
    std::shared_ptr<const std::string> records_;
    std::unordered_map<std::string_view, std::string_view> recordOf_;
    std::vector<Row> rows_;
    // The words of the hint and the line, in the window's language.
    NowAndNextWords words_;
    // Programme titles folded for searching, by text id, for the guide in place.
    std::unordered_map<std::uint32_t, std::string> foldedTitles_;
};

}  // namespace pelnatro
