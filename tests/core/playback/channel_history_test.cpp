// The channel played before (the "last" key), the step to the next and previous row, and
// the stored values read back from settings.xml.

#include <gtest/gtest.h>

#include "core/playback/ChannelHistory.h"

namespace pelnatro {
namespace {

TEST(ChannelHistory, ThePreviousChannelIsTheOneBeforeTheCurrentOneWhateverIsRestarted) {
    ChannelHistory history;
    EXPECT_TRUE(history.Previous().name.empty());
    history.Started({"One", kModeTv});
    history.Started({"Two", kModeRadio});
    EXPECT_EQ(history.Current(), (RememberedChannel{"Two", kModeRadio}));
    EXPECT_EQ(history.Previous(), (RememberedChannel{"One", kModeTv}));
    // Starting the playing channel again keeps the one before it.
    history.Started({"Two", kModeRadio});
    EXPECT_EQ(history.Previous(), (RememberedChannel{"One", kModeTv}));
    // "last" twice goes back and forth between two channels.
    history.Started(history.Previous());
    EXPECT_EQ(history.Current().name, "One");
    EXPECT_EQ(history.Previous().name, "Two");
    // The same name in another mode is another channel.
    history.Started({"One", kModeFavourites});
    EXPECT_EQ(history.Previous(), (RememberedChannel{"One", kModeTv}));
}

TEST(ChannelHistory, StepsGoRoundTheEndsOfTheList) {
    struct Case {
        int origin, rows, step, expected;
    };
    const Case cases[] = {
        {2, 5, 1, 3},   {2, 5, -1, 1}, {4, 5, 1, 0}, {0, 5, -1, 4},  {-1, 5, 1, 0},
        {-1, 5, -1, 4}, {7, 5, 1, 0},  {0, 1, 1, 0}, {-1, 0, 1, -1}, {3, 0, -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StepRow(c.origin, c.rows, c.step), c.expected)
            << c.origin << " " << c.rows << " " << c.step;
    }
}

TEST(ChannelHistory, TheStepStartsAtThePlayingRowOnlyInTheModeItWasStartedIn) {
    PlaybackState state;
    state.playingRow = 4;
    state.playMode = kModeTv;
    state.currentMode = kModeTv;
    EXPECT_EQ(StepOrigin(state, 1), 4);
    state.currentMode = kModeRadio;
    EXPECT_EQ(StepOrigin(state, 1), 1);
    state.currentMode = kModeTv;
    state.playingRow = -1;
    EXPECT_EQ(StepOrigin(state, -1), -1);
}

TEST(ChannelHistory, StoredValuesOutsideTheirRangeReadAsNothing) {
    EXPECT_EQ(ParseVolume("0"), 0);
    EXPECT_EQ(ParseVolume("100"), 100);
    EXPECT_EQ(ParseVolume("37"), 37);
    for (const char* bad : {"", "101", "-1", "4x", " 5", "5.5"}) {
        EXPECT_FALSE(ParseVolume(bad).has_value()) << bad;
    }
    EXPECT_EQ(ParseMode("2"), kModeRadio);
    EXPECT_EQ(ParseMode("3"), kModeFavourites);
    EXPECT_FALSE(ParseMode("0").has_value());
    EXPECT_FALSE(ParseMode("TV").has_value());
}

}  // namespace
}  // namespace pelnatro
