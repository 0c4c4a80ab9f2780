/*
 * Checks how CAppLocalizer picks its file from the user's language, looks texts up in the selected
 * language element, and reads files written in UTF-8, UTF-16 or a declared 8-bit encoding. Each
 * test writes localizer files into a fresh temporary directory and builds the localizer over it.
 * The constructor both chooses and parses the file, so Loaded, Language and GetText are checked
 * only after it. A missing or unparsable file leaves the localizer not loaded, and GetText and
 * SelectLanguage then throw XmlError.
 */
#include "core/settings/Applocalizer.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/TestSupport.h"
#include "support/TextEncodings.h"

namespace pelnatro {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// CRLF line ends, a Menu key that holds a child element, and a second English element whose texts
// must never be returned.
const char kEnglishFile[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<Localizer>\r\n"
    "  <English><Skins>Skins</Skins><Exit>Exit</Exit><Menu><Item>x</Item></Menu></English>\r\n"
    "  <German><Skins>Oberflächen</Skins><Exit>Beenden</Exit></German>\r\n"
    "  <English><Skins>Second English</Skins></English>\r\n"
    "</Localizer>\r\n";

// The Russian file also names its language element English, under another root name, so only the
// text tells the two files apart.
const char kRussianFile[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Root><English><Skins>Темы</Skins></English></Root>";

// Each row gives which files exist and the user's language, then the file, load state and Skins
// text expected.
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

// FilePath must name the chosen file even when that file does not exist, as the not-loaded rows
// show.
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

// Only "ru" selects the Russian file, while "en", "de" and an empty language select the English
// one. A chosen file that is missing is not replaced by the other, as the two Only cases show.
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

    // Switching language changes every later lookup; Language reports the name just selected.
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

// Menu holds an Item element instead of text, which throws instead of returning an empty string.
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

// One localizer text in several encodings: the texts come out as UTF-8 whatever the file
// is written in.
const char kAnyEncodingBody[] =
    "<Localizer><English><Skins>Skins</Skins></English>"
    "<German><Skins>Oberfl\u00e4chen \u20ac</Skins><Exit>Sch\u00f6n</Exit></German></Localizer>";

struct EncodingCase {
    const char* name;
    std::string bytes;
    const char* expectedSkins;
};

// The declaration is put before the body exactly as given; the UTF-16 case without a declaration
// uses kAnyEncodingBody alone instead.
std::string Utf8Body(const char* declaration) {
    return std::string(declaration) + kAnyEncodingBody;
}

std::vector<EncodingCase> EncodingCases() {
    using test::ToUtf16;
    using test::Utf16Form;
    const std::string utf16Declared = Utf8Body("<?xml version=\"1.0\" encoding=\"UTF-16\"?>");
    const std::string plain = Utf8Body("<?xml version=\"1.0\"?>");
    // The UTF-8 text that every case below must produce from its own bytes.
    const char* german = "Oberfl\u00e4chen \u20ac";
    // The cases cover a BOM before a lower-case utf-8 declaration and UTF-16 in both byte orders,
    // with or without a BOM. They also cover UTF-16 with a BOM but no declaration, and 8-bit files
    // whose single non-ASCII bytes must come out as the characters of the expected text. The
    // Latin-1 case also uses single quotes and spaces around = and a root named L.
    return {
        {"Utf8", plain, german},
        {"Utf8Bom", "\xEF\xBB\xBF" + Utf8Body("<?xml version=\"1.0\" encoding=\"utf-8\"?>"),
         german},
        {"Utf16LeBom", ToUtf16(utf16Declared, Utf16Form::LittleEndianBom), german},
        {"Utf16BeBom", ToUtf16(utf16Declared, Utf16Form::BigEndianBom), german},
        {"Utf16LeNoBom", ToUtf16(utf16Declared, Utf16Form::LittleEndian), german},
        {"Utf16BeNoDeclaration", ToUtf16(kAnyEncodingBody, Utf16Form::BigEndianBom), german},
        // An 8-bit file in the encoding its declaration names.
        {"Windows1252",
         "<?xml version=\"1.0\" encoding=\"windows-1252\"?><L><German><Skins>Oberfl\xE4"
         "chen \x80</Skins></German></L>",
         german},
        {"Latin1",
         "<?xml version='1.0' encoding = 'ISO-8859-1' ?><L><German><Skins>Oberfl\xE4"
         "chen</Skins></German></L>",
         "Oberfl\u00e4chen"},
    };
}

class LocalizerEncodingTest : public ::testing::TestWithParam<EncodingCase> {};

// German is selected because the English text is plain ASCII and would read the same in any of
// these encodings.
TEST_P(LocalizerEncodingTest, ReadsTheFileInTheEncodingItStates) {
    TempDir dir;
    WriteFile(dir / "Localizer_eng.xml", GetParam().bytes);
    CAppLocalizer localizer(dir.path(), "en");
    ASSERT_TRUE(localizer.Loaded());
    localizer.SelectLanguage("German");
    EXPECT_EQ(localizer.GetText("Skins"), GetParam().expectedSkins);
}

// Each instantiated case is named after its name field.
INSTANTIATE_TEST_SUITE_P(Encodings, LocalizerEncodingTest, ::testing::ValuesIn(EncodingCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LocalizerEncoding, AnUnknownDeclaredEncodingLeavesItNotLoaded) {
    TempDir dir;
    // An encoding name that cannot be read is treated like an unparsable file.
    WriteFile(dir / "Localizer_eng.xml",
              Utf8Body("<?xml version=\"1.0\" encoding=\"x-no-such-charset\"?>"));
    CAppLocalizer localizer(dir.path(), "en");
    EXPECT_FALSE(localizer.Loaded());
}

}  // namespace
}  // namespace pelnatro
