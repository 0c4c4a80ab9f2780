// The record button's rules against plain records of the window, the list and the
// recorder, and together with channel playback for the button's enabled state.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/playback/ChannelPlayback.h"
#include "core/playback/RecordingControl.h"

using namespace pelnatro;

namespace {

// Every call on the parts, in order, as one line each.
using Calls = std::vector<std::string>;

// Stands in for the channel list. The selection and row names are plain fields the test sets, and
// each RefreshRow goes into the shared call log, so a test checks which rows were redrawn and in
// what order.
class FakeList : public ChannelListPort {
public:
    explicit FakeList(Calls& calls) : calls_(calls) {}
    int SelectedRow() const override { return selected; }
    void SelectRow(int row) override { selected = row; }
    std::string RowName(int row) const override {
        // A row outside names gives an empty name instead of reading out of range.
        return row >= 0 && row < int(names.size()) ? names[row] : "";
    }
    void RefreshRow(int row) override { calls_.push_back("refresh " + std::to_string(row)); }

    int selected = -1;
    std::vector<std::string> names;

private:
    Calls& calls_;
};

// Stands in for the window. recordEnabled keeps the last value given to SetRecordButtonEnabled, so
// tests read it directly instead of through the call log.
class FakeWindow : public PlaybackWindowPort {
public:
    int CheckedModeBox() const override { return mode; }
    const std::string& ListedRecords() const override { return records; }
    const std::string& FavouritesText() const override { return favourites; }
    void SetCaption(const std::string&) override {}
    void ShowLoadingPanel() override {}
    void HideLoadingPanel() override {}
    void HideBrowserAnimation() override {}
    void SetRecordButtonEnabled(bool enabled) override { recordEnabled = enabled; }
    void ShowChannelUnavailable() override {}

    int mode = kModeTv;
    std::string records;
    std::string favourites;
    bool recordEnabled = false;
};

// Logs the shown state and failure text into the same list as the recorder and the list, so one
// expectation checks their relative order.
class FakeButton : public RecordButtonPort {
public:
    explicit FakeButton(Calls& calls) : calls_(calls) {}
    void ShowRecordButtonState(bool recording) override {
        calls_.push_back(recording ? "button recording" : "button idle");
    }
    void ShowRecordingFailure(const std::string& reason) override {
        calls_.push_back("failure " + reason);
    }

private:
    Calls& calls_;
};

class FakeRecorder : public RecorderPort {
public:
    explicit FakeRecorder(Calls& calls) : calls_(calls) {}
    void SetMediaItem(const std::string& url) override { calls_.push_back("item " + url); }
    void SetOutputFile(const std::string& path) override { calls_.push_back("file " + path); }
    // onStart runs after "start" is logged. This lets a test report a failure from inside
    // StartRecording.
    void StartRecording() override {
        calls_.push_back("start");
        if (onStart) {
            onStart();
        }
    }
    void StopRecording() override { calls_.push_back("stop"); }

    std::function<void()> onStart;

private:
    Calls& calls_;
};

// SetURL hands the link to onItem. The tests point it at WMPCurrentItemChange, so a channel played
// through ChannelPlayback reaches the recording control.
class FakePlayer : public PlayerPort {
public:
    void SetTitle(const std::string&) override {}
    void SetURL(const std::string& link) override {
        if (onItem) {
            onItem(link);
        }
    }
    std::function<void(const std::string&)> onItem;
};

class FakeBrowser : public BrowserPort {
public:
    void Navigate(const std::string&) override {}
    void Show() override {}
    void Hide() override {}
};

// A fixed time, so every expected file name ends in kStamp. The month field 11 shows as 12 there
// because tm counts months from 0.
std::tm Start() {
    // Seconds, minutes, hours, day, month from 0, years since 1900, weekday, day of year.
    return std::tm{9, 5, 21, 11, 11, 107, 2, 344, 0, 0, nullptr};
}

// The C locale keeps the expected paths independent of what is installed.
constexpr char kStamp[] = " - 12-11-07 - 21.05.09.wmv";

// Every test starts idle, with a recorder available and records going under /rec.
class RecordingControlTest : public ::testing::Test {
protected:
    RecordingControlTest() {
        state.recorderAvailable = true;
        state.recordFolder = "/rec";
    }

    void Playing(int row, const std::string& name) {
        state.playingRow = row;
        state.playingName = name;
    }

    // calls is declared before the fakes that hold a reference to it, and control comes last.
    // Members are built in declaration order, so each reference must name an object that already
    // exists.
    Calls calls;
    PlaybackState state;
    FakeList list{calls};
    FakeWindow window;
    FakeButton button{calls};
    FakeRecorder recorder{calls};
    // Start is the clock and "C" the locale used to format the stamp in file names.
    RecordingControl control{state, list, window, button, recorder, Start, "C"};
};

}  // namespace

TEST_F(RecordingControlTest, StartThenStop) {
    // Starting refreshes rows around the state change and sets the file before "start". It sets no
    // media item. ':' and '/' become '_', so "News: 24/7" gives "News_ 24_7".
    Playing(4, "News: 24/7");
    control.SB5Click();
    EXPECT_EQ(calls, (Calls{"refresh 4", "refresh 4", "refresh -1", "button recording",
                            std::string("file /rec/News_ 24_7") + kStamp, "start"}));
    EXPECT_TRUE(state.recordingActive);
    EXPECT_EQ(state.recordingRow, 4);
    EXPECT_EQ(state.recordingName, "News: 24/7");
    EXPECT_EQ(control.RecordFile(), std::string("/rec/News_ 24_7") + kStamp);

    calls.clear();
    control.SB5Click();
    // Stopping refreshes the same rows in reverse order and keeps the stopped row in
    // previousRecordingRow.
    EXPECT_EQ(calls, (Calls{"refresh -1", "refresh 4", "refresh 4", "button idle", "stop"}));
    EXPECT_FALSE(state.recordingActive);
    EXPECT_EQ(state.recordingName, "");
    EXPECT_EQ(state.recordingRow, -1);
    EXPECT_EQ(state.previousRecordingRow, 4);
}

TEST_F(RecordingControlTest, RecordingBeforeAnyChannel) {
    // With no folder and no playing channel, the path is "/" plus the stamp, and the recording
    // still starts with row -1.
    state.recordFolder = "";
    control.SB5Click();
    EXPECT_TRUE(state.recordingActive);
    EXPECT_EQ(state.recordingRow, -1);
    EXPECT_EQ(state.recordingName, "");
    EXPECT_EQ(control.RecordFile(), std::string("/") + kStamp);
    EXPECT_EQ(calls.back(), "start");
}

TEST_F(RecordingControlTest, AnotherChannelDuringARecordingKeepsTheRecordedOne) {
    Playing(2, "First");
    control.SB5Click();
    const std::string file = control.RecordFile();

    Playing(7, "Second");
    calls.clear();
    // During a recording a new item only goes to the recorder; the recorded name, row and file
    // stay those of the first channel.
    control.WMPCurrentItemChange("http://second");
    EXPECT_EQ(calls, (Calls{"item http://second"}));
    EXPECT_EQ(state.recordingName, "First");
    EXPECT_EQ(state.recordingRow, 2);
    EXPECT_EQ(control.RecordFile(), file);

    control.SB5Click();
    EXPECT_EQ(state.previousRecordingRow, 2);
    EXPECT_EQ(state.playingRow, 7);
    EXPECT_EQ(calls.back(), "stop");
}

TEST_F(RecordingControlTest, CurrentItemChangeDisablesTheButtonOnlyWhileIdle) {
    window.recordEnabled = true;
    // While idle, a new item switches the button off.
    control.WMPCurrentItemChange("http://a");
    EXPECT_FALSE(window.recordEnabled);
    EXPECT_EQ(calls, (Calls{"item http://a"}));

    window.recordEnabled = true;
    // Once recording, a new item leaves the button on so the recording can be stopped.
    control.SB5Click();
    control.WMPCurrentItemChange("http://b");
    EXPECT_TRUE(window.recordEnabled);
    EXPECT_EQ(calls.back(), "item http://b");
}

TEST_F(RecordingControlTest, AFailureReturnsTheButtonToIdleAndTellsWhy) {
    Playing(3, "News");
    control.SB5Click();
    calls.clear();
    control.RecorderFailed("the stream ended");
    // Idle as after a stop, but the recorder is not stopped again.
    EXPECT_EQ(calls, (Calls{"refresh -1", "refresh 3", "refresh 3", "button idle",
                            "failure the stream ended"}));
    // A failure moves the failed row into previousRecordingRow, as a stop does.
    EXPECT_FALSE(state.recordingActive);
    EXPECT_EQ(state.recordingRow, -1);
    EXPECT_EQ(state.previousRecordingRow, 3);
    EXPECT_EQ(state.recordingName, "");

    // The next click starts a new recording.
    calls.clear();
    control.SB5Click();
    EXPECT_TRUE(state.recordingActive);
    EXPECT_EQ(calls.back(), "start");
}

TEST_F(RecordingControlTest, AFailureReportedWhileStartingEndsIdle) {
    Playing(1, "News");
    // The failure arrives before SB5Click returns, and the state afterwards is still idle.
    recorder.onStart = [this] { control.RecorderFailed("no ffmpeg"); };
    control.SB5Click();
    EXPECT_FALSE(state.recordingActive);
    EXPECT_EQ(state.recordingRow, -1);
    EXPECT_EQ(calls.back(), "failure no ffmpeg");
}

TEST_F(RecordingControlTest, AFailureAfterAStopOnlyTellsWhy) {
    Playing(1, "News");
    control.SB5Click();
    control.SB5Click();
    calls.clear();
    // Already idle, so only the reason is shown and previousRecordingRow keeps the stopped row.
    control.RecorderFailed("late");
    EXPECT_EQ(calls, (Calls{"failure late"}));
    EXPECT_EQ(state.previousRecordingRow, 1);
}

TEST_F(RecordingControlTest, NothingWithoutARecorder) {
    // Without a recorder, clicks and item changes make no calls and leave the button as it was.
    state.recorderAvailable = false;
    window.recordEnabled = true;
    control.SB5Click();
    control.WMPCurrentItemChange("http://a");
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(state.recordingActive);
    EXPECT_TRUE(window.recordEnabled);
}

// The record button after a radio station starts and the player ends buffering, while idle
// and while a TV channel is being recorded.
TEST_F(RecordingControlTest, RadioStartWhileIdleOrRecording) {
    // Type 0 is the TV channel and type 1 the radio station. The names are listed in the other
    // order, so row 0 is the radio and row 1 the TV channel.
    window.records =
        "<Record><name>Tv One</name><link>http://tv</link><typeChannel>0</typeChannel>"
        "</Record><Record><name>Radio One</name><link>http://radio</link>"
        "<typeChannel>1</typeChannel></Record>";
    list.names = {"Radio One", "Tv One"};
    FakePlayer player;
    FakeBrowser browser;
    ChannelPlayback playback(state, list, window, player, browser);
    player.onItem = [this](const std::string& link) { control.WMPCurrentItemChange(link); };

    // Each start selects a row, plays it and ends buffering, as the player would once the stream
    // runs.
    auto start = [&](int row) {
        list.selected = row;
        playback.PlaySelected();
        playback.WMPBuffering(false);
    };

    start(1);
    EXPECT_TRUE(window.recordEnabled);
    start(0);
    EXPECT_FALSE(window.recordEnabled);

    start(1);
    control.SB5Click();
    EXPECT_EQ(state.recordingName, "Tv One");
    // Switching to radio while recording TV keeps the button on, so the recording can be stopped.
    // The radio link reaches the recorder as a new item, while the recorded name and row stay on
    // the TV channel.
    start(0);
    EXPECT_TRUE(window.recordEnabled);
    EXPECT_EQ(state.recordingName, "Tv One");
    EXPECT_EQ(state.recordingRow, 1);
    EXPECT_EQ(calls.back(), "item http://radio");
    control.SB5Click();
    EXPECT_FALSE(state.recordingActive);
}

// A web page after a TV channel: the record button goes off and stays off whatever ends
// buffering late, the record action starts nothing (no stream, no row marked, no file
// named after the page), and a recording that runs still stops.
TEST_F(RecordingControlTest, AWebPageHasNothingToRecord) {
    // Type 2 is the web page; row 0 is the TV channel here.
    window.records =
        "<Record><name>Tv One</name><link>http://tv</link><typeChannel>0</typeChannel>"
        "</Record><Record><name>Web Page</name><link>http://page</link>"
        "<typeChannel>2</typeChannel></Record>";
    list.names = {"Tv One", "Web Page"};
    FakePlayer player;
    FakeBrowser browser;
    ChannelPlayback playback(state, list, window, player, browser);
    player.onItem = [this](const std::string& link) { control.WMPCurrentItemChange(link); };
    auto start = [&](int row) {
        list.selected = row;
        playback.PlaySelected();
    };

    start(0);
    playback.WMPBuffering(false);
    EXPECT_TRUE(window.recordEnabled);
    start(1);
    EXPECT_FALSE(window.recordEnabled);
    playback.WMPBuffering(false);  // the TV channel's, arriving late
    EXPECT_FALSE(window.recordEnabled);
    calls.clear();
    window.recordEnabled = true;  // enabled by something else
    control.SB5Click();
    // A click with nothing to record switches the button off instead of starting.
    EXPECT_FALSE(window.recordEnabled);
    EXPECT_FALSE(state.recordingActive);
    EXPECT_EQ(state.recordingRow, -1);
    // calls.front() is evaluated only when the expectation fails, that is only when calls is not
    // empty.
    EXPECT_TRUE(calls.empty()) << calls.front();

    // Recording the TV channel, then the page: the button stays to stop, and is off after.
    start(0);
    playback.WMPBuffering(false);
    control.SB5Click();
    ASSERT_TRUE(state.recordingActive);
    start(1);
    // While recording, the page leaves the button on so the recording can be stopped. After the
    // stop the button is off, since a page has nothing to record.
    EXPECT_TRUE(window.recordEnabled);
    control.SB5Click();
    EXPECT_FALSE(state.recordingActive);
    EXPECT_EQ(calls.back(), "stop");
    EXPECT_FALSE(window.recordEnabled);
}
