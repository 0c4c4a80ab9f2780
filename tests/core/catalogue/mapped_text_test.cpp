#include "core/catalogue/MappedText.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include "core/catalogue/TextFile.h"
#include "support/TestSupport.h"

namespace pelnatro {
namespace {

// Each text is read as LoadTextFile reads it; the mapping is used exactly for the files
// whose line breaks all are CR LF already.
TEST(MappedTextTest, GivesLoadTextFileTextAndMapsOnlyCrLfFiles) {
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    struct Case {
        std::string bytes;
        bool shared;
    };
    const Case cases[] = {
        {"a\r\nb\r\n", true},
        {"a\r\nb", true},  // the final CR LF is added in the mapping's spare bytes
        {"<Data/>", true},
        {std::string(page, 'x'), true},  // no spare byte in the file's last page
        {std::string(page - 1, 'x'), true},
        {std::string(page - 2, 'x') + "\r\n", true},
        {std::string(page - 1, 'x') + "\r", false},  // a CR at the end stands alone
        {std::string(page, 'x') + "\r\n\r\n", true},
        {"a\nb\r\n", false},
        {"a\r\rb", false},
        {"a\r\n\nb", false},
        {"\n", false},
        {"\r", false},
        {std::string(37, 'x') + "\r\n" + std::string(13, 'y') + "\n", false},  // past a block
        {std::string(47, 'x') + "\r" + std::string(15, 'y'), false},
        {std::string(15, 'x') + "\r\n" + std::string(15, 'y'), true},  // CR LF across blocks
        {std::string("\0\r\n\xFF", 4), true},
    };
    test::TempDir dir;
    const auto file = dir / "DataTV.xml";
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes.substr(0, 40)) + " of " +
                     std::to_string(c.bytes.size()));
        test::WriteFile(file, c.bytes);
        const MappedText text(file);
        EXPECT_EQ(text.text(), LoadTextFile(file));
        EXPECT_EQ(text.bytes(), c.bytes);
        EXPECT_EQ(text.shared(), c.shared);
        EXPECT_EQ(HasOnlyCrLfBreaks(c.bytes), c.shared);
    }
}

// Made private, the text stays where it was and as it was while the file is cut short and
// written over in place (reading a mapping past a shrunk file's end would stop the program),
// also while another thread reads it during the change.
TEST(MappedTextTest, PrivateTextOutlivesTheFileChangingInPlace) {
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    std::string large;
    while (large.size() < (std::size_t{6} << 20)) {
        large += "<Record><ID>" + std::to_string(large.size()) + "</ID></Record>\r\n";
    }
    test::TempDir dir;
    const auto file = dir / "DataTV.xml";
    for (const std::string& bytes : {large, std::string(page - 1, 'x'), std::string("a\r\nb")}) {
        SCOPED_TRACE(bytes.size());
        test::WriteFile(file, bytes);
        MappedText text(file);
        ASSERT_TRUE(text.shared());
        const std::string_view before = text.text();
        const std::string expected(before);
        std::atomic<bool> done{false};
        std::thread reader([&] {
            do {
                EXPECT_EQ(text.text(), expected);
            } while (!done);
        });
        EXPECT_TRUE(text.MakePrivate());
        done = true;
        reader.join();
        std::filesystem::resize_file(file, 0);
        test::WriteFile(file, "<other/>");
        EXPECT_EQ(text.text().data(), before.data());
        EXPECT_EQ(text.text(), expected);
        EXPECT_EQ(text.bytes(), bytes);
        EXPECT_TRUE(text.MakePrivate());  // once is enough
        EXPECT_EQ(text.text(), expected);
    }
}

// A large file is looked at in two halves: line breaks where they meet count as anywhere.
TEST(MappedTextTest, LargeFilesLineBreaksWhereTheHalvesMeet) {
    const std::size_t size = std::size_t{16} << 20;
    const std::size_t middle = size / 2;
    struct Case {
        std::size_t at;
        std::string breaks;
        bool shared;
    };
    const Case cases[] = {
        {middle - 1, "\r\n", true},  // CR last in the first half, LF first in the second
        {middle - 2, "\r\n", true},    {middle, "\r\n", true},      {middle - 1, "\r", false},
        {middle, "\n", false},         {middle - 1, "\r\r", false}, {middle - 1, "\n\n", false},
        {middle - 1, "\r\n\n", false},  // the second half starts with a bare LF
        {size - 1, "\r", false},
    };
    test::TempDir dir;
    const auto file = dir / "DataTV.xml";
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.breaks) + " at " + std::to_string(c.at));
        std::string bytes(size, 'x');
        bytes.replace(c.at, c.breaks.size(), c.breaks);
        test::WriteFile(file, bytes);
        const MappedText text(file);
        EXPECT_EQ(text.shared(), c.shared);
        EXPECT_EQ(HasOnlyCrLfBreaks(bytes), c.shared);
        EXPECT_TRUE(text.text() == LoadTextFile(file));
    }
}

TEST(MappedTextTest, EmptyAndUnmappableFilesAreRead) {
    test::TempDir dir;
    test::WriteFile(dir / "empty.xml", "");
    EXPECT_EQ(MappedText(dir / "empty.xml").text(), "");
    // A file of the process table has no size to map; it is read to its end.
    const MappedText status("/proc/self/status");
    EXPECT_NE(status.text().find("Name:"), std::string_view::npos);
    EXPECT_EQ(status.text().substr(status.text().size() - 2), "\r\n");
}

TEST(MappedTextTest, MissingFileOrFolderRaisesFileErrorNamingIt) {
    test::TempDir dir;
    for (const auto& file : {dir / "missing.xml", dir.path()}) {
        try {
            MappedText text(file);
            ADD_FAILURE() << "no error for " << file;
        } catch (const FileError& e) {
            EXPECT_EQ(e.file(), file);
        }
    }
}

TEST(MappedTextTest, RealCatalogueWrittenWithCrLfIsTheSameTextWithoutACopy) {
    const std::string bytes = test::ReadFile(test::SharedTestData() / "iptvorg-channels.xml");
    const std::string crlf = JoinLinesCrLf(bytes);
    ASSERT_GT(crlf.size(), bytes.size());
    test::TempDir dir;
    test::WriteFile(dir / "DataTV.xml", crlf);
    const MappedText text(dir / "DataTV.xml");
    EXPECT_TRUE(text.shared());
    EXPECT_TRUE(text.text() == LoadTextFile(dir / "DataTV.xml"));
}

}  // namespace
}  // namespace pelnatro
