#include "core/settings/DataFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "core/catalogue/TextFile.h"
#include "support/TestSupport.h"

namespace pelnatro {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Root writes anywhere, whatever the modes say: the folder is chosen by a child that runs
// as nobody, for whom a folder without write permission really is read-only.
constexpr uid_t kNobody = 65534;

bool RunningAsRoot() {
    return ::geteuid() == 0;
}

// Hands file to the user the child runs as (nothing to do when not root).
void GiveToChild(const fs::path& file) {
    if (RunningAsRoot()) {
        ASSERT_EQ(::chown(file.c_str(), kNobody, kNobody), 0) << file;
    }
}

// The child's part: chooses the data folder and ends with 0 when it is expected, 1 when
// ChooseDataFolder threw (its message on stderr), 2 when another folder came out.
[[noreturn]] void ChooseAsChild(const fs::path& program,
                                const std::map<std::string, std::string>& env,
                                const fs::path& expected) {
    if (RunningAsRoot() && (::setresgid(kNobody, kNobody, kNobody) != 0 ||
                            ::setresuid(kNobody, kNobody, kNobody) != 0)) {
        std::fprintf(stderr, "could not become nobody\n");
        std::_Exit(3);
    }
    const EnvironmentLookup lookup = [&env](std::string_view name) {
        auto found = env.find(std::string(name));
        return found == env.end() ? std::string() : found->second;
    };
    try {
        const fs::path chosen = ChooseDataFolder(program, lookup);
        if (chosen != expected) {
            std::fprintf(stderr, "chose %s, expected %s\n", chosen.c_str(), expected.c_str());
            std::_Exit(2);
        }
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        std::_Exit(1);
    }
    std::_Exit(0);
}

struct Case {
    const char* name;
    bool programWritable;
    const char* xdgDataHome;  // "<root>" stands for the test's folder; nullptr: unset
    const char* expected;     // below the test's folder
    bool userHasEndpoint;     // the data folder already holds the user's own mod64.dll
};

TEST(DataFolder, ChoosesCreatesAndSeeds) {
    const Case cases[] = {
        {"writable program folder", true, "<root>/xdg", "program", false},
        {"read-only, XDG_DATA_HOME set", false, "<root>/xdg", "xdg/Pelnatro", false},
        {"read-only, XDG_DATA_HOME unset", false, nullptr, "home/.local/share/Pelnatro", false},
        {"read-only, XDG_DATA_HOME relative", false, "xdg", "home/.local/share/Pelnatro", false},
        {"read-only, user's files kept", false, "<root>/xdg", "xdg/Pelnatro", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
        const fs::path program = dir / "program";
        WriteFile(program / "mod64.dll", "http://127.0.0.1:9/tv/service.asmx\r\n");
        WriteFile(program / "DataTV.xml", "<data/>\r\n");
        WriteFile(program / "Localizer_eng.xml", "<texts/>\r\n");
        for (const char* base : {"xdg", "home"}) {
            fs::create_directories(dir / base);
            GiveToChild(dir / base);
        }
        if (c.userHasEndpoint) {
            WriteFile(dir / "xdg/Pelnatro/mod64.dll", "http://192.0.2.1/mine\r\n");
            GiveToChild(dir / "xdg/Pelnatro");
            GiveToChild(dir / "xdg/Pelnatro/mod64.dll");
        }
        if (c.programWritable) {
            GiveToChild(program);
        }
        ASSERT_EQ(::chmod(program.c_str(), c.programWritable ? 0755 : 0555), 0);

        std::map<std::string, std::string> env{{"HOME", (dir / "home").string()}};
        if (c.xdgDataHome != nullptr) {
            std::string value = c.xdgDataHome;
            if (value.rfind("<root>", 0) == 0) {
                value = dir.path().string() + value.substr(6);
            }
            env["XDG_DATA_HOME"] = value;
        }
        const fs::path expected = dir / c.expected;
        EXPECT_EXIT(ChooseAsChild(program, env, expected), testing::ExitedWithCode(0), "");

        // The probe left nothing behind, and the program's own files are untouched.
        std::vector<std::string> programFiles;
        for (const auto& entry : fs::directory_iterator(program)) {
            programFiles.push_back(entry.path().filename().string());
        }
        std::sort(programFiles.begin(), programFiles.end());
        EXPECT_EQ(programFiles,
                  (std::vector<std::string>{"DataTV.xml", "Localizer_eng.xml", "mod64.dll"}));
        if (c.programWritable) {
            EXPECT_FALSE(fs::exists(dir / "xdg/Pelnatro"));
            EXPECT_FALSE(fs::exists(dir / "home/.local"));
            continue;
        }
        // The data files are seeded, byte for byte; the localizer files stay with the program.
        EXPECT_EQ(ReadFile(expected / "DataTV.xml"), "<data/>\r\n");
        EXPECT_EQ(ReadFile(expected / "mod64.dll"), c.userHasEndpoint
                                                        ? "http://192.0.2.1/mine\r\n"
                                                        : "http://127.0.0.1:9/tv/service.asmx\r\n");
        EXPECT_FALSE(fs::exists(expected / "Localizer_eng.xml"));
        EXPECT_FALSE(fs::exists(expected / "mod64.dll.seeding"));
        ::chmod(program.c_str(), 0755);
    }
}

TEST(DataFolder, SeedsOnlyWhatIsInstalledAndNeverReplaces) {
    TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    const fs::path program = dir / "program";
    WriteFile(program / "mod64.dll", "http://127.0.0.1:9/tv/service.asmx\r\n");
    fs::create_directories(dir / "xdg");
    GiveToChild(dir / "xdg");
    ASSERT_EQ(::chmod(program.c_str(), 0555), 0);
    const std::map<std::string, std::string> env{{"XDG_DATA_HOME", (dir / "xdg").string()}};
    const fs::path data = dir / "xdg/Pelnatro";

    EXPECT_EXIT(ChooseAsChild(program, env, data), testing::ExitedWithCode(0), "");
    // No catalogue is installed, so none is made up.
    EXPECT_FALSE(fs::exists(data / "DataTV.xml"));
    ASSERT_TRUE(fs::exists(data / "mod64.dll"));

    // What the user changed since survives the next start.
    WriteFile(data / "mod64.dll", "http://192.0.2.1/changed\r\n");
    WriteFile(data / "settings.xml", "<settings/>\r\n");
    GiveToChild(data / "mod64.dll");
    EXPECT_EXIT(ChooseAsChild(program, env, data), testing::ExitedWithCode(0), "");
    EXPECT_EQ(ReadFile(data / "mod64.dll"), "http://192.0.2.1/changed\r\n");
    EXPECT_EQ(ReadFile(data / "settings.xml"), "<settings/>\r\n");
    ::chmod(program.c_str(), 0755);
}

TEST(DataFolder, AFolderThatCannotBeMadeIsAnErrorNamingIt) {
    TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    const fs::path program = dir / "program";
    fs::create_directories(program);
    ASSERT_EQ(::chmod(program.c_str(), 0555), 0);
    // XDG_DATA_HOME names a file, so no folder can be made below it.
    WriteFile(dir / "xdg", "not a folder");
    const std::map<std::string, std::string> env{{"XDG_DATA_HOME", (dir / "xdg").string()}};
    EXPECT_EXIT(ChooseAsChild(program, env, dir / "xdg/Pelnatro"), testing::ExitedWithCode(1),
                "xdg/Pelnatro.*is not writable, and this data folder could not be created");
    ::chmod(program.c_str(), 0755);
}

TEST(DataFolder, WritableFolderProbe) {
    TempDir dir;
    EXPECT_TRUE(IsWritableFolder(dir.path()));
    EXPECT_TRUE(fs::is_empty(dir.path()));
    EXPECT_FALSE(IsWritableFolder(dir / "missing"));
}

}  // namespace
}  // namespace pelnatro
