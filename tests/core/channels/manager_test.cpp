/*
 * Tests CPelnatroManager::CheckCatalogue on a DataTV.xml in a temporary folder. A missing file or
 * the sample catalogue passes. A SOAP envelope whose Result holds an element passes and its bytes
 * are left as they were. Documents that are broken or lack the data root throw XmlError, and the
 * message includes the file's full path.
 */
#include "core/channels/Manager.h"

#include <gtest/gtest.h>

#include "core/catalogue/TextFile.h"
#include "core/catalogue/XmlDom.h"
#include "support/TestSupport.h"

namespace pelnatro {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Wraps data in Envelope, Body, Reply and Result. Empty data gives a Result with no child element.
std::string Envelope(const std::string& data) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
           "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
           "<Reply><Result>" +
           data + "</Result></Reply></soap:Body></soap:Envelope>";
}

TEST(Manager, MissingAndSoundCataloguesPass) {
    TempDir dir;
    // With no DataTV.xml in the folder, the check passes without throwing.
    EXPECT_NO_THROW(CPelnatroManager::CheckCatalogue(dir.path()));
    std::filesystem::copy_file(test::SampleCatalogue(), dir / "DataTV.xml");
    EXPECT_NO_THROW(CPelnatroManager::CheckCatalogue(dir.path()));
}

TEST(Manager, ReachesTheDataRootByPositionAndLeavesTheFile) {
    TempDir dir;
    // The data root is the first child element, whatever its name; DELETE comes first here.
    const std::string bytes = Envelope(
        "<Root><DELETE><Countries><Record><ID>9</ID></Record></Countries></DELETE>"
        "<ADD><Countries><Record><ID>1</ID><name>A</name></Record></Countries></ADD></Root>"
        "<Second/>");
    WriteFile(dir / "DataTV.xml", bytes);
    EXPECT_NO_THROW(CPelnatroManager::CheckCatalogue(dir.path()));
    // Checking only reads: the file's bytes are unchanged.
    EXPECT_EQ(ReadFile(dir / "DataTV.xml"), bytes);
}

TEST(Manager, BrokenCataloguesThrowNamingTheFile) {
    // The four cases are: a document that is not well-formed; a Result with no child; a Body
    // without the soap prefix; and a Reply holding only text.
    const std::string cases[] = {
        "<soap:Envelope><soap:Body><Reply></soap:Body></soap:Envelope>",  // not well-formed
        Envelope(""),                                                     // no data root
        "<soap:Envelope><Body><Reply><Result><Data/></Result></Reply></Body></soap:Envelope>",
        "<soap:Envelope><soap:Body><Reply>text only</Reply></soap:Body></soap:Envelope>",
    };
    for (const std::string& text : cases) {
        TempDir dir;
        WriteFile(dir / "DataTV.xml", text);
        try {
            CPelnatroManager::CheckCatalogue(dir.path());
            // Reaching this line means the broken document was accepted.
            ADD_FAILURE() << "accepted: " << text;
        } catch (const XmlError& e) {
            // The message must name the exact file path, so a user can tell which catalogue is
            // broken.
            EXPECT_NE(std::string(e.what()).find((dir / "DataTV.xml").string()), std::string::npos)
                << e.what();
        }
    }
}

}  // namespace
}  // namespace pelnatro
