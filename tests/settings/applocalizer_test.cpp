/*
 * Tests how CAppLocalizer picks its file and looks up texts. A user language of "ru" chooses
 * Localizer_rus.xml and any other language chooses Localizer_eng.xml, even when the chosen file is
 * absent. A missing or unparsable file leaves the localizer not loaded, and then GetText and
 * SelectLanguage throw XmlError. Once loaded, texts are found by exact key under the selected
 * language element. Lookups of unknown keys return empty and change only the document in memory.
 */
#include "settings/Applocalizer.h"

#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace pelnatro {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// The file has CRLF endings, two English elements, a German one and a Menu key that holds a child
// element. The last test compares the file on disk with this text byte for byte.
const char kEnglishFile[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<Localizer>\r\n"
    "  <English><Skins>Skins</Skins><Exit>Exit</Exit><Menu><Item>x</Item></Menu></English>\r\n"
    "  <German><Skins>Oberflächen</Skins><Exit>Beenden</Exit></German>\r\n"
    "  <English><Skins>Second English</Skins></English>\r\n"
    "</Localizer>\r\n";

// The root is named Root rather than Localizer, yet the file still loads for Russian users.
const char kRussianFile[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Root><English><Skins>Темы</Skins></English></Root>";

// english and russian say which files exist. expectedFile is the path FilePath reports, whether or
// not that file exists.
struct ChoiceCase {
    const char* name;
    bool english;
    bool russian;
    const char* userLanguage;
    const char* expectedFile;
    bool expectedLoaded;
    const char* expectedSkins;
};

class LocalizerChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(LocalizerChoiceTest, PicksTheFileByTheUserLanguage) {
    const ChoiceCase& c = GetParam();
    TempDir dir;
    if (c.english) {
        WriteFile(dir / "Localizer_eng.xml", kEnglishFile);
    }
    if (c.russian) {
        WriteFile(dir / "Localizer_rus.xml", kRussianFile);
    }
    CAppLocalizer localizer(dir.path(), c.userLanguage);
    EXPECT_EQ(localizer.FilePath(), dir / c.expectedFile);
    EXPECT_EQ(localizer.Loaded(), c.expectedLoaded);
    if (c.expectedLoaded) {
        EXPECT_EQ(localizer.Language(), "English");
        EXPECT_EQ(localizer.GetText("Skins"), c.expectedSkins);
    } else {
        EXPECT_THROW(localizer.GetText("Skins"), XmlError);
        EXPECT_THROW(localizer.SelectLanguage("English"), XmlError);
    }
}

// In RussianUserOnlyEnglishFile, "ru" picks the Russian file, which is absent, so nothing loads
// even though the English file exists. In GermanUserOnlyRussianFile, "de" picks the English file,
// which is absent.
INSTANTIATE_TEST_SUITE_P(
    Cases, LocalizerChoiceTest,
    ::testing::Values(
        ChoiceCase{"EnglishUser", true, true, "en", "Localizer_eng.xml", true, "Skins"},
        ChoiceCase{"NoLocale", true, false, "", "Localizer_eng.xml", true, "Skins"},
        ChoiceCase{"RussianUser", true, true, "ru", "Localizer_rus.xml", true, "Темы"},
        ChoiceCase{"RussianUserOnlyEnglishFile", true, false, "ru", "Localizer_rus.xml", false, ""},
        ChoiceCase{"RussianUserOnlyRussianFile", false, true, "ru", "Localizer_rus.xml", true,
                   "Темы"},
        ChoiceCase{"GermanUserOnlyRussianFile", false, true, "de", "Localizer_eng.xml", false, ""},
        ChoiceCase{"NoFiles", false, false, "en", "Localizer_eng.xml", false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

class LocalizerTest : public ::testing::Test {
protected:
    void SetUp() override { WriteFile(dir / "Localizer_eng.xml", kEnglishFile); }
    TempDir dir;
};

TEST_F(LocalizerTest, LooksTextsUpByExactNamesWithoutFallback) {
    CAppLocalizer localizer(dir.path(), "en");
    ASSERT_TRUE(localizer.Loaded());
    EXPECT_EQ(localizer.GetText("Exit"), "Exit");
    EXPECT_EQ(localizer.GetText("exit"), "");     // another key
    EXPECT_EQ(localizer.GetText("Unknown"), "");  // appended, still empty
    EXPECT_EQ(localizer.GetText("Unknown"), "");

    localizer.SelectLanguage("German");
    EXPECT_EQ(localizer.Language(), "German");
    EXPECT_EQ(localizer.GetText("Skins"), "Oberflächen");

    localizer.SelectLanguage("French");  // no such language: every text is empty
    EXPECT_EQ(localizer.GetText("Skins"), "");
    EXPECT_EQ(localizer.GetText("Exit"), "");

    localizer.SelectLanguage("English");  // the first of two "English" elements
    EXPECT_EQ(localizer.GetText("Skins"), "Skins");

    // Lookups of missing names change the document in memory only.
    EXPECT_EQ(ReadFile(dir / "Localizer_eng.xml"), kEnglishFile);
}

// Menu contains an Item element rather than text, so the lookup throws.
TEST_F(LocalizerTest, AKeyHoldingElementsThrows) {
    CAppLocalizer localizer(dir.path(), "en");
    EXPECT_THROW(localizer.GetText("Menu"), XmlError);
}

TEST_F(LocalizerTest, AnUnparsableFileLeavesItNotLoaded) {
    // The English element is never closed, so parsing fails.
    WriteFile(dir / "Localizer_eng.xml", "<Localizer><English></Localizer>");
    CAppLocalizer localizer(dir.path(), "en");
    EXPECT_FALSE(localizer.Loaded());
    EXPECT_THROW(localizer.GetText("Skins"), XmlError);
}

}  // namespace
}  // namespace pelnatro
