// The program's memory placement (UseHugePages): XML documents made and dropped on several
// threads at once read as they should, and the memory of a dropped document goes back to
// the system even while another document lives on.

#include <malloc.h>

#include <QtTest>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/HugePages.h"
#include "core/catalogue/XmlDom.h"
#include "support/TestSupport.h"

#if defined(__SANITIZE_ADDRESS__)
#error "UseHugePages does nothing under AddressSanitizer: this test belongs to builds without it"
#endif

using namespace pelnatro;

namespace {

long ResidentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::strtol(line.c_str() + 6, nullptr, 10);
        }
    }
    return -1;
}

XmlNode Channels(const XmlDocument& document) {
    return document.DocumentElement()
        .FindChild("soap:Body")
        .ChildAt(0)
        .ChildAt(0)
        .ChildAt(0)
        .FindChild("ADD")
        .FindChild("TvChannels");
}

// The number of records in the TvChannels section and the name of the last one.
std::pair<int, std::string> Summary(const XmlDocument& document) {
    int count = 0;
    std::string last;
    for (XmlNode record = Channels(document).FirstChild(); !record.IsNull();
         record = record.NextSibling()) {
        ++count;
        last = record.FindChild("name").Text();
    }
    return {count, last};
}

// A small document made the way the settings store makes one.
XmlDocument SmallDocument(int value) {
    XmlDocument document;
    XmlNode root = document.CreateDocumentElement("settings");
    root.AppendChild("value").SetText(std::to_string(value));
    return document;
}

}  // namespace

class HugePagesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        UseHugePages();
        // The files' texts mapped apart and unmapped when freed, whatever their size, so
        // that what malloc keeps in its heaps does not blur the memory figures below.
        ::mallopt(M_MMAP_THRESHOLD, 1 << 20);
    }

    void documentsOnSeveralThreadsAtOnce() {
        const auto file = test::SharedTestData() / "iptvorg-full.xml";
        const auto expected = Summary(XmlDocument::LoadFile(file));
        QCOMPARE(expected.first, 15155);

        std::vector<std::pair<int, std::string>> results(3);
        std::vector<std::thread> workers;
        for (std::size_t i = 0; i < results.size(); ++i) {
            workers.emplace_back([&, i] {
                for (int round = 0; round < 2; ++round) {
                    results[i] = Summary(XmlDocument::LoadFile(file));
                }
            });
        }
        // Meanwhile this thread makes, keeps and drops small documents.
        std::vector<XmlDocument> kept;
        for (int i = 0; i < 2000; ++i) {
            XmlDocument document = SmallDocument(i);
            if (i % 100 == 0) {
                kept.push_back(std::move(document));
            }
        }
        for (std::thread& worker : workers) {
            worker.join();
        }
        for (const auto& result : results) {
            QCOMPARE(result, expected);
        }
        for (std::size_t i = 0; i < kept.size(); ++i) {
            QCOMPARE(kept[i].DocumentElement().FindChild("value").Text(), std::to_string(i * 100));
        }
    }

    // A document kept by this thread (as the window keeps its settings) must not hold on
    // to a big one dropped after it, on this thread or on a worker.
    void memoryOfDroppedDocumentsGivenBack() {
        const auto file = test::SharedTestData() / "iptvorg-channels.xml";
        const XmlDocument kept = SmallDocument(1);
        const long before = ResidentKilobytes();
        long grown = 0;
        {
            const XmlDocument big = XmlDocument::LoadFile(file);
            grown = ResidentKilobytes() - before;
            XmlDocument keptToo = SmallDocument(2);
        }
        QVERIFY2(grown > 30 * 1024, qPrintable(QString::number(grown)));
        // At most one region of this thread's stays.
        QVERIFY2(ResidentKilobytes() - before < 12 * 1024,
                 qPrintable(
                     QString("%1 kB of %2 kB kept").arg(ResidentKilobytes() - before).arg(grown)));

        std::thread worker([&] { XmlDocument::LoadFile(file); });
        worker.join();
        QVERIFY2(ResidentKilobytes() - before < 12 * 1024,
                 qPrintable(QString::number(ResidentKilobytes() - before)));
        QCOMPARE(kept.DocumentElement().FindChild("value").Text(), std::string("1"));
    }
};

QTEST_APPLESS_MAIN(HugePagesTest)

#include "huge_pages_guitest.moc"
