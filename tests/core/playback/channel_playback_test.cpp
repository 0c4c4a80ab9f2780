// The playback rules against plain fakes of the list, the window, the player and the web
// view: what each start and each player event does, in order.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/playback/ChannelPlayback.h"

namespace pelnatro {
namespace {

// Record builds one catalogue record. Name and link are inserted as given, so tests pass
// already-escaped text such as "&amp;". Kind goes into typeChannel: 1 marks a radio station and 2
// a web page.
std::string Record(const std::string& name, const std::string& link, int kind) {
    return "<Record><ID>1</ID><name>" + name + "</name><link>" + link + "</link><typeChannel>" +
           std::to_string(kind) + "</typeChannel><status>True</status>" + "</Record>";
}

// Every call the rules make, in order, as one line each.
struct Calls {
    // Tests compare the whole log against expected vectors, so both the order and the count of
    // calls matter.
    std::vector<std::string> log;
    void Add(std::string line) { log.push_back(std::move(line)); }
};

// Tests set the selection field directly, and only SelectRow logs. RowName uses at(), so an
// out-of-range row throws.
class FakeList : public ChannelListPort {
public:
    explicit FakeList(Calls& calls) : calls_(calls) {}
    std::vector<std::string> names;
    int selected = -1;
    int SelectedRow() const override { return selected; }
    void SelectRow(int row) override {
        selected = row;
        calls_.Add("select " + std::to_string(row));
    }
    std::string RowName(int row) const override { return names.at(static_cast<size_t>(row)); }
    // Row refreshes are ignored and leave no log line.
    void RefreshRow(int) override {}

private:
    Calls& calls_;
};

class FakeWindow : public PlaybackWindowPort {
public:
    explicit FakeWindow(Calls& calls) : calls_(calls) {}
    int checked = kModeTv;
    std::string listed;
    std::string favourites;
    // The caption starts as "start", so a test can tell whether the rules set a caption at all.
    std::string caption = "start";
    bool loading = false;
    bool recordEnabled = false;
    int errors = 0;
    int CheckedModeBox() const override { return checked; }
    const std::string& ListedRecords() const override { return listed; }
    const std::string& FavouritesText() const override { return favourites; }
    void SetCaption(const std::string& text) override { caption = text; }
    void ShowLoadingPanel() override {
        loading = true;
        calls_.Add("loading shown");
    }
    void HideLoadingPanel() override {
        loading = false;
        calls_.Add("loading hidden");
    }
    void HideBrowserAnimation() override { calls_.Add("browser animation hidden"); }
    // Only the flag is stored, and nothing is logged; tests read recordEnabled directly.
    void SetRecordButtonEnabled(bool enabled) override { recordEnabled = enabled; }
    void ShowChannelUnavailable() override {
        ++errors;
        calls_.Add("unavailable box");
    }

private:
    Calls& calls_;
};

class FakePlayer : public PlayerPort {
public:
    explicit FakePlayer(Calls& calls) : calls_(calls) {}
    void SetTitle(const std::string& name) override { calls_.Add("player title " + name); }
    void SetURL(const std::string& link) override { calls_.Add("player " + link); }
    void SetRequestHeaders(const std::string& userAgent, const std::string& referrer,
                           const std::string& origin) override {
        // A line is logged only when at least one header is non-empty. This is why plain channels
        // show no "headers" entry in the expected logs.
        if (!userAgent.empty() || !referrer.empty() || !origin.empty()) {
            calls_.Add("headers " + userAgent + "|" + referrer + "|" + origin);
        }
    }

private:
    Calls& calls_;
};

class FakeBrowser : public BrowserPort {
public:
    explicit FakeBrowser(Calls& calls) : calls_(calls) {}
    void Navigate(const std::string& url) override { calls_.Add("browser " + url); }
    void Show() override { calls_.Add("browser shown"); }
    void Hide() override { calls_.Add("browser hidden"); }

private:
    Calls& calls_;
};

// All four fakes share one Calls, so the log shows the order across them. They are declared before
// playback, so each is constructed before playback takes its reference.
class ChannelPlaybackTest : public testing::Test {
protected:
    Calls calls;
    PlaybackState state;
    FakeList list{calls};
    FakeWindow window{calls};
    FakePlayer player{calls};
    FakeBrowser browser{calls};
    ChannelPlayback playback{state, list, window, player, browser};

    void SetUp() override {
        state.currentMode = kModeTv;
        // Beta's name stays escaped both in the list and in its record, so lookup matches on the
        // escaped text, while the player title and link come out decoded.
        list.names = {"Alpha", "Beta &amp; Co", "Gamma"};
        window.listed = Record("Alpha", "http://h/a.ts", 0) +
                        Record("Beta &amp; Co", "http://h/b?x=1&amp;y=2", 0) +
                        Record("Gamma", "http://h/g.mp3", 1);
    }
};

TEST_F(ChannelPlaybackTest, DoubleClickStartsTheSelectedChannel) {
    list.selected = 1;
    state.playingRow = 0;
    playback.PlaySelected();
    // The browser is reset before the loading panel and the player. The old playing row 0 is
    // selected before the new row 1.
    EXPECT_EQ(calls.log,
              (std::vector<std::string>{"browser animation hidden", "browser about:blank",
                                        "browser hidden", "loading shown", "player title Beta & Co",
                                        "player http://h/b?x=1&y=2", "select 0", "select 1"}));
    EXPECT_EQ(window.caption, "  Pelnatro v. 4.8 : Beta & Co");
    // The state keeps the escaped name, while the caption and player get "Beta & Co".
    EXPECT_EQ(state.playingName, "Beta &amp; Co");
    EXPECT_EQ(state.playingRow, 1);
    EXPECT_EQ(state.previousPlayingRow, 0);
    EXPECT_EQ(state.playMode, kModeTv);
}

TEST_F(ChannelPlaybackTest, TheHeadersAPlaylistNamesGoToThePlayerWithTheLink) {
    std::string record = Record("Delta", "http://h/d.m3u8", 0);
    // The header fields are inserted before the closing tag. The referrer's "&amp;" must reach the
    // player decoded.
    record.insert(record.rfind("</Record>"),
                  "<userAgent>Box/2</userAgent><referrer>http://r/?a=1&amp;b=2</referrer>"
                  "<origin>http://r</origin>");
    window.listed += record;
    list.names.push_back("Delta");
    list.selected = 3;
    playback.PlaySelected();
    // The last two log entries are the two selects, so this takes the two lines before them:
    // headers first, then the link.
    const std::vector<std::string> tail(calls.log.end() - 4, calls.log.end() - 2);
    EXPECT_EQ(tail, (std::vector<std::string>{"headers Box/2|http://r/?a=1&b=2|http://r",
                                              "player http://h/d.m3u8"}));
    EXPECT_EQ(state.playingUserAgent, "Box/2");
    EXPECT_EQ(state.playingReferrer, "http://r/?a=1&b=2");
    EXPECT_EQ(state.playingOrigin, "http://r");

    // The next channel names none: the player's own headers again.
    list.selected = 0;
    // Alpha's record names no headers, so the stored ones are cleared.
    playback.PlaySelected();
    EXPECT_EQ(state.playingUserAgent, "");
    EXPECT_EQ(state.playingOrigin, "");
    EXPECT_EQ(calls.log.back(), "select 0");
}

TEST_F(ChannelPlaybackTest, DoubleClickWithoutSelectionOnlyForgetsThePlayingRow) {
    state.playingRow = 2;
    state.playingName = "Gamma";
    playback.PlaySelected();
    // With no row selected (-1), only the animation is hidden. The playing row moves to
    // previousPlayingRow, and the name and caption are untouched.
    EXPECT_EQ(calls.log, std::vector<std::string>{"browser animation hidden"});
    EXPECT_EQ(state.playingRow, -1);
    EXPECT_EQ(state.previousPlayingRow, 2);
    EXPECT_EQ(state.playingName, "Gamma");
    EXPECT_EQ(window.caption, "start");
}

TEST_F(ChannelPlaybackTest, DropWithoutSelectionClearsTheSelection) {
    state.playingRow = 2;
    playback.PlayDropped();
    // The old playing row 2 is selected and then the selection is cleared to -1.
    EXPECT_EQ(calls.log, (std::vector<std::string>{"select 2", "select -1"}));
    EXPECT_EQ(state.playingRow, -1);
}

TEST_F(ChannelPlaybackTest, LookupRules) {
    struct Case {
        const char* what;
        std::string source;
        int checked;
        std::string link;
        bool radio;
        bool web;
        std::string caption;
    };
    // The later record's link wins, yet the expected radio flag is true although that record is
    // kind 0, because the earlier matching record is kind 1.
    const std::string two = Record("X", "http://h/first", 1) + Record("X", "http://h/last", 0);
    const Case cases[] = {
        {"the later record wins, a radio one sets the flag", two, kModeTv, "http://h/last", true,
         false, "  Pelnatro v. 4.8 : X"},
        {"a web page", Record("X", "http://h/page.html", 2), kModeRadio, "http://h/page.html",
         false, true, "  Pelnatro Radio Stations v. 4.8 : X"},
        {"no record: empty link, no mode box: caption kept", Record("Y", "http://h/y", 0),
         kModeNone, "", false, false, "start"},
        {"a name inside another's is not a match", Record("XX", "http://h/xx", 1), kModeTv, "",
         false, false, "  Pelnatro v. 4.8 : X"},
        {"an unclosed link field reads as empty",
         "<Record><name>X</name><link>http://h/x<typeChannel>0</typeChannel></Record>", kModeTv, "",
         false, false, "  Pelnatro v. 4.8 : X"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window.listed = c.source;
        window.checked = c.checked;
        window.caption = "start";
        // Each case resets the caption and sets both flags true first, so a false result shows
        // that lookup cleared them.
        state.playingRadio = state.playingInBrowser = true;
        EXPECT_EQ(playback.LookUpChannelLink("X"), c.link);
        EXPECT_EQ(state.playingRadio, c.radio);
        EXPECT_EQ(state.playingInBrowser, c.web);
        EXPECT_EQ(window.caption, c.caption);
    }
}

TEST_F(ChannelPlaybackTest, FavouritesModeTakesTheFavouritesAndOpensWebPagesInTheBrowser) {
    window.checked = kModeFavourites;
    state.currentMode = kModeFavourites;
    window.favourites = Record("Alpha", "https://h/page?a=1&amp;b=2", 2);
    list.selected = 0;
    playback.PlaySelected();
    // For a web page the player gets an empty link, and the browser is shown before it navigates
    // to the decoded URL. The loading panel never appears.
    EXPECT_EQ(calls.log,
              (std::vector<std::string>{
                  "browser animation hidden", "browser about:blank", "player ", "browser shown",
                  "browser https://h/page?a=1&b=2", "select -1", "select 0"}));
    EXPECT_EQ(window.caption, "  Pelnatro Favorites v. 4.8 : Alpha");
    EXPECT_FALSE(window.loading);
}

TEST_F(ChannelPlaybackTest, RecordButtonFollowsRadioAndBuffering) {
    list.selected = 2;  // Gamma, a radio station
    window.recordEnabled = true;
    playback.PlaySelected();
    // A radio station disables recording unless a recording is active, and the end of buffering
    // does not re-enable it.
    EXPECT_FALSE(window.recordEnabled);
    playback.WMPBuffering(false);
    EXPECT_FALSE(window.recordEnabled);
    EXPECT_FALSE(window.loading);

    state.recordingActive = true;
    window.recordEnabled = true;
    playback.PlaySelected();
    EXPECT_TRUE(window.recordEnabled);
    playback.WMPBuffering(false);
    EXPECT_TRUE(window.recordEnabled);

    state.recordingActive = false;
    list.selected = 0;  // a TV channel
    playback.PlaySelected();
    playback.WMPBuffering(true);
    // For a TV channel, buffering shows the panel, and the end of buffering re-enables recording.
    EXPECT_TRUE(window.loading);
    playback.WMPBuffering(false);
    EXPECT_TRUE(window.recordEnabled);
}

TEST_F(ChannelPlaybackTest, AStreamBeingReopenedIsCoveredUntilItPlaysOrFails) {
    list.selected = 2;  // Gamma, a radio station
    playback.PlaySelected();
    playback.WMPBuffering(false);
    calls.log.clear();
    playback.WMPBuffering(true);  // the stream stopped
    // Reconnecting shows the panel again until buffering ends. A media error then hides it and
    // shows the box.
    playback.WMPReconnecting();
    EXPECT_TRUE(window.loading);
    playback.WMPBuffering(false);
    EXPECT_FALSE(window.loading);
    EXPECT_FALSE(window.recordEnabled);  // still a radio station
    playback.WMPReconnecting();
    playback.WMPMediaError();
    EXPECT_EQ(calls.log,
              (std::vector<std::string>{"loading shown", "loading hidden", "loading shown",
                                        "loading hidden", "unavailable box"}));
}

TEST_F(ChannelPlaybackTest, MediaErrorHidesThePanelAndShowsTheBoxKeepingTheChannel) {
    list.selected = 0;
    playback.PlaySelected();
    calls.log.clear();
    playback.WMPMediaError();
    // A media error hides the panel before the box and leaves the playing name, row and caption as
    // they were.
    EXPECT_EQ(calls.log, (std::vector<std::string>{"loading hidden", "unavailable box"}));
    EXPECT_EQ(state.playingName, "Alpha");
    EXPECT_EQ(state.playingRow, 0);
    EXPECT_EQ(window.caption, "  Pelnatro v. 4.8 : Alpha");
}

TEST(FindChannelLink, LaterDuplicatesWinInALongText) {
    // A catalogue with every record twice under its own name: the second copy's link wins.
    std::string source;
    for (int i = 0; i < 1000; ++i) {
        const std::string name = "Channel " + std::to_string(i);
        // The first copy of Channel 31 gets kind 31 % 3 = 1, a radio station.
        source += Record(name, "http://h/old/" + std::to_string(i), i % 3);
    }
    for (int i = 0; i < 1000; ++i) {
        const std::string name = "Channel " + std::to_string(i);
        source += Record(name, "http://h/new/" + std::to_string(i), 0);
    }
    // Channel 310 to 319 begin with "Channel 31" and come later in each half, so only a whole-name
    // match gives new/31. The link comes from the second copy, but the radio flag comes from the
    // first.
    const ChannelLink link = FindChannelLink(source, "Channel 31");
    EXPECT_EQ(link.link, "http://h/new/31");
    EXPECT_TRUE(link.radio);
    EXPECT_FALSE(link.webPage);
}

}  // namespace
}  // namespace pelnatro
