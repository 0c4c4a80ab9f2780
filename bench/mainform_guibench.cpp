// Figures of the main window: the time to the window on screen, mode switches and filter
// picks with the list repainted, scrolling, a hover hint, and the resident memory. A plain
// program that prints them (the core's parts have their own benchmarks).
//
//   mainform_guibench [items | catalogue file]
//       100,000 generated items unless told; runs on the offscreen platform unless
//       QT_QPA_PLATFORM says otherwise.
//   mainform_guibench --write-catalogue FILE [items]
//       writes a generated catalogue (for timing the real program, bench/startup.sh).

#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <stdexcept>
#include <string>
#include <vector>

#include "CatalogueGenerator.h"
#include "ProcessMemory.h"
#include "app/HugePages.h"
#include "core/catalogue/TextFile.h"
#include "gui/window/ChannelListModel.h"
#include "gui/window/ChannelListView.h"
#include "gui/window/FilterComboBox.h"
#include "gui/window/Unit1.h"
#include "support/MainFormParts.h"

namespace fs = std::filesystem;
using namespace pelnatro;

namespace {

constexpr std::size_t kDefaultItems = 100000;
constexpr int kRounds = 5;

long ResidentKilobytes() {
    return static_cast<long>(bench::StatusKb("VmRSS:"));
}

double Milliseconds(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// A program folder of its own, removed at the end.
class TemporaryFolder {
public:
    TemporaryFolder() {
        std::string pattern = (fs::temp_directory_path() / "pelnatro-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot create a temporary folder");
        }
        path_ = pattern;
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

void WriteCatalogue(const fs::path& file, std::size_t items) {
    WriteFileAtomic(file, bench::GenerateCatalogue(items).text);
}

// Writes the generated catalogue from a child process, so that what generating it leaves
// in the heap does not count in this process's memory.
void WriteCatalogueApart(const fs::path& file, std::size_t items) {
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child == 0) {
        int status = 0;
        try {
            WriteCatalogue(file, items);
        } catch (const std::exception& failure) {
            std::fprintf(stderr, "%s\n", failure.what());
            status = 1;
        }
        ::_exit(status);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        throw std::runtime_error("the catalogue could not be written");
    }
}

// Picks a filter box's item by its shown text, as a user's pick does; throws when the box
// has no such item.
void Pick(FilterComboBox* box, const QString& shown) {
    const int index = box->findText(shown);
    if (shown.isEmpty() || index < 0) {
        throw std::runtime_error("no filter box item \"" + shown.toStdString() + "\"");
    }
    box->setCurrentIndex(index);
    emit box->activated(index);
}

// The figures over the catalogue in folder. country and genre name the items the filter
// picks choose; empty, the first of each box (for a generated catalogue the biggest).
int Figures(const fs::path& folder, QString country, QString genre) {
    const long baseKb = ResidentKilobytes();

    // From the files on disk to the window drawn on screen, as the program starts (which
    // begins reading the catalogue before it opens the display).
    QElapsedTimer timer;
    timer.start();
    std::future<std::string> reading =
        std::async(std::launch::async, [&folder] { return LoadTextFile(folder / "DataTV.xml"); });
    QElapsedTimer stage;
    stage.start();
    TPelnatroMainForm form(folder);
    const test::MainFormParts ui(form);
    std::printf("  constructing the window: %.1f ms\n", Milliseconds(stage));
    stage.restart();
    std::string loaded = reading.get();
    std::printf("  waiting for the catalogue text: %.1f ms\n", Milliseconds(stage));
    stage.restart();
    form.StartBrowser(std::move(loaded));
    std::printf("  filling the list and the boxes: %.1f ms\n", Milliseconds(stage));
    stage.restart();
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) {
        std::fprintf(stderr, "the window was not exposed\n");
        return 1;
    }
    form.repaint();
    std::printf("  showing and painting: %.1f ms\n", Milliseconds(stage));
    std::printf("window on screen: %.1f ms (%d rows)\n", Milliseconds(timer),
                form.Browser().Model().rowCount());
    std::printf("resident memory: %ld MB (%ld MB before the window)\n", ResidentKilobytes() / 1024,
                baseKb / 1024);
    // The boxes as filled at start: countries and genres in document order.
    if (country.isEmpty()) {
        country = ui.CntrCb->itemText(1);
    }
    if (genre.isEmpty()) {
        genre = ui.GnrCb->itemText(1);
    }

    // Each action repeated: the median and the slowest of the rounds.
    ChannelListView* list = ui.ChannelList;
    auto timed = [&](const char* what, const std::function<void()>& action) {
        std::vector<double> times;
        for (int round = 0; round < kRounds; ++round) {
            ui.RB1->click();
            timer.restart();
            action();
            list->viewport()->repaint();
            times.push_back(Milliseconds(timer));
        }
        std::sort(times.begin(), times.end());
        std::printf("%s: %.1f ms median, %.1f ms slowest (%d rows)\n", what, times[kRounds / 2],
                    times.back(), form.Browser().Model().rowCount());
    };
    timed("mode switch to radio", [&] { ui.RB2->click(); });
    timed("mode switch to TV", [&] {
        ui.RB2->click();
        list->viewport()->repaint();
        timer.restart();
        ui.RB1->click();
    });
    const std::string countryPick = "country pick (" + country.toStdString() + ")";
    timed(countryPick.c_str(), [&] { Pick(ui.CntrCb, country); });
    const std::string genrePick = "genre pick (" + genre.toStdString() + ")";
    timed(genrePick.c_str(), [&] { Pick(ui.GnrCb, genre); });
    timed("back to all countries", [&] {
        Pick(ui.CntrCb, country);
        list->viewport()->repaint();
        timer.restart();
        Pick(ui.CntrCb, ui.CntrCb->itemText(0));
    });
    timed("favourites view", [&] { ui.RB3->click(); });
    ui.RB1->click();

    // Scrolling: a page down at each step (back to the top from the end of the list), each
    // page painted at once. A step that leaves the list where it was would time a repaint.
    // The view lays out the rebuilt list (and sets its scroll range) from the event loop.
    QApplication::processEvents();
    QScrollBar* bar = list->verticalScrollBar();
    if (bar->maximum() <= 0) {
        std::fprintf(stderr, "scroll: the list (%d rows) fits its view\n",
                     form.Browser().Model().rowCount());
        return 1;
    }
    const int pages = 200;
    int moved = 0;
    timer.restart();
    for (int i = 0; i < pages; ++i) {
        const int before = bar->value();
        bar->setValue(before >= bar->maximum() ? 0 : before + bar->pageStep());
        moved += bar->value() != before ? 1 : 0;
        list->viewport()->repaint();
    }
    const double perPage = Milliseconds(timer) / pages;
    if (moved != pages) {
        std::fprintf(stderr, "scroll: only %d of %d steps moved the list\n", moved, pages);
        return 1;
    }
    std::printf("scroll: %.2f ms a page (%d pages, each moved; %d rows)\n", perPage, moved,
                form.Browser().Model().rowCount());

    // The hint of a row near the end of the list (its record is found by a search).
    bar->setValue(bar->maximum());
    const QPoint point(20, 10);
    timer.restart();
    QMouseEvent move(QEvent::MouseMove, QPointF(point), QPointF(list->mapToGlobal(point)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &move);
    std::printf("hover hint: %.1f ms%s\n", Milliseconds(timer),
                list->toolTip().isEmpty() ? " (no hint!)" : "");

    std::printf("resident memory at the end: %ld MB\n", ResidentKilobytes() / 1024);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        UseHugePages();  // as the program does
        if (argc >= 3 && std::string(argv[1]) == "--write-catalogue") {
            const std::size_t items =
                argc >= 4 ? std::strtoul(argv[3], nullptr, 10) : kDefaultItems;
            WriteCatalogue(argv[2], items);
            std::printf("%s: %zu items, %.1f MB\n", argv[2], items,
                        static_cast<double>(fs::file_size(argv[2])) / 1e6);
            return 0;
        }
        // The catalogue goes into a program folder of its own before the display opens.
        const std::string source = argc >= 2 ? argv[1] : std::to_string(kDefaultItems);
        const bool generated =
            !source.empty() &&
            std::all_of(source.begin(), source.end(), [](char c) { return c >= '0' && c <= '9'; });
        TemporaryFolder folder;
        const fs::path file = folder.path() / "DataTV.xml";
        if (generated) {
            WriteCatalogueApart(file, std::stoul(source));
        } else {
            fs::copy_file(source, file);
        }
        std::printf("catalogue: %s%s, %.1f MB\n", source.c_str(),
                    generated ? " generated items" : "",
                    static_cast<double>(fs::file_size(file)) / 1e6);

        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        QApplication application(argc, argv);
        return generated ? Figures(folder.path(), {}, {})
                         : Figures(folder.path(), QStringLiteral("United States"),
                                   QStringLiteral("News"));
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        return 1;
    }
}
