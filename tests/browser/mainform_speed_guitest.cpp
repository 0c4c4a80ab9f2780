// Figures of the main window on a generated catalogue: time to the window on screen, a
// mode switch and a filter pick with the repaint, scrolling a page, a hover hint, and the
// resident memory. Prints them; asserts only that the work was done.
//
//   PELNATRO_SPEED_ITEMS=100000 QT_QPA_PLATFORM=offscreen bin/mainform_speed_guitest
//
// (2,000 items when the variable is not set, so the test run stays short.)

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScrollBar>
#include <QtTest>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "browser/ChannelListBuilder.h"
#include "browser/ChannelListModel.h"
#include "browser/ChannelListView.h"
#include "browser/Collation.h"
#include "browser/FilterComboBox.h"
#include "browser/Unit1.h"
#include "catalogue/TextFile.h"
#include "settings/UserFolders.h"
#include "support/TestSupport.h"

using namespace pelnatro;

namespace {

// Section sizes of the generated catalogue. The lookup sections get IDs 1 to these counts, and
// Skewed draws each countryID, languageID and genreID from the same range, so every reference
// names an existing record.
constexpr int kCountries = 200;
constexpr int kLanguages = 100;
constexpr int kGenres = 30;

// Skewed pick in [1, n]: low numbers are far more common, as with real countries.
int Skewed(std::mt19937& random, int n) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double u = unit(random);
    // Cubing u crowds the picks toward 1. With n = 200, u = 0.5 gives 200 × 0.125 = 25, so the
    // result is 26, and only u above about 0.794 (u³ ≥ 0.5) lands past 100. The % n folds a
    // product that reaches n back to 0, which keeps the result within [1, n].
    return 1 + static_cast<int>(static_cast<double>(n) * u * u * u) % n;
}

// Builds the whole DataTV.xml text in memory: the channel and link records first, then the lookup
// sections and the envelope around them.
std::string Catalogue(std::size_t items) {
    // The fixed seed makes each item count yield the same catalogue on every run, so figures from
    // different runs describe the same data.
    std::mt19937 random(7);
    // Sixteen words, picked with random() % 16. They mix Cyrillic, accented and Japanese UTF-8
    // text with a word that already holds the entity &amp;, so names cover non-ASCII text and
    // escapes.
    const char* words[] = {"Nord", "Sun",  "Radio",   "Star", "Kanal", "Info", "Sport", "Кино",
                           "Café", "東京", "Q&amp;A", "City", "Music", "Jazz", "Kids",  "Öko"};
    std::string channels;
    std::string links;
    std::size_t link = 0;
    for (std::size_t id = 1; id <= items; ++id) {
        // Two words and a number below 5000, so equal names can occur in a large catalogue.
        const std::string name = std::string(words[random() % 16]) + " " + words[random() % 16] +
                                 " " + std::to_string(random() % 5000);
        // Every tenth ID gets typeChannel 1 and every 97th gets status False; with 2,000 items
        // that is 200 and 20 records. Each record ends with \r\n.
        channels += "<Record><ID>" + std::to_string(id) + "</ID><name>" + name +
                    "</name><link>http://127.0.0.1:8080/media/" + std::to_string(id) +
                    ".mp4</link><description>Programmes of " + name +
                    ", news, music and films around the clock for everyone.</description>"
                    "<typeChannel>" +
                    (id % 10 == 0 ? "1" : "0") + "</typeChannel><status>" +
                    (id % 97 == 0 ? "False" : "True") + "</status><countryID>" +
                    std::to_string(Skewed(random, kCountries)) + "</countryID><languageID>" +
                    std::to_string(Skewed(random, kLanguages)) + "</languageID></Record>\r\n";
        // Zero, one or two genre links per channel. The link counter runs on across channels, so
        // each link record has its own ID.
        for (int g = static_cast<int>(random() % 3); g > 0; --g) {
            links += "<Record><ID>" + std::to_string(++link) + "</ID><channelID>" +
                     std::to_string(id) + "</channelID><genreID>" +
                     std::to_string(Skewed(random, kGenres)) + "</genreID></Record>\r\n";
        }
    }
    // Writes count records with IDs 1 to count, named "prefix i". The country with ID 1, which
    // Skewed picks most often, is therefore named "Country 1".
    auto section = [](const char* tag, int count, const char* prefix) {
        std::string text = std::string("<") + tag + ">\r\n";
        for (int i = 1; i <= count; ++i) {
            text += "<Record><ID>" + std::to_string(i) + "</ID><name>" + prefix + " " +
                    std::to_string(i) + "</name></Record>\r\n";
        }
        return text + "</" + tag + ">\r\n";
    };
    // The nesting runs Envelope, Body, GetAllDataXmlResponse, GetAllDataXmlResult, Data, ADD.
    // Inside ADD come TvChannels, ChannelToGenre, Countries, Languages and Genres, in this order.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
           "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">\r\n"
           "<soap:Body>\r\n<GetAllDataXmlResponse xmlns=\"http://tempuri.org/tv/\">\r\n"
           "<GetAllDataXmlResult>\r\n<Data>\r\n<ADD>\r\n<TvChannels>\r\n" +
           channels + "</TvChannels>\r\n<ChannelToGenre>\r\n" + links + "</ChannelToGenre>\r\n" +
           section("Countries", kCountries, "Country") +
           section("Languages", kLanguages, "Language") + section("Genres", kGenres, "Genre") +
           "</ADD>\r\n</Data>\r\n</GetAllDataXmlResult>\r\n</GetAllDataXmlResponse>\r\n"
           "</soap:Body>\r\n</soap:Envelope>\r\n";
}

// Reads the VmRSS line of Linux's /proc/self/status. strtol skips the spaces after the
// six-character "VmRSS:" and stops at the " kB" unit. Without the file or the line it returns -1,
// which prints as 0 MB after the integer division by 1024.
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

// nsecsElapsed keeps the fractions of a millisecond that the %.1f and %.2f figures print.
double Milliseconds(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

}  // namespace

class MainFormSpeedTest : public QObject {
    Q_OBJECT

private slots:
    // A single slot runs every step in turn. The timed actions need the window already filled and
    // shown, and the scroll and hint steps need the TV view picked again after them.
    void figures() {
        const char* wanted = std::getenv("PELNATRO_SPEED_ITEMS");
        // A value that is not a number gives 0 items, and the rowCount check below then fails.
        const std::size_t items = wanted ? std::strtoul(wanted, nullptr, 10) : 2000;
        test::TempDir dir;
        const std::string text = Catalogue(items);
        test::WriteFile(dir / "DataTV.xml", text);
        qInfo("catalogue: %zu items, %.1f MB", items, static_cast<double>(text.size()) / 1e6);
        // Taken before the window exists, so the last line can set the window's memory against it.
        const long baseKb = ResidentKilobytes();

        // From the texts on disk to the window drawn on screen, as the program starts.
        QElapsedTimer timer;
        // timer spans every stage up to the exposed window, while stage restarts for each step
        // inside it.
        timer.start();
        QElapsedTimer stage;
        stage.start();
        TPelnatroMainForm form(dir.path());
        qInfo("  constructing the window: %.1f ms", Milliseconds(stage));
        stage.restart();
        // The file written above is read back, so this figure includes the disk read.
        std::string loaded = LoadTextFile(dir / "DataTV.xml");
        qInfo("  reading DataTV.xml: %.1f ms", Milliseconds(stage));
        stage.restart();
        form.StartBrowser(std::move(loaded));
        qInfo("  filling list and boxes: %.1f ms", Milliseconds(stage));
        form.SizeToScreen();
        form.show();
        // The repaint after the exposure draws synchronously, so the window figure includes one
        // full paint.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.repaint();
        qInfo("window on screen: %.1f ms (%d rows)", Milliseconds(timer),
              form.ListModel().rowCount());
        QVERIFY(form.ListModel().rowCount() > 0);

        ChannelListView* list = form.ChannelList;
        // Runs the action, then repaints the list viewport synchronously. Each figure therefore
        // covers the model change and the drawing of the rows it leaves, and the printed row count
        // is the one after the action.
        auto timed = [&](const char* what, const std::function<void()>& action) {
            timer.restart();
            action();
            list->viewport()->repaint();
            qInfo("%s: %.1f ms (%d rows)", what, Milliseconds(timer), form.ListModel().rowCount());
        };
        timed("mode switch to radio", [&] { form.RB2->click(); });
        timed("mode switch to TV", [&] { form.RB1->click(); });
        timed("country pick (the biggest)", [&] {
            // setCurrentIndex does not emit activated, which Qt sends only for user picks, so the
            // signal is emitted by hand to reach the form's handler.
            form.CntrCb->setCurrentIndex(1);
            emit form.CntrCb->activated(1);
        });
        timed("genre pick", [&] {
            // Index 1 is the first item after index 0; a box holding only one item stays at 0.
            form.GnrCb->setCurrentIndex(form.GnrCb->count() > 1 ? 1 : 0);
            emit form.GnrCb->activated(form.GnrCb->currentIndex());
        });
        timed("back to all countries", [&] {
            form.CntrCb->setCurrentIndex(0);
            emit form.CntrCb->activated(0);
        });
        timed("favourites view", [&] { form.RB3->click(); });
        // Back to the TV view, so the scrolling and the hint run on that list.
        form.RB1->click();

        // Scrolling: one page at a time, each repainted at once.
        QScrollBar* bar = list->verticalScrollBar();
        const int pages = 200;
        timer.restart();
        for (int i = 0; i < pages; ++i) {
            // Each step moves 37 page steps. QScrollBar clamps the value to its maximum, so on a
            // short list most of the 200 steps repaint the last page.
            bar->setValue(bar->value() + bar->pageStep() * 37);
            list->viewport()->repaint();
        }
        qInfo("scroll: %.2f ms a page (%d pages)", Milliseconds(timer) / pages, pages);

        // The hint of a row near the end of the list.
        bar->setValue(bar->maximum());
        const QPoint point(20, 10);
        timer.restart();
        QMouseEvent move(QEvent::MouseMove, QPointF(point), QPointF(list->mapToGlobal(point)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        // sendEvent delivers the move synchronously, so the timer covers the handler whose tooltip
        // the check below reads.
        QApplication::sendEvent(list->viewport(), &move);
        qInfo("hover hint: %.1f ms", Milliseconds(timer));
        QVERIFY(!list->toolTip().isEmpty());

        // The core's share of those figures, for comparison.
        LocaleCollator collator(UserCollationLocale());
        timer.restart();
        // The same text goes through the core functions alone, without the model or any drawing.
        // built.listedRecords and built.names feed the steps below.
        auto built = pelnatro::BuildChannelList(text, ChannelKind::Tv, {}, collator);
        qInfo("core: list of TV channels: %.1f ms", Milliseconds(timer));
        timer.restart();
        pelnatro::FillLanguages(text, built.listedRecords, collator);
        qInfo("core: language items: %.1f ms", Milliseconds(timer));
        timer.restart();
        // "Country 1" is the name the section lambda gave to ID 1.
        pelnatro::FillGenres(text, built.listedRecords, "Country 1", collator);
        qInfo("core: genre items of a country: %.1f ms", Milliseconds(timer));
        timer.restart();
        SortNames(built.names, collator);
        qInfo("core: sorting the names: %.1f ms", Milliseconds(timer));

        qInfo("resident memory: %ld MB (%ld MB before the window)", ResidentKilobytes() / 1024,
              baseKb / 1024);
    }
};

int main(int argc, char** argv) {
    // The QApplication must exist before the form builds its widgets; qExec then runs the slot.
    QApplication application(argc, argv);
    MainFormSpeedTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "mainform_speed_guitest.moc"
