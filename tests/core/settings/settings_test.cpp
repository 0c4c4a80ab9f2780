/*
 * Tests the settings store CSettings against real files in a temporary folder. Covered cases:
 * creating a new file, repairing a bad or missing GUID, Language or Recorder and saving at once,
 * keeping a well-formed file byte for byte, escaping on write, reading UTF-16 and saving UTF-8,
 * and refusing every write in read-only mode. The SettingsTest fixture points HOME and
 * XDG_CONFIG_HOME into the temporary folder, so the default recorder folder comes from a known
 * home. Each store is built from the folder that holds settings.xml, and tests that reopen the
 * file build a second store after the first has left its block.
 */
#include "core/settings/Settings.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <stdexcept>

#include "core/catalogue/TextFile.h"
#include "support/TestSupport.h"
#include "support/TextEncodings.h"

namespace pelnatro {
namespace {

using test::ReadFile;
using test::ScopedEnv;
using test::TempDir;
using test::WriteFile;

// Matches a braced GUID in upper-case hex. The third group must start with 4, the version, and the
// fourth with 8, 9, A or B. That is 8+4+4+4+12 = 32 digits, plus four hyphens and two braces,
// which makes the 38 characters checked below.
const std::regex kGuid("\\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\\}");

// A home folder without XDG configuration, so `xdg-user-dir VIDEOS` reports the home itself.
class SettingsTest : public ::testing::Test {
protected:
    // Members are initialised in declaration order, so dir must come first: home, both environment
    // overrides and file are all derived from it.
    TempDir dir;
    std::string home = (dir / "home").string();
    ScopedEnv homeEnv{"HOME", home.c_str()};
    // The config folder is never created here; only the XDG videos test writes a user-dirs.dirs
    // into it.
    ScopedEnv configEnv{"XDG_CONFIG_HOME", (dir / "config").c_str()};
    std::filesystem::path file = dir / "settings.xml";

    // The home folder must exist before a test builds a store, while the config folder stays
    // absent unless a test writes it.
    void SetUp() override { std::filesystem::create_directories(home); }
};

// A hundred GUIDs must all match the form, and the set catches any value produced twice.
TEST(NewGuidString, IsARandomVersionFourGuidInRegistryForm) {
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        std::string guid = NewGuidString();
        ASSERT_EQ(guid.size(), 38u);
        EXPECT_TRUE(std::regex_match(guid, kGuid)) << guid;
        seen.insert(guid);
    }
    EXPECT_EQ(seen.size(), 100u);
}

// A new file has a declaration without encoding, no whitespace between elements, and the keys
// skin, Language, GUID, Recorder in that order.
TEST_F(SettingsTest, NewFileHasTheFourKeysInOrderWithoutIndentation) {
    CSettings settings(dir.path());

    std::string bytes = ReadFile(file);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(bytes, m,
                                 std::regex("<\\?xml version=\"1.0\"\\?><Settings><skin>0</skin>"
                                            "<Language>English</Language><GUID>([^<]*)</GUID>"
                                            "<Recorder>([^<]*)</Recorder></Settings>")))
        << bytes;
    EXPECT_TRUE(std::regex_match(m[1].str(), kGuid));
    // With no user-dirs.dirs the videos folder is home itself, so the default Recorder is home
    // followed by /Pelnatro.
    EXPECT_EQ(m[2].str(), home + "/Pelnatro");
    EXPECT_EQ(settings.ReadValue("GUID"), m[1].str());
    EXPECT_EQ(settings.FilePath(), file);
}

// The $HOME in user-dirs.dirs expands against the overridden HOME: "$HOME/Filme" gives home/Filme,
// then /Pelnatro is appended.
TEST_F(SettingsTest, DefaultRecorderFolderFollowsTheXdgVideosFolder) {
    WriteFile(dir / "config" / "user-dirs.dirs", "XDG_VIDEOS_DIR=\"$HOME/Filme\"\n");
    EXPECT_EQ(DefaultRecorderFolder(), home + "/Filme/Pelnatro");
    CSettings settings(dir.path());
    EXPECT_EQ(settings.ReadValue("Recorder"), home + "/Filme/Pelnatro");
}

TEST_F(SettingsTest, DefaultRecorderFolderWithoutXdgUserDirIsHomeVideos) {
    // PATH names a folder that does not exist, so xdg-user-dir cannot be found and the fallback
    // home/Videos is used instead of home itself.
    ScopedEnv path("PATH", (dir / "empty-bin").c_str());
    EXPECT_EQ(DefaultRecorderFolder(), home + "/Videos/Pelnatro");
}

// CRLF line ends, indentation, the encoding attribute, the &amp; entity and non-ASCII text must
// all survive construction, because nothing needs repair; ReadValue returns the text unescaped.
TEST_F(SettingsTest, AWellFormedFileIsLeftByteForByte) {
    const std::string bytes =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Settings>\r\n  <skin>1</skin>\r\n"
        "  <Language>German</Language>\r\n"
        "  <GUID>{0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9}</GUID>\r\n"
        "  <Recorder>/srv/Aufnahmen &amp; Co/Grüße</Recorder>\r\n</Settings>\r\n";
    WriteFile(file, bytes);
    CSettings settings(dir.path());
    EXPECT_EQ(ReadFile(file), bytes);
    EXPECT_EQ(settings.ReadValue("skin"), "1");
    EXPECT_EQ(settings.ReadValue("Recorder"), "/srv/Aufnahmen & Co/Grüße");
}

// Each case gives the root's children before and after construction; "@HOME@" in expected stands
// for the fixture's home folder.
struct RepairCase {
    const char* name;
    const char* children;  // inside the root element
    const char* expected;  // the file after construction, inside the root; "*" = fresh GUID
};

class SettingsRepairTest : public SettingsTest, public ::testing::WithParamInterface<RepairCase> {};

TEST_P(SettingsRepairTest, RepairsAndSavesAtOnce) {
    const RepairCase& c = GetParam();
    WriteFile(file, std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Settings>") +
                        c.children + "</Settings>");
    CSettings settings(dir.path());

    std::string expected = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Settings>") +
                           c.expected + "</Settings>";
    if (std::size_t at = expected.find("@HOME@"); at != std::string::npos) {
        // Six is the length of "@HOME@"; only its first occurrence is replaced, which is enough
        // because no case has two.
        expected.replace(at, 6, home);
    }
    // Turns expected into a regex by escaping regex metacharacters, with '*' standing for any 36
    // hex digits and hyphens in braces. For example "<GUID>*</GUID>" becomes
    // "<GUID>\{[0-9A-F-]{36}\}</GUID>".
    std::string pattern;
    for (char ch : expected) {
        if (ch == '*') {
            pattern += "\\{[0-9A-F-]{36}\\}";
            continue;
        }
        if (std::string("\\^$.|?+()[]{}").find(ch) != std::string::npos) {
            pattern += '\\';
        }
        pattern += ch;
    }
    std::string bytes = ReadFile(file);
    EXPECT_TRUE(std::regex_match(bytes, std::regex(pattern))) << bytes;
}

const std::string kGood = "{0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9}";

// Repair touches only GUID, Language and Recorder, and appends missing keys after the existing
// ones in that order. A GUID shorter than 32 characters is replaced, an empty or missing Language
// becomes English, and an empty or missing Recorder becomes the home folder itself, not
// home/Pelnatro as in a new file. "Skin" is a different key from "skin", so it is kept and no skin
// is added.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsRepairTest,
    ::testing::Values(
        RepairCase{
            "ShortGuid",
            "<skin>0</skin><Language>French</Language><GUID>abc</GUID><Recorder>/r</Recorder>",
            "<skin>0</skin><Language>French</Language><GUID>*</GUID><Recorder>/r</Recorder>"},
        RepairCase{
            "EmptyGuid", "<skin>0</skin><Language>French</Language><GUID/><Recorder>/r</Recorder>",
            "<skin>0</skin><Language>French</Language><GUID>*</GUID><Recorder>/r</Recorder>"},
        RepairCase{"GuidOf31",
                   "<GUID>0123456789012345678901234567890</GUID><Language>x</Language>"
                   "<Recorder>/r</Recorder>",
                   "<GUID>*</GUID><Language>x</Language><Recorder>/r</Recorder>"},
        RepairCase{"MissingGuidIsAppended", "<Language>x</Language><Recorder>/r</Recorder>",
                   "<Language>x</Language><Recorder>/r</Recorder><GUID>*</GUID>"},
        RepairCase{"EmptyLanguage",
                   "<GUID>{0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9}</GUID><Language></Language>"
                   "<Recorder>/r</Recorder>",
                   "<GUID>{0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9}</GUID><Language>English</Language>"
                   "<Recorder>/r</Recorder>"},
        RepairCase{"MissingRecorderGetsTheHomeFolder",
                   "<Skin>1</Skin><GUID>{0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9}</GUID>"
                   "<Language>x</Language>",
                   "<Skin>1</Skin><GUID>{0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9}</GUID>"
                   "<Language>x</Language><Recorder>@HOME@</Recorder>"},
        RepairCase{"EmptyRecorderGetsTheHomeFolder",
                   "<GUID>{0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9}</GUID><Language>x</Language>"
                   "<Recorder/>",
                   "<GUID>{0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9}</GUID><Language>x</Language>"
                   "<Recorder>@HOME@</Recorder>"},
        RepairCase{"EverythingMissing", "",
                   "<GUID>*</GUID><Language>English</Language><Recorder>@HOME@</Recorder>"}),
    [](const auto& info) { return std::string(info.param.name); });

// A 32-character value that is not a braced GUID is kept as it is, so a 31-character value is
// replaced and a 32-character one is not.
TEST_F(SettingsTest, AGuidOf32CharactersIsKept) {
    const std::string bytes =
        "<Settings><GUID>01234567890123456789012345678901</GUID>"
        "<Language>x</Language><Recorder>/r</Recorder></Settings>";
    WriteFile(file, bytes);
    CSettings settings(dir.path());
    EXPECT_EQ(ReadFile(file), bytes);
}

// A root element of any name is accepted. Reading a key that is absent returns an empty string and
// appends an empty element in memory, but the file stays unchanged until the next save.
TEST_F(SettingsTest, ReadingAMissingKeyAppendsItInMemoryOnly) {
    const std::string bytes = "<Options><Skin>1</Skin><GUID>" + kGood +
                              "</GUID><Language>x</Language><Recorder>/r</Recorder></Options>";
    WriteFile(file, bytes);
    CSettings settings(dir.path());
    // Keys are case-sensitive: "skin" is not "Skin".
    EXPECT_EQ(settings.ReadValue("skin"), "");  // "Skin" is another key
    EXPECT_EQ(settings.ReadValue("Skin"), "1");
    EXPECT_EQ(ReadFile(file), bytes);

    // The next save writes the element the read appended, after the others.
    settings.WriteValue("Language", "German");
    EXPECT_EQ(ReadFile(file), "<Options><Skin>1</Skin><GUID>" + kGood +
                                  "</GUID><Language>German</Language><Recorder>/r</Recorder>"
                                  "<skin/></Options>");
}

// On write, &, < and > are escaped while Cyrillic is written as it is; the unknown key "extra" is
// appended after Recorder.
TEST_F(SettingsTest, WrittenValuesAreEscapedAndReadBack) {
    {
        CSettings settings(dir.path());
        settings.WriteValue("Recorder", "/media/a & b <c>/Видео");
        settings.WriteValue("extra", "1");
    }
    std::string bytes = ReadFile(file);
    EXPECT_NE(bytes.find("<Recorder>/media/a &amp; b &lt;c&gt;/Видео</Recorder>"),
              std::string::npos);
    EXPECT_NE(bytes.find("</Recorder><extra>1</extra></Settings>"), std::string::npos);
    CSettings again(dir.path());
    EXPECT_EQ(again.ReadValue("Recorder"), "/media/a & b <c>/Видео");
    // Saving goes through a temporary file that does not stay behind.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        // The config folder is never created in this test, so only settings.xml and home may
        // remain in the folder.
        EXPECT_TRUE(entry.path().filename() == "settings.xml" || entry.path().filename() == "home")
            << entry.path();
    }
}

TEST_F(SettingsTest, AnUnparsableFileFailsNamingItsPositionAndStaysAsItWas) {
    const std::string bytes =
        "<?xml version=\"1.0\"?>\n<Settings>\n<skin>0</skin>\n<GUID>x</Settings>";
    WriteFile(file, bytes);
    try {
        CSettings settings(dir.path());
        FAIL() << "no error";
    } catch (const XmlError& e) {
        std::string message = e.what();
        EXPECT_NE(message.find(file.string()), std::string::npos) << message;
        EXPECT_NE(message.find("line 4, column"), std::string::npos) << message;
    }
    EXPECT_EQ(ReadFile(file), bytes);
}

// Construction succeeds; the error comes only when the key with a child element is read.
TEST_F(SettingsTest, AKeyHoldingElementsCannotBeRead) {
    WriteFile(file, "<Settings><GUID>" + kGood +
                        "</GUID><Language>x</Language><Recorder>/r</Recorder>"
                        "<skin><a/></skin></Settings>");
    CSettings settings(dir.path());
    EXPECT_THROW(settings.ReadValue("skin"), XmlError);
}

// In read-only mode a missing file reads as empty and is never created, and both WriteValue and
// Save throw std::logic_error. An existing short GUID and an empty Language are read as they
// stand, and a refused write leaves the old value in memory.
TEST_F(SettingsTest, AReadOnlyStoreNeverCreatesRepairsOrSavesTheFile) {
    {
        CSettings missing(dir.path(), SettingsAccess::ReadOnly);
        EXPECT_EQ(missing.ReadValue("Language"), "");
        EXPECT_THROW(missing.WriteValue("skin", "1"), std::logic_error);
        EXPECT_THROW(missing.Save(), std::logic_error);
    }
    EXPECT_FALSE(std::filesystem::exists(file));

    // What the program's own store would repair is read as it stands.
    const std::string bytes = "<Settings><skin>1</skin><Language/><GUID>abc</GUID></Settings>";
    WriteFile(file, bytes);
    CSettings settings(dir.path(), SettingsAccess::ReadOnly);
    EXPECT_EQ(settings.ReadValue("skin"), "1");
    EXPECT_EQ(settings.ReadValue("Language"), "");
    EXPECT_EQ(settings.ReadValue("GUID"), "abc");
    EXPECT_THROW(settings.WriteValue("skin", "0"), std::logic_error);
    EXPECT_EQ(settings.ReadValue("skin"), "1");
    EXPECT_EQ(ReadFile(file), bytes);
}

TEST_F(SettingsTest, AFolderThatIsAFileFailsWithAFileError) {
    WriteFile(dir / "plain", "x");
    // The folder argument names a plain file, so construction throws FileError.
    EXPECT_THROW(CSettings(dir / "plain"), FileError);
}

// A file written in UTF-16 reads as its texts; saving writes UTF-8 and says so.
TEST_F(SettingsTest, AUtf16FileIsReadAndSavedAsUtf8) {
    const std::string body = "<Settings><skin>1</skin><Language>French</Language><GUID>" + kGood +
                             "</GUID><Recorder>/home/zo\u00eb/Vid\u00e9os</Recorder></Settings>";
    // Both byte orders with a BOM are tried. Each round rewrites the file, so the second round
    // starts from UTF-16 again.
    for (test::Utf16Form form : {test::Utf16Form::LittleEndianBom, test::Utf16Form::BigEndianBom}) {
        WriteFile(file, test::ToUtf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + body, form));
        {
            CSettings settings(dir.path());
            EXPECT_EQ(settings.ReadValue("Recorder"), "/home/zo\u00eb/Vid\u00e9os");
            EXPECT_EQ(settings.ReadValue("Language"), "French");
            settings.WriteValue("Language", "German");
        }
        std::string expected = body;
        expected.replace(expected.find("French"), 6, "German");
        // After the save only the written value and the declaration differ; the declaration now
        // names UTF-8.
        EXPECT_EQ(ReadFile(file), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + expected);
    }
}

// Found by fuzzing: an instruction that only looks like a declaration ("<?xml" and no blank)
// named an encoding the file was then converted from, while saving wrote UTF-8 and kept the
// instruction, so the next start converted the saved file again and the GUID changed.
TEST_F(SettingsTest, AnInstructionThatIsNoDeclarationNamesNoEncoding) {
    // Reopening after a save must give the same GUID, Language and skin, which holds only when
    // both reads decode the bytes the same way.
    const std::string text =
        "<?xml\xFF\xFF version=\"1.0\" encoding=\"utf-7\"?>\n<Settings><skin>"
        "Blue</skin><Language>Eng--+h</Language><GUID>" +
        kGood + "</GUID><Recorder>/tmp/rec</Recorder></Settings>\n";
    WriteFile(file, text);
    std::string guid;
    {
        CSettings settings(dir.path());
        guid = settings.ReadValue("GUID");
        EXPECT_EQ(settings.ReadValue("Language"), "Eng--+h");
        settings.WriteValue("skin", "Default");
    }
    CSettings again(dir.path());
    EXPECT_EQ(again.ReadValue("GUID"), guid);
    EXPECT_EQ(again.ReadValue("Language"), "Eng--+h");
    EXPECT_EQ(again.ReadValue("skin"), "Default");
}

}  // namespace
}  // namespace pelnatro
