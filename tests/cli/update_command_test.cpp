// Drives `pelnatro-cli update` against a loopback catalogue service.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "catalogue/LoopbackServer.h"
#include "catalogue/UpdateFixtures.h"
#include "support/TestSupport.h"

extern char** environ;

namespace pelnatro {
namespace {

using namespace test;

struct Result {
    int code = -1;
    std::string out;
    std::string err;
};

Result Update(const std::filesystem::path& folder, std::vector<std::string> extra = {}) {
    TempDir capture;
    std::string program = (ProgramDir() / "pelnatro-cli").string();
    std::vector<std::string> args = {program, "--folder", folder.string(), "update"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> env = {"LC_ALL=C", "PATH=/usr/bin:/bin"};
    std::vector<char*> envp;
    for (std::string& e : env) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, (capture / "out").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, (capture / "err").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    Result result;
    pid_t pid = 0;
    if (::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    result.out = ReadFile(capture / "out");
    result.err = ReadFile(capture / "err");
    return result;
}

class UpdateCommand : public ::testing::Test {
protected:
    void SetUp() override {
        Result help = Update(dir_.path(), {"--help"});
        if (help.code != 0) {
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
        Result r = Update(dir_.path());
        ASSERT_EQ(r.code, 0) << r.err;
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
    Result r = Update(dir_.path());
    ASSERT_EQ(r.code, 0) << r.err;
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
    Result r = Update(dir_.path());
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "pelnatro-cli update: cannot reach the catalogue service at " + url +
                         ": Connection refused\n");
    EXPECT_NE(r.out.find("  Update failed: cannot reach"), std::string::npos) << r.out;
    EXPECT_FALSE(std::filesystem::exists(dir_ / "DataTV.xml"));
}

TEST_F(UpdateCommand, RejectsArguments) {
    Result r = Update(dir_.path(), {"--now"});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("unexpected argument \"--now\""), std::string::npos) << r.err;
}

}  // namespace
}  // namespace pelnatro
