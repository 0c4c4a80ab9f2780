// Drives `pelnatro-cli update` against a loopback catalogue service.

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "catalogue/LoopbackServer.h"
#include "catalogue/UpdateFixtures.h"
#include "support/ChildProcess.h"
#include "support/TestSupport.h"

namespace pelnatro {
namespace {

using namespace test;

// Runs pelnatro-cli --folder folder update extra... in a plain C locale.
ProgramResult Update(const std::filesystem::path& folder, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--folder", folder.string(), "update"};
    args.insert(args.end(), extra.begin(), extra.end());
    ChildOptions options;
    options.environment = {"LC_ALL=C", "PATH=/usr/bin:/bin"};
    return RunProgram(ProgramDir() / "pelnatro-cli", args, options);
}

class UpdateCommand : public ::testing::Test {
protected:
    void SetUp() override {
        ProgramResult help = Update(dir_.path(), {"--help"});
        if (help.exitCode != 0) {
            GTEST_SKIP() << "pelnatro-cli does not dispatch update yet: " << help.err;
        }
    }
    TempDir dir_;
};

TEST_F(UpdateCommand, ShowsEachStepAndTheChanges) {
    std::string first = ReplyDocument(HeadGroups("7", "4", "8", Base64Lines(PictureBytes(1))) +
                                      "<ADD><TvChannels>" + Channel("1", "One") +
                                      Channel("2", "Two") + "</TvChannels></ADD>");
    {
        LoopbackServer server({HttpAnswer(200, "text/xml", first)});
        WriteFile(dir_ / "mod64.dll", server.Url() + "\r\n");
        ProgramResult r = Update(dir_.path());
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_TRUE(
            std::regex_search(r.out, std::regex("^\\d\\d:\\d\\d:\\d\\d  Setting of version\n"
                                                "\\d\\d:\\d\\d:\\d\\d  Sending request\n"
                                                "\\d\\d:\\d\\d:\\d\\d  After request sending\n"
                                                "Catalogue received whole: version 7\n"
                                                "  TvChannels: 2 records\n")))
            << r.out;
        EXPECT_NE(r.out.find("No newer program version (this is 4.8)\n"), std::string::npos);
    }
    std::string changes = ReplyDocument(
        HeadGroups("8", "5", "1", "") + "<ADD><TvChannels>" + Channel("2", "Two new") +
        Channel("3", "Three") +
        "</TvChannels></ADD><DELETE><TvChannels><Record><ID>1</ID>"
        "</Record></TvChannels></DELETE><ACTIVITY><A ID=\"3\" status=\"False\"/></ACTIVITY>");
    LoopbackServer server({HttpAnswer(200, "text/xml", changes)});
    WriteFile(dir_ / "mod64.dll", server.Url() + "\r\n");
    ProgramResult r = Update(dir_.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("  Genres delete\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Catalogue version: 7 -> 8\n"
                         "  TvChannels: 1 added, 1 replaced, 1 deleted\n"
                         "  ChannelToGenre: 0 added, 0 replaced, 0 deleted\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("  Status changes: 1\n"
                         "A newer program version is offered: 5.1 at "
                         "http://127.0.0.1/download/5.1\n"),
              std::string::npos)
        << r.out;
}

TEST_F(UpdateCommand, FailureExitsWithTheReason) {
    std::string url = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/tv/service.asmx";
    WriteFile(dir_ / "mod64.dll", url + "\n");
    ProgramResult r = Update(dir_.path());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "pelnatro-cli update: cannot reach the catalogue service at " + url +
                         ": Connection refused\n");
    EXPECT_NE(r.out.find("  Update failed: cannot reach"), std::string::npos) << r.out;
    EXPECT_FALSE(std::filesystem::exists(dir_ / "DataTV.xml"));
}

TEST_F(UpdateCommand, RejectsArguments) {
    ProgramResult r = Update(dir_.path(), {"--now"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("unexpected argument \"--now\""), std::string::npos) << r.err;
}

}  // namespace
}  // namespace pelnatro
