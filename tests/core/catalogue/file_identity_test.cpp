// A file's identity, and when work derived from it may be kept under it.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "core/catalogue/FileIdentity.h"
#include "support/TestSupport.h"

namespace pelnatro {
namespace {

using namespace test;
namespace fs = std::filesystem;

TEST(FileIdentity, SettlesTwoSecondsAfterItsLastWriteWhateverItsModificationTimeSays) {
    TempDir dir;
    const fs::path file = dir / "DataTV.xml";
    EXPECT_FALSE(IdentityOf(file).exists);
    EXPECT_FALSE(IdentityOf(file).Settled());

    WriteFile(file, "<Data/>");
    const FileIdentity fresh = IdentityOf(file);
    ASSERT_TRUE(fresh.exists);
    EXPECT_FALSE(fresh.Settled());
    // A modification time set back (as a copy keeping times does) leaves the status-change
    // time, which nothing sets back, saying "just written"; and it is another identity.
    fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(1));
    const FileIdentity restored = IdentityOf(file);
    EXPECT_NE(restored, fresh);
    EXPECT_FALSE(restored.Settled());

    std::this_thread::sleep_until(restored.SettledAt());
    EXPECT_TRUE(IdentityOf(file).Settled());
    EXPECT_EQ(IdentityOf(file), restored);
}

}  // namespace
}  // namespace pelnatro
