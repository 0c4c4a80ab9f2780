// The channel browser without a window, held against a plain model of the filter boxes on
// the sample and a real-world catalogue: random mode switches and picks, and after each the
// rows and the items of the three boxes as the core computes them for the model's state.

#include <QCoreApplication>
#include <QSignalSpy>
#include <QtTest>
#include <random>
#include <string>
#include <vector>

#include "core/catalogue/TextFile.h"
#include "core/channels/ChannelListBuilder.h"
#include "core/channels/Collation.h"
#include "core/channels/StartLists.h"
#include "core/settings/UserFolders.h"
#include "gui/window/ChannelBrowser.h"
#include "gui/window/ChannelListModel.h"
#include "support/TestSupport.h"

using namespace pelnatro;
namespace fs = std::filesystem;

namespace {

// The boxes as a user sees them: each box's items and pick, and the list mode.
struct Model {
    int mode = kModeTv;
    std::vector<std::string> items[3];
    int picked[3] = {0, 0, 0};

    const std::string& Picked(int box) const {
        return items[box][static_cast<std::size_t>(picked[box])];
    }
    ChannelKind Kind() const { return mode == kModeRadio ? ChannelKind::Radio : ChannelKind::Tv; }
};

// What the core lists for the model's state after a pick in box from (-1: a mode shown):
// the boxes after it go back to their first item, then the rows are built and those boxes
// refilled over them.
std::vector<std::string> Refill(const std::string& text, Model& model, int from,
                                const LocaleCollator& collator) {
    for (int box = from + 1; box < 3; ++box) {
        model.picked[box] = 0;
    }
    ChannelList list = BuildChannelList(
        text, model.Kind(), {model.Picked(0), model.Picked(1), model.Picked(2)}, collator);
    if (from < 0) {
        model.items[0] = FillCountries(text);
    }
    if (from < 1) {
        model.items[1] = FillGenres(text, list.listedRecords, model.Picked(0), collator);
    }
    if (from < 2) {
        model.items[2] = FillLanguages(text, list.listedRecords, collator);
    }
    return list.names;
}

}  // namespace

class ChannelBrowserTest : public QObject {
    Q_OBJECT

private slots:
    void picksAndModesListWhatTheCoreComputes() {
        LocaleCollator collator(UserCollationLocale());
        std::mt19937 random(15);
        int picks = 0;
        int refilledBoxes = 0;
        int favouriteViews = 0;
        for (const fs::path& file :
             {test::SampleCatalogue(), test::SharedTestData() / "iptvorg-full.xml"}) {
            test::TempDir dir;
            const std::string text = LoadTextFile(file);
            ChannelBrowser browser(dir / "favourites.xml", collator);
            QSignalSpy refilled(&browser, &ChannelBrowser::FilterItemsChanged);
            browser.Start(text, std::make_unique<StartLists>(PrepareStartLists(text, collator)));
            Model model;
            model.items[0] = {std::string(kAllCountries)};
            model.items[1] = {std::string(kAllGenres)};
            model.items[2] = {std::string(kAllLanguages)};
            std::vector<std::string> rows = Refill(text, model, -1, collator);

            for (int step = 0; step < 40; ++step) {
                const int action = static_cast<int>(random() % 5);
                if (action == 0) {
                    const int mode = static_cast<int>(random() % 3) + 1;
                    browser.ShowMode(mode);
                    model.mode = mode;
                    if (mode == kModeFavourites) {
                        ++favouriteViews;
                        QVERIFY(browser.Model().Names().empty());
                        browser.ShowMode(kModeTv);
                        model.mode = kModeTv;
                    }
                    rows = Refill(text, model, -1, collator);
                } else {
                    const int box = (action - 1) % 3;
                    const int count = static_cast<int>(model.items[box].size());
                    const int index = static_cast<int>(random() % static_cast<unsigned>(count));
                    const int before = static_cast<int>(refilled.count());
                    browser.SelectFilter(static_cast<ChannelFilter>(box), index);
                    model.picked[box] = index;
                    rows = Refill(text, model, box, collator);
                    ++picks;
                    refilledBoxes += static_cast<int>(refilled.count()) - before;
                }
                QCOMPARE(browser.Mode(), model.mode);
                QCOMPARE(browser.Model().Names(), rows);
                for (int box = 0; box < 3; ++box) {
                    const auto filter = static_cast<ChannelFilter>(box);
                    QCOMPARE(browser.FilterItems(filter), model.items[box]);
                    QCOMPARE(browser.FilterIndex(filter), model.picked[box]);
                }
            }
            // Out-of-range picks change nothing.
            const std::vector<std::string> kept = browser.Model().Names();
            browser.SelectFilter(ChannelFilter::Country, -1);
            browser.SelectFilter(ChannelFilter::Genre, 1 << 20);
            QCOMPARE(browser.Model().Names(), kept);
        }
        // The hard cases were reached: picks that refill boxes, and the favourites view.
        QVERIFY2(picks > 40 && refilledBoxes > 20 && favouriteViews > 3,
                 qPrintable(QString("%1 picks, %2 boxes refilled, %3 favourites views")
                                .arg(picks)
                                .arg(refilledBoxes)
                                .arg(favouriteViews)));
    }
};

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ChannelBrowserTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "channel_browser_guitest.moc"
