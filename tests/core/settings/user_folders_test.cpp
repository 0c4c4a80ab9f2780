/*
 * Tests the helpers that find the program folder, the language part of a locale name, the locale
 * variable order, the home folder and the user's videos folder. HOME, XDG_CONFIG_HOME, PATH and
 * the locale variables are changed through ScopedEnv for the scope of each test.
 */
#include "core/settings/UserFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/TestSupport.h"

namespace pelnatro {
namespace {

using test::ScopedEnv;
using test::TempDir;
using test::WriteFile;

TEST(UserFolders, ExecutableFolderIsTheProgramFolder) {
    EXPECT_EQ(std::filesystem::canonical(ExecutableFolder()),
              std::filesystem::canonical(test::ProgramDir()));
}

TEST(UserFolders, LanguageOfLocale) {
    // The language is the lower-cased part before '_', '.' or '@', as in "RU_ru" giving "ru". "C",
    // "C.UTF-8", "POSIX" and an empty name give no language.
    const std::pair<const char*, const char*> cases[] = {
        {"ru_RU.UTF-8", "ru"}, {"ru", "ru"},          {"RU_ru", "ru"},
        {"de_DE@euro", "de"},  {"en_US.UTF-8", "en"}, {"C", ""},
        {"C.UTF-8", ""},       {"POSIX", ""},         {"", ""},
        {"sr@latin", "sr"},    {"ru.KOI8-R", "ru"},
    };
    for (const auto& [locale, language] : cases) {
        EXPECT_EQ(LanguageOfLocale(locale), language) << locale;
    }
}

TEST(UserFolders, LocaleVariablesTakePrecedenceInPosixOrder) {
    // All four variables are cleared first, so both answers start empty.
    ScopedEnv all("LC_ALL", nullptr);
    ScopedEnv messages("LC_MESSAGES", nullptr);
    ScopedEnv collate("LC_COLLATE", nullptr);
    ScopedEnv lang("LANG", nullptr);
    EXPECT_EQ(UserMessagesLocale(), "");
    EXPECT_EQ(UserCollationLocale(), "");

    ::setenv("LANG", "de_DE.UTF-8", 1);
    EXPECT_EQ(UserMessagesLocale(), "de_DE.UTF-8");
    EXPECT_EQ(UserCollationLocale(), "de_DE.UTF-8");

    ::setenv("LC_MESSAGES", "ru_RU.UTF-8", 1);
    ::setenv("LC_COLLATE", "sv_SE.UTF-8", 1);
    EXPECT_EQ(UserMessagesLocale(), "ru_RU.UTF-8");
    EXPECT_EQ(UserCollationLocale(), "sv_SE.UTF-8");

    ::setenv("LC_ALL", "", 1);  // set but empty counts as unset
    EXPECT_EQ(UserMessagesLocale(), "ru_RU.UTF-8");
    ::setenv("LC_ALL", "fr_FR.UTF-8", 1);
    EXPECT_EQ(UserMessagesLocale(), "fr_FR.UTF-8");
    EXPECT_EQ(UserCollationLocale(), "fr_FR.UTF-8");
}

TEST(UserFolders, HomeFolderFallsBackToThePasswordDatabase) {
    {
        ScopedEnv home("HOME", "/srv/someone");
        EXPECT_EQ(HomeFolder(), "/srv/someone");
    }
    // With HOME unset the answer must still be a non-empty absolute path.
    ScopedEnv home("HOME", nullptr);
    EXPECT_FALSE(HomeFolder().empty());
    EXPECT_TRUE(HomeFolder().is_absolute());
}

TEST(UserFolders, VideosFolderComesFromXdgUserDirsElseHomeVideos) {
    TempDir dir;
    ScopedEnv home("HOME", (dir / "home").c_str());
    ScopedEnv config("XDG_CONFIG_HOME", (dir / "config").c_str());
    WriteFile(dir / "config" / "user-dirs.dirs", "XDG_VIDEOS_DIR=\"$HOME/Мои видео\"\n");
    EXPECT_EQ(UserVideosFolder(), dir / "home" / "Мои видео");

    // With no program found on PATH the answer falls back to home/Videos, even though
    // user-dirs.dirs still names another folder.
    ScopedEnv path("PATH", (dir / "no-programs").c_str());
    EXPECT_EQ(UserVideosFolder(), dir / "home" / "Videos");
}

}  // namespace
}  // namespace pelnatro
