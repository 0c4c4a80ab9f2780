// The memory-saving paths of the DOM: documents parsed in their own text, texts stored in
// their elements, and files saved as a stream, each giving what the plain paths give.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/catalogue/TextFile.h"
#include "core/catalogue/XmlDom.h"
#include "support/TestSupport.h"

namespace pelnatro {
namespace {

using test::ReadFile;
using test::TempDir;

const char* const kDocuments[] = {
    "<?xml version=\"1.0\"?>\r\n<r>\r\n  <a>A&amp;B <!-- c -->&lt;x&gt;\r\n "
    "&#233;<![CDATA[<raw>]]></a>\r\n"
    "  <b><i/></b><c/><d>t<i/>u</d><e><![CDATA[x]]>y</e>\r\n</r>\r\n",
    "<soap:Envelope xmlns:soap=\"s\"><soap:Body><R><S><Data><Record><ID>1</ID><name>a &amp; b"
    "</name><status/></Record></Data></S></R></soap:Body></soap:Envelope>",
};

TEST(XmlDomOwned, ParsingInPlaceGivesTheSameDocument) {
    for (const char* text : kDocuments) {
        XmlDocument copied = XmlDocument::Parse(text, "t");
        XmlDocument owned = XmlDocument::ParseOwned(text, "t");
        EXPECT_EQ(owned.Serialize(), copied.Serialize());
    }
    XmlDocument doc = XmlDocument::ParseOwned(kDocuments[0], "t");
    XmlNode r = doc.DocumentElement();
    EXPECT_EQ(r.Child("a").Text(), "A&B <x>\n \xC3\xA9<raw>");
    EXPECT_EQ(r.Child("e").Text(), "xy");
    EXPECT_THROW(r.Child("d").Text(), XmlError);
}

// A text stored in its element is replaced or cleared like a text node.
TEST(XmlDomOwned, SetTextReplacesAStoredText) {
    XmlDocument doc = XmlDocument::ParseOwned("<r><s>True</s><t>x<!--c--></t><u/></r>", "t");
    XmlNode r = doc.DocumentElement();
    r.Child("s").SetText("False");
    r.Child("t").SetText("");
    r.Child("u").SetText("new");
    EXPECT_EQ(r.Child("s").Text(), "False");
    EXPECT_EQ(doc.Serialize(), "<r><s>False</s><t/><u>new</u></r>");
    XmlDocument other;
    other.CreateDocumentElement("o").AppendCopy(r.Child("s"));
    EXPECT_EQ(other.Serialize(), "<?xml version=\"1.0\"?><o><s>False</s></o>");
}

// Errors name the place in the text as it was, though parsing changed it: line breaks
// made of CR LF and entities before the error are rewritten in place.
TEST(XmlDomOwned, ErrorsNameThePlaceInTheOriginalText) {
    const std::string texts[] = {
        "<r>\r\n<a>&amp;&amp;\r\n\r\n&lt;</a>\r\n<b>x\r\ny</b>\r\n<c x=\"1\r\n\"></d></r>",
        "<r><a>x</a>",
        "<r/>\n<s/>",
        "<r/>x",
        "",
    };
    for (const std::string& text : texts) {
        std::string copied;
        std::string owned;
        try {
            XmlDocument::Parse(text, "f");
        } catch (const XmlError& e) {
            copied = e.what();
        }
        try {
            XmlDocument::ParseOwned(text, "f");
        } catch (const XmlError& e) {
            owned = e.what();
        }
        ASSERT_FALSE(copied.empty()) << text;
        EXPECT_EQ(owned.substr(owned.find(" at line")), copied.substr(copied.find(" at line")));
    }
}

TEST(XmlDomOwned, StreamedWritesReplaceTheFileOnlyOnCommit) {
    TempDir dir;
    WriteFileAtomic(dir / "f.xml", "old");
    {
        AtomicFileWriter out(dir / "f.xml");
        out.Write("never");
    }
    EXPECT_EQ(ReadFile(dir / "f.xml"), "old");
    std::string expected;
    {
        AtomicFileWriter out(dir / "f.xml");
        for (int i = 0; i < 20000; ++i) {
            std::string piece =
                std::to_string(i) + (i % 5000 == 0 ? std::string(300000, 'x') : ",");
            out.Write(piece);
            expected += piece;
        }
        out.Commit();
    }
    EXPECT_EQ(ReadFile(dir / "f.xml"), expected);
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(entries, 1);
    EXPECT_THROW(AtomicFileWriter(dir / "missing" / "f.xml"), FileError);
}

}  // namespace
}  // namespace pelnatro
