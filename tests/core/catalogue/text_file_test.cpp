#include "core/catalogue/TextFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "support/TestSupport.h"

namespace pelnatro {
namespace {

TEST(TextFileTest, LoadTextFileEndsEveryLineWithCrLf) {
    struct Case {
        std::string bytes, text;
    };
    const Case cases[] = {
        {"a\nb\n", "a\r\nb\r\n"},
        {"a\rb\r", "a\r\nb\r\n"},
        {"a\r\nb\r\n", "a\r\nb\r\n"},
        {"a\r\n\nb", "a\r\n\r\nb\r\n"},  // no final line break: one is added
        {"a\n\r\nb\r\r", "a\r\n\r\nb\r\n\r\n"},
        {"\n", "\r\n"},
        {"", ""},
        // Bytes are not converted: UTF-8, invalid sequences, NUL and escapes stay.
        {std::string("\xD0\x9F\xFF\0&amp;\t", 9) + "\n",
         std::string("\xD0\x9F\xFF\0&amp;\t", 9) + "\r\n"},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        test::WriteFile(dir / "DataTV.xml", c.bytes);
        EXPECT_EQ(LoadTextFile(dir / "DataTV.xml"), c.text);
    }
}

TEST(TextFileTest, LoadTextFileKeepsTheSampleCatalogueBytes) {
    const auto file = test::SampleCatalogue();
    const std::string bytes = test::ReadFile(file);
    std::string expected;
    for (char c : bytes) {
        expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    ASSERT_EQ(bytes.find('\r'), std::string::npos);
    EXPECT_EQ(LoadTextFile(file), expected);
}

TEST(TextFileTest, MissingOrUnreadableFileRaisesFileErrorNamingIt) {
    test::TempDir dir;
    for (const auto& file : {dir / "missing.xml", dir.path()}) {
        try {
            LoadTextFile(file);
            ADD_FAILURE() << "no error for " << file;
        } catch (const FileError& e) {
            EXPECT_EQ(e.file(), file);
            EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
        }
    }
}

TEST(TextFileTest, AReplacedFileKeepsItsPermissions) {
    test::TempDir dir;
    const std::filesystem::path file = dir / "DataTV.xml";
    for (const mode_t mode : {0444, 0600, 0640, 0664}) {
        SCOPED_TRACE(mode);
        WriteFileAtomic(file, "old");
        ASSERT_EQ(::chmod(file.c_str(), mode), 0);
        WriteFileAtomic(file, "new");
        struct stat status {};
        ASSERT_EQ(::stat(file.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, mode);
        EXPECT_EQ(test::ReadFile(file), "new");
    }
}

}  // namespace
}  // namespace pelnatro
