// Drives `pelnatro-cli update` against a loopback catalogue service.

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "support/ChildProcess.h"
#include "support/LoopbackServer.h"
#include "support/TestSupport.h"
#include "support/UpdateFixtures.h"

namespace pelnatro {
namespace {

using namespace test;

// Runs pelnatro-cli --folder folder update extra... in a plain C locale.
ProgramResult Update(const std::filesystem::path& folder, std::vector<std::string> extra = {}) {
    // Global --folder comes before the subcommand and extra after it, so options reach update
    // itself; e.g. extra {"--timeout","1"} gives --folder F update --timeout 1.
    std::vector<std::string> args = {"--folder", folder.string(), "update"};
    args.insert(args.end(), extra.begin(), extra.end());
    ChildOptions options;
    // LC_ALL=C keeps messages and number formats fixed, so the byte-exact comparisons of stdout
    // and stderr below hold on any machine.
    options.environment = {"LC_ALL=C", "PATH=/usr/bin:/bin"};
    return RunProgram(ProgramDir() / "pelnatro-cli", args, options);
}

// Runs within one test share dir_, so a later update merges into the DataTV.xml an earlier run
// stored there.
class UpdateCommand : public ::testing::Test {
protected:
    // Runs the update against a service that gives reply.
    ProgramResult UpdateWith(const std::string& reply, std::vector<std::string> extra = {}) {
        // Each call builds its own server, which answers with this single 200 text/xml reply and
        // lives until the program's result is back.
        LoopbackServer server({HttpAnswer(200, "text/xml", reply)});
        // The file is rewritten on each call because each server has its own Url; the CR LF ending
        // is accepted like the plain newline used elsewhere.
        WriteFile(dir_ / "mod64.dll", server.Url() + "\r\n");
        return Update(dir_.path(), std::move(extra));
    }
    TempDir dir_;
};

// Going by the expected outputs, the first three HeadGroups arguments are the catalogue version
// (7) and the offered program version main.minor (4.8); channels 1 and 2 make the whole catalogue.
const std::string kFirst =
    ReplyDocument(HeadGroups("7", "4", "8", Base64Lines(PictureBytes(1))) + "<ADD><TvChannels>" +
                  Channel("1", "One") + Channel("2", "Two") + "</TvChannels></ADD>");
// Version 8 replaces channel 2, adds 3, deletes 1 and sends one ACTIVITY entry, giving the 1
// added, 1 replaced, 1 deleted and 1 status change counted below; it offers program 5.1.
const std::string kChanges = ReplyDocument(
    HeadGroups("8", "5", "1", "") + "<ADD><TvChannels>" + Channel("2", "Two new") +
    Channel("3", "Three") +
    "</TvChannels></ADD><DELETE><TvChannels><Record><ID>1</ID>"
    "</Record></TvChannels></DELETE><ACTIVITY><A ID=\"3\" status=\"False\"/></ACTIVITY>");

TEST_F(UpdateCommand, SaysShortlyWhatChanged) {
    ProgramResult first = UpdateWith(kFirst);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.out, "Catalogue received whole: version 7\n  TvChannels: 2 records\n");
    EXPECT_EQ(first.err, "");

    // Merged into the version 7 catalogue the first run stored; 5.1 is newer than the program's
    // own 4.8, so the download line appears.
    ProgramResult changes = UpdateWith(kChanges);
    ASSERT_EQ(changes.exitCode, 0) << changes.err;
    EXPECT_EQ(changes.out,
              "Catalogue version: 7 -> 8\n"
              "  TvChannels: 1 added, 1 replaced, 1 deleted\n"
              "  Status changes: 1\n"
              "A newer program version is offered: 5.1 at http://127.0.0.1/download/5.1\n");

    // Same catalogue version 8 as stored and the program's own 4.8, so neither a merge summary nor
    // an offer is printed.
    ProgramResult same = UpdateWith(ReplyDocument(HeadGroups("8", "4", "8", "")));
    ASSERT_EQ(same.exitCode, 0) << same.err;
    EXPECT_EQ(same.out, "Catalogue already up to date (version 8)\n");
}

// The ^ anchor makes the three timestamped steps the very start of stdout; every section is
// listed, ChannelToGenre with 0 records too, which the short form leaves out.
TEST_F(UpdateCommand, VerboseShowsEachStepAndEverySection) {
    ProgramResult first = UpdateWith(kFirst, {"--verbose"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_TRUE(
        std::regex_search(first.out, std::regex("^\\d\\d:\\d\\d:\\d\\d  Setting of version\n"
                                                "\\d\\d:\\d\\d:\\d\\d  Sending request\n"
                                                "\\d\\d:\\d\\d:\\d\\d  After request sending\n"
                                                "Catalogue received whole: version 7\n"
                                                "  TvChannels: 2 records\n"
                                                "  ChannelToGenre: 0 records\n")))
        << first.out;
    EXPECT_NE(first.out.find("No newer program version (this is 4.8)\n"), std::string::npos);

    ProgramResult changes = UpdateWith(kChanges, {"--verbose"});
    ASSERT_EQ(changes.exitCode, 0) << changes.err;
    // A Genres delete step is printed though the reply has no DELETE group for Genres.
    EXPECT_NE(changes.out.find("  Genres delete\n"), std::string::npos) << changes.out;
    EXPECT_NE(changes.out.find("Catalogue version: 7 -> 8\n"
                               "  TvChannels: 1 added, 1 replaced, 1 deleted\n"
                               "  ChannelToGenre: 0 added, 0 replaced, 0 deleted\n"),
              std::string::npos)
        << changes.out;
}

TEST_F(UpdateCommand, FailureExitsWithTheReason) {
    // Nothing listens on ClosedPort, so the connect fails with Connection refused.
    std::string url = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/tv/service.asmx";
    WriteFile(dir_ / "mod64.dll", url + "\n");
    const std::string reason = "pelnatro-cli update: cannot reach the catalogue service at " + url +
                               ": Connection refused\n";
    ProgramResult r = Update(dir_.path());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, reason);
    EXPECT_EQ(r.out, "");
    // The same stderr text is expected with --verbose; only stdout gains the failure line.
    ProgramResult verbose = Update(dir_.path(), {"--verbose"});
    EXPECT_EQ(verbose.exitCode, 1);
    EXPECT_EQ(verbose.err, reason);
    EXPECT_NE(verbose.out.find("  Update failed: cannot reach"), std::string::npos) << verbose.out;
    EXPECT_FALSE(std::filesystem::exists(dir_ / "DataTV.xml"));
}

TEST_F(UpdateCommand, AGuideThatDoesNotEndStopsAtTheTimeout) {
    // The guide's head comes, then nothing more: only the time limit ends the download
    // before the stall does (30 s).
    LoopbackServer guide(
        {"HTTP/1.1 200 OK\r\nContent-Type: application/xml\r\n"
         "Content-Length: 5000\r\n\r\n<tv>",
         true});
    // The service port is closed, so the exit code 1 comes from the service; the guide's own
    // failure, reached through GuideLinks in settings.xml, shows only in Log.xml.
    const std::string service =
        "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/tv/service.asmx";
    WriteFile(dir_ / "mod64.dll", service + "\n");
    WriteFile(dir_ / "settings.xml", "<?xml version=\"1.0\"?><Settings><GuideLinks>" + guide.Url() +
                                         "</GuideLinks></Settings>");
    ProgramResult r = Update(dir_.path(), {"--timeout", "1"});
    EXPECT_EQ(r.exitCode, 1);  // the service cannot be reached
    const std::string log = ReadFile(dir_ / "Log.xml");
    EXPECT_NE(log.find("Programme guide not updated"), std::string::npos) << log;
    EXPECT_NE(log.find("did not end within 1 s"), std::string::npos) << log;
}

TEST_F(UpdateCommand, AServiceReplyThatDoesNotEndStopsAtTheTimeout) {
    // The headers promise 5000 bytes but only the start of an element follows, so only the 1 s
    // limit ends the wait; stderr names the address and that limit.
    LoopbackServer service(
        {"HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: 5000\r\n\r\n<soap:", true});
    WriteFile(dir_ / "mod64.dll", service.Url() + "\n");
    ProgramResult r = Update(dir_.path(), {"--timeout", "1"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "pelnatro-cli update: the reply of the catalogue service at " + service.Url() +
                         " did not arrive within 1 s\n");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "DataTV.xml"));
}

// libcurl is loaded when the update starts: a library that cannot be loaded is a failed
// update with the reason, not a program that cannot start.
TEST_F(UpdateCommand, AMissingLibcurlFailsTheUpdateWithTheReason) {
    // A file named libcurl.so.4 that is not a library is put first on LD_LIBRARY_PATH, so loading
    // libcurl during the update fails.
    TempDir broken;
    WriteFile(broken / "libcurl.so.4", "not a library");
    WriteFile(dir_ / "mod64.dll", "http://127.0.0.1:9/\r\n");
    ChildOptions options;
    options.environment = {"LC_ALL=C", "PATH=/usr/bin:/bin",
                           "LD_LIBRARY_PATH=" + broken.path().string()};
    ProgramResult r = RunProgram(ProgramDir() / "pelnatro-cli",
                                 {"--folder", dir_.path().string(), "update"}, options);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("libcurl cannot be loaded"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("install the libcurl4 package"), std::string::npos) << r.err;
    // The listing needs no libcurl at all.
    WriteFile(dir_ / "DataTV.xml", ReadFile(SampleCatalogue()));
    // The channels listing runs with the same broken library path and must still succeed on the
    // stored catalogue.
    ProgramResult list = RunProgram(ProgramDir() / "pelnatro-cli",
                                    {"--folder", dir_.path().string(), "channels"}, options);
    EXPECT_EQ(list.exitCode, 0) << list.err;
    EXPECT_FALSE(list.out.empty());
}

TEST_F(UpdateCommand, RejectsArguments) {
    // Unlike the 1 of a failed update, each bad argument gives exit code 2, names itself on stderr
    // and prints nothing on stdout.
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"--now"}, "unknown option --now"},
        {{"now"}, "unexpected argument now"},
        {{"--verbose=yes"}, "--verbose takes no value"},
    };
    for (const auto& [extra, message] : cases) {
        ProgramResult r = Update(dir_.path(), extra);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    // Rejected arguments leave the folder untouched, so no settings.xml appears.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "settings.xml"));
}

}  // namespace
}  // namespace pelnatro
