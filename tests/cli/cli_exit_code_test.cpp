// The exit codes and messages of pelnatro-cli, run as a process: 0 done, 1 what could not be
// done, 2 arguments, names and values that pick nothing (a value's message points at the
// command's help instead of repeating the usage).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/TestSupport.h"

namespace pelnatro {
namespace {

using namespace test;

// name doubles as the test name. The word PLAYLIST in args stands for the playlist file the test
// writes.
struct ExitCase {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    std::string err;  // the whole of standard error
};

class CliExitCode : public ::testing::TestWithParam<ExitCase> {};

// Each case gets a fresh copy of the sample catalogue folder and a playlist file with one entry.
TEST_P(CliExitCode, EndsWithItsCodeAndSaysWhy) {
    const std::unique_ptr<TempDir> dir = SampleCatalogueFolder();
    const std::string playlist = (dir->path() / "mine.m3u").string();
    WriteFile(playlist, "#EXTM3U\n#EXTINF:-1,Zulu One\nhttp://h/1\n");
    std::vector<std::string> args = {"--folder", dir->path().string()};
    for (const std::string& arg : GetParam().args) {
        // PLAYLIST is swapped for the playlist's full path; every other argument passes through
        // unchanged.
        args.push_back(arg == "PLAYLIST" ? playlist : arg);
    }
    ChildOptions options;
    // Only the C locale and a minimal PATH reach the program, so the compared messages do not
    // depend on the machine's settings.
    options.environment = {"LC_ALL=C", "PATH=/usr/bin:/bin"};
    // Every case except AddAPlaylist first registers the playlist as source "Mine" and requires
    // exit 0. The remove, refresh and rename cases then have a source to match or miss.
    // AddAPlaylist adds the playlist itself.
    if (std::string(GetParam().name) != "AddAPlaylist") {
        ASSERT_EQ(RunProgram(ProgramDir() / "pelnatro-cli",
                             {"--folder", dir->path().string(), "sources", "add", playlist,
                              "--name", "Mine"},
                             options)
                      .exitCode,
                  0);
    }
    const ProgramResult r = RunProgram(ProgramDir() / "pelnatro-cli", args, options);
    EXPECT_EQ(r.exitCode, GetParam().exitCode);
    // Standard error is compared whole, so any extra line or changed wording fails the case.
    EXPECT_EQ(r.err, GetParam().err);
}

// Exit 0 means done, 1 means the work could not be done, and 2 means a name or value picks
// nothing. "Mne" and "mine" both get "Mine" offered, and "Yours", with nothing close, gets the
// list command instead. For an out-of-range value, the second message line points at the help of
// the command involved (guide or sources).
INSTANTIATE_TEST_SUITE_P(
    Cases, CliExitCode,
    ::testing::Values(
        ExitCase{"AddAPlaylist", {"sources", "add", "PLAYLIST"}, 0, ""},
        ExitCase{"RemoveASource", {"sources", "remove", "Mine"}, 0, ""},
        ExitCase{"GuideOfNoChannel",
                 {"guide", "Kulturkanall"},
                 2,
                 "pelnatro-cli: \"Kulturkanall\" is not in the TV list; did you mean "
                 "\"Kulturkanal\"?\n"},
        ExitCase{"GuideOfARadioStation",
                 {"guide", "Radio Sol"},
                 2,
                 "pelnatro-cli: \"Radio Sol\" is not in the TV list; it is a radio station: add "
                 "--radio\n"},
        ExitCase{"GuideOfATvChannelAsRadio",
                 {"guide", "Kulturkanal", "--radio"},
                 2,
                 "pelnatro-cli: \"Kulturkanal\" is not in the radio list; it is a TV channel: "
                 "leave out --radio\n"},
        ExitCase{"GuideWithoutProgrammes",
                 {"guide", "Radio Sol", "--radio"},
                 1,
                 "pelnatro-cli: the programme guide has nothing for \"Radio Sol\" (no guide is "
                 "kept yet: pelnatro-cli update fetches it)\n"},
        ExitCase{"DaysOutOfRange",
                 {"guide", "Kulturkanal", "--days", "99"},
                 2,
                 "pelnatro-cli: --days takes a number of days from 1 to 14, not \"99\"\n"
                 "pelnatro-cli guide --help tells more\n"},
        ExitCase{"TimeoutNotANumber",
                 {"sources", "refresh", "--timeout", "soon"},
                 2,
                 "pelnatro-cli: --timeout takes a number of seconds from 1 to 86400, not "
                 "\"soon\"\npelnatro-cli sources --help tells more\n"},
        ExitCase{"RefreshOfNoSource",
                 {"sources", "refresh", "Mne"},
                 2,
                 "pelnatro-cli: there is no source named \"Mne\"; did you mean \"Mine\"?\n"},
        ExitCase{"RemoveOfNoSource",
                 {"sources", "remove", "Yours"},
                 2,
                 "pelnatro-cli: there is no source named \"Yours\"; pelnatro-cli sources list "
                 "shows them\n"},
        ExitCase{"RenameOfNoSource",
                 {"sources", "rename", "mine", "Ours"},
                 2,
                 "pelnatro-cli: there is no source named \"mine\"; did you mean \"Mine\"?\n"},
        ExitCase{"AddOfAMissingFile",
                 {"sources", "add", "/nowhere/list.m3u"},
                 1,
                 "pelnatro-cli: the playlist file \"/nowhere/list.m3u\" does not exist\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pelnatro
