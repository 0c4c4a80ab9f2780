/*
 * Tests the XML DOM wrapper through its public calls only. Documents are built and edited,
 * children are looked up by exact name or by element position, and text is read and written with
 * escaping. Records are copied between documents, and loaded files keep their declaration, bytes,
 * comments and instructions. Parse errors name the source and the place, and files are loaded and
 * saved with their failure cases. Serialize writes no indentation and drops whitespace-only text
 * between elements, so each check compares exact strings.
 */
#include "core/catalogue/XmlDom.h"

#include <gtest/gtest.h>

#include "core/catalogue/TextFile.h"
#include "support/TestSupport.h"

namespace pelnatro {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

TEST(XmlDom, ANewDocumentHasTheDeclarationAndNoIndentation) {
    XmlDocument doc;
    // CreateDocumentElement returns the new root, which the appends below build on.
    XmlNode root = doc.CreateDocumentElement("Settings");
    root.AppendChild("skin").SetText("0");
    root.AppendChild("Language").SetText("English");
    // A child with no text serializes as an empty element tag.
    root.AppendChild("empty");
    EXPECT_EQ(doc.Serialize(),
              "<?xml version=\"1.0\"?><Settings><skin>0</skin><Language>English</Language>"
              "<empty/></Settings>");

    doc.CreateDocumentElement("Other");  // replaces the old root
    EXPECT_EQ(doc.Serialize(), "<?xml version=\"1.0\"?><Other/>");
}

TEST(XmlDom, ChildByNameCreatesWhenMissingFindChildNeverDoes) {
    XmlDocument doc = XmlDocument::Parse(
        "<e:Envelope xmlns:e=\"urn:x\"><e:Body><A>1</A><B>2</B><A>3</A></e:Body></e:Envelope>",
        "t");
    // Child returns the existing element here; names with a prefix are matched as written, with
    // the prefix.
    XmlNode body = doc.DocumentElement().Child("e:Body");
    EXPECT_EQ(body.Name(), "e:Body");
    EXPECT_EQ(body.Child("A").Text(), "1");     // the first of two
    EXPECT_TRUE(body.FindChild("a").IsNull());  // names are exact
    EXPECT_TRUE(body.FindChild("Body").IsNull());

    // When no child has the name, Child appends a new empty element at the end, as the serialized
    // text below shows.
    XmlNode c = body.Child("C");
    EXPECT_FALSE(c.IsNull());
    EXPECT_EQ(c.Text(), "");
    EXPECT_EQ(doc.Serialize(),
              "<e:Envelope xmlns:e=\"urn:x\"><e:Body><A>1</A><B>2</B><A>3</A><C/></e:Body>"
              "</e:Envelope>");
}

TEST(XmlDom, PositionalAccessSkipsEverythingButElements) {
    XmlDocument doc =
        XmlDocument::Parse("<r>text<!-- c --><?pi x?><a/> more <b/><![CDATA[x]]><c/></r>", "t");
    XmlNode r = doc.DocumentElement();
    EXPECT_EQ(r.FirstChild().Name(), "a");
    EXPECT_EQ(r.ChildAt(0).Name(), "a");
    EXPECT_EQ(r.ChildAt(2).Name(), "c");
    EXPECT_EQ(r.FirstChild().NextSibling().Name(), "b");
    EXPECT_TRUE(r.ChildAt(2).NextSibling().IsNull());
    // ChildAt throws past the last element, while FirstChild and NextSibling return a null node
    // instead.
    EXPECT_THROW(r.ChildAt(3), XmlError);
    EXPECT_THROW(r.ChildAt(0).ChildAt(0), XmlError);
    EXPECT_TRUE(r.ChildAt(0).FirstChild().IsNull());
}

TEST(XmlDom, TextJoinsTextAndCdataAndRefusesElements) {
    XmlDocument doc = XmlDocument::Parse(
        "<r><a>A&amp;B <!-- note -->&lt;x&gt; &#233;<![CDATA[<raw>]]></a><b><i/></b><c/></r>", "t");
    XmlNode r = doc.DocumentElement();
    // Entities are decoded, the comment is left out and the CDATA content is appended to the text
    // around it.
    EXPECT_EQ(r.Child("a").Text(), "A&B <x> é<raw>");
    // An element with element children has no plain text, so Text throws rather than joining or
    // skipping them.
    EXPECT_THROW(r.Child("b").Text(), XmlError);
    EXPECT_EQ(r.Child("c").Text(), "");

    // SetText replaces b's element child with one escaped text, and SetText with an empty string
    // leaves an empty element.
    r.Child("b").SetText("a & <b>");
    r.Child("a").SetText("");
    EXPECT_EQ(doc.Serialize(), "<r><a/><b>a &amp; &lt;b&gt;</b><c/></r>");
}

TEST(XmlDom, AttributesAndRemoval) {
    XmlDocument doc = XmlDocument::Parse("<r><x ID=\"7\" status=\"\"/><y/></r>", "t");
    XmlNode x = doc.DocumentElement().Child("x");
    EXPECT_EQ(x.Attribute("ID"), "7");
    EXPECT_TRUE(x.HasAttribute("status"));
    EXPECT_EQ(x.Attribute("status"), "");
    EXPECT_FALSE(x.HasAttribute("id"));
    // A missing attribute reads as an empty string, as an empty one does; only HasAttribute tells
    // them apart.
    EXPECT_EQ(x.Attribute("missing"), "");
    doc.DocumentElement().RemoveChild(x);
    EXPECT_EQ(doc.Serialize(), "<r><y/></r>");
}

// The source document is destroyed before Serialize, so AppendCopy must copy the record's content,
// including the escaped name.
TEST(XmlDom, ACopyOutlivesTheDocumentItCameFrom) {
    XmlDocument target = XmlDocument::Parse("<ADD><TvChannels/></ADD>", "target");
    {
        XmlDocument source =
            XmlDocument::Parse("<r><Record><ID>1</ID><name>AT&amp;T</name></Record></r>", "s");
        target.DocumentElement()
            .Child("TvChannels")
            .AppendCopy(source.DocumentElement().Child("Record"));
    }
    EXPECT_EQ(target.Serialize(),
              "<ADD><TvChannels><Record><ID>1</ID><name>AT&amp;T</name></Record></TvChannels>"
              "</ADD>");
}

TEST(XmlDom, ALoadedDocumentKeepsItsDeclarationBytesCommentsAndInstructions) {
    // A windows-1251 document: its bytes are neither decoded nor re-encoded.
    const std::string text =
        "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n"
        "<!-- written by hand -->\r\n"
        "<root a=\"\xe0\xe1\">\r\n"
        "  <?app keep?>\r\n"
        "  <name>\xcf\xe5\xf0\xe2\xfb\xe9</name>\r\n"
        "  <!-- inner -->\r\n"
        "</root>\r\n";
    // The bytes of the name come back as they are, with no conversion from the declared encoding.
    XmlDocument doc = XmlDocument::Parse(text, "t");
    EXPECT_EQ(doc.DocumentElement().Child("name").Text(), "\xcf\xe5\xf0\xe2\xfb\xe9");
    // The whitespace-only text between elements is dropped on saving, while the declaration, both
    // comments and the instruction are kept.
    EXPECT_EQ(doc.Serialize(),
              "<?xml version=\"1.0\" encoding=\"windows-1251\"?><!-- written by hand -->"
              "<root a=\"\xe0\xe1\"><?app keep?><name>\xcf\xe5\xf0\xe2\xfb\xe9</name>"
              "<!-- inner --></root>");

    // A document without a declaration gets none.
    EXPECT_EQ(XmlDocument::Parse("<r>\n<a>x</a>\n</r>", "t").Serialize(), "<r><a>x</a></r>");
}

struct ParseErrorCase {
    const char* text;
    const char* position;
};

TEST(XmlDom, ParseErrorsNameTheSourceAndPosition) {
    const ParseErrorCase cases[] = {
        {"", "No document element found at line 1, column 1"},
        {"<?xml version=\"1.0\"?>\n  ", "No document element found at line 2, column 3"},
        {"<r><a>x</r>", "line 1, column 10"},
        {"<?xml version=\"1.0\"?>\n<r>\n  <a>\n</r>", "line 4, column 3"},
        {"<r>\r\n<a b=1/></r>", "line 2, column 6"},
        {"<r>", "line 1"},
        // pugixml alone would accept these and drop or keep the extra parts silently
        {"<r/>\n<s/>", "a second document element at line 2, column 2"},
        {"junk<r/>", "text outside the document element at line 1, column 1"},
        {"<r/>\n&amp; tail", "text outside the document element at line 1, column 5"},
    };
    // Each text must throw XmlError; reaching ADD_FAILURE means the text was accepted.
    for (const ParseErrorCase& c : cases) {
        try {
            XmlDocument::Parse(c.text, "/data/settings.xml");
            ADD_FAILURE() << "parsed: " << c.text;
        } catch (const XmlError& e) {
            std::string message = e.what();
            // rfind at position 0 checks that the message begins with the quoted source name.
            EXPECT_EQ(message.rfind("\"/data/settings.xml\": ", 0), 0u) << message;
            EXPECT_NE(message.find(c.position), std::string::npos) << c.text << " -> " << message;
        }
    }
}

TEST(XmlDom, FilesLoadAndSaveAtomically) {
    TempDir dir;
    // A missing file and a folder both give FileError rather than XmlError.
    EXPECT_THROW(XmlDocument::LoadFile(dir / "missing.xml"), FileError);
    EXPECT_THROW(XmlDocument::LoadFile(dir.path()), FileError);  // a folder

    WriteFile(dir / "bad.xml", "<a><b></a>");
    try {
        XmlDocument::LoadFile(dir / "bad.xml");
        ADD_FAILURE() << "parsed";
    } catch (const XmlError& e) {
        // A parse error in a loaded file names the file's path as its source.
        EXPECT_NE(std::string(e.what()).find((dir / "bad.xml").string()), std::string::npos);
    }

    WriteFile(dir / "s.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<S>\n  <k>v</k>\n</S>\n");
    XmlDocument doc = XmlDocument::LoadFile(dir / "s.xml");
    doc.DocumentElement().Child("k").SetText("w");
    doc.SaveFile(dir / "s.xml");
    // The saved file keeps the loaded declaration but not the line breaks and indentation of the
    // original.
    EXPECT_EQ(ReadFile(dir / "s.xml"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><S><k>w</k></S>");
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        (void)entry;
        ++entries;
    }
    // Only the two files remain, so saving leaves no temporary file behind.
    EXPECT_EQ(entries, 2);  // bad.xml and s.xml: no temporary file stays behind

    WriteFile(dir / "plain", "x");
    // A path below a regular file cannot be created, so SaveFile throws, and the earlier saved
    // file must stay as it was.
    EXPECT_THROW(doc.SaveFile(dir / "plain" / "s.xml"), FileError);
    EXPECT_EQ(ReadFile(dir / "s.xml"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><S><k>w</k></S>");
}

}  // namespace
}  // namespace pelnatro
