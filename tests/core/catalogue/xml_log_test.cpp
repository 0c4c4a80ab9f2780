#include <gtest/gtest.h>

#include <clocale>
#include <ctime>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "core/catalogue/XmlDom.h"
#include "core/catalogue/Xmllogging.h"
#include "support/TestSupport.h"

namespace pelnatro {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

std::vector<std::pair<std::string, std::string>> Records(const std::filesystem::path& file) {
    XmlDocument log = XmlDocument::LoadFile(file);
    EXPECT_EQ(log.DocumentElement().Name(), "Log");
    std::vector<std::pair<std::string, std::string>> records;
    for (XmlNode r = log.DocumentElement().FirstChild(); !r.IsNull(); r = r.NextSibling()) {
        EXPECT_EQ(r.Name(), "Record");
        EXPECT_EQ(r.ChildAt(0).Name(), "Value");
        EXPECT_EQ(r.ChildAt(1).Name(), "Now");
        records.emplace_back(r.ChildAt(0).Text(), r.ChildAt(1).Text());
    }
    return records;
}

// Each run starts a new log: an old file stays until the first record replaces it.
TEST(XmlLog, OneRunPerFile) {
    TempDir dir;
    WriteFile(dir / "Log.xml",
              "<?xml version=\"1.0\"?><Log><Record><Value>old</Value></Record></Log>");
    std::string old = ReadFile(dir / "Log.xml");
    CXMLLog log(dir.path());
    EXPECT_EQ(ReadFile(dir / "Log.xml"), old);

    log.AddRecord("Setting of version");
    log.AddRecord("Sending request & <more>");
    auto records = Records(dir / "Log.xml");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].first, "Setting of version");
    EXPECT_EQ(records[1].first, "Sending request & <more>");
    // The process runs under the C locale here: the long time format is HH:MM:SS.
    EXPECT_TRUE(std::regex_match(records[0].second, std::regex("[0-2][0-9]:[0-5][0-9]:[0-6][0-9]")))
        << records[0].second;
    EXPECT_TRUE(ReadFile(dir / "Log.xml").starts_with("<?xml version=\"1.0\"?><Log><Record>"));
}

// A log that cannot be saved does not disturb the caller; its records reach the file
// with the next save that succeeds.
TEST(XmlLog, FailedSaveKeepsRecordsForTheNextOne) {
    TempDir dir;
    std::filesystem::path folder = dir / "later";
    CXMLLog log(folder);
    std::vector<std::string> seen;
    log.SetObserver([&](const std::string& message, const std::string& time) {
        seen.push_back(message);
        EXPECT_FALSE(time.empty());
    });
    EXPECT_NO_THROW(log.AddRecord("first"));
    EXPECT_FALSE(std::filesystem::exists(folder / "Log.xml"));
    std::filesystem::create_directory(folder);
    log.AddRecord("second");
    auto records = Records(folder / "Log.xml");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].first, "first");
    EXPECT_EQ(records[1].first, "second");
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "second"}));
}

// The time text follows the user's time format, e.g. a 12-hour clock with AM/PM.
TEST(XmlLog, TimeFollowsTheUsersFormat) {
    std::string saved = std::setlocale(LC_TIME, nullptr);
    ASSERT_NE(std::setlocale(LC_TIME, "en_US.UTF-8"), nullptr)
        << "the en_US.UTF-8 locale is not installed (scripts/install-deps.sh generates it)";
    std::tm afternoon{};
    afternoon.tm_year = 2024 - 1900;
    afternoon.tm_mon = 2;
    afternoon.tm_mday = 14;
    afternoon.tm_hour = 15;
    afternoon.tm_min = 4;
    afternoon.tm_sec = 5;
    afternoon.tm_isdst = -1;
    std::string text = LongTimeText(std::mktime(&afternoon));
    std::setlocale(LC_TIME, saved.c_str());
    EXPECT_EQ(text, "03:04:05 PM");
    EXPECT_EQ(LongTimeText(std::mktime(&afternoon)), "15:04:05");
}

}  // namespace
}  // namespace pelnatro
