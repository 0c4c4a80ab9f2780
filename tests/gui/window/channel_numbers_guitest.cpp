// The channels' numbers a playlist gives, in the window: shown in a column of their own
// before the names, the list ordered by them at the user's choice (kept for the next
// start), and digits typed on the list going to the channel of that number while letters,
// and digits on a list without numbers, still search.

#include <QAction>
#include <QImage>
#include <QtTest>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "core/catalogue/DisplayText.h"
#include "core/catalogue/Xmllogging.h"
#include "core/sources/SourcesUpdate.h"
#include "gui/window/ChannelFinder.h"
#include "gui/window/ChannelListDelegate.h"
#include "gui/window/ChannelListModel.h"
#include "gui/window/ChannelListView.h"
#include "gui/window/ChannelNumbering.h"
#include "gui/window/ChannelSearchBar.h"
#include "gui/window/Unit1.h"
#include "support/MainFormParts.h"
#include "support/MainFormSetup.h"
#include "support/TestSupport.h"

using namespace pelnatro;

namespace {

// By name: Alpha, Beta 7 (no number), Delta, Mid, Zeta.
constexpr char kPlaylist[] =
    "#EXTM3U\n"
    "#EXTINF:-1 tvg-chno=\"12\",Alpha\nhttp://h/alpha\n"
    "#EXTINF:-1,Beta 7\nhttp://h/beta\n"
    "#EXTINF:-1 tvg-chno=\"120\",Delta\nhttp://h/delta\n"
    "#EXTINF:-1 tvg-chno=\"002\",Mid\nhttp://h/mid\n"
    "#EXTINF:-1 tvg-chno=\"1\",Zeta\nhttp://h/zeta\n";

}  // namespace

class ChannelNumbersTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::TempDir> dir_;
    std::unique_ptr<TPelnatroMainForm> form_;

    // A folder whose catalogue is the playlist, added as a source is.
    void MakeFolder() {
        dir_ = std::make_unique<test::TempDir>();
        test::WriteFile(*dir_ / "numbered.m3u", kPlaylist);
        CXMLLog log(dir_->path());
        SourcesUpdate update(dir_->path(), log);
        const SourceOutcome added = update.Add((*dir_ / "numbered.m3u").string(), "");
        QCOMPARE(added.changes.channels, std::size_t{5});
    }
    void Create() {
        form_ = test::StartedMainForm(dir_->path());
        form_->resize(640, 480);
        form_->move(0, 0);
        form_->show();
        form_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
        List()->setFocus();
    }
    ChannelListView* List() const { return test::MainFormParts(*form_).ChannelList; }
    ChannelNumbering& Numbering() const { return *form_->findChild<ChannelNumbering*>(); }
    QStringList Rows() const {
        QStringList rows;
        for (const std::string& name : form_->Browser().Model().Names()) {
            rows.append(QString::fromStdString(DisplayForm(name)));
        }
        return rows;
    }
    QString Selected() const {
        return QString::fromStdString(
            DisplayForm(form_->Browser().Model().NameAt(List()->SelectedRow())));
    }
    // The left-most and right-most x of the text drawn on the row between from and to
    // (the row's background is its right-most pixel).
    std::pair<int, int> InkBetween(const QImage& image, const QRect& row, int from, int to) {
        const QRgb background = image.pixel(row.right() - 1, row.center().y());
        int left = -1;
        int right = -1;
        for (int x = row.left() + from; x < row.left() + to; ++x) {
            for (int y = row.top(); y <= row.bottom(); ++y) {
                if (image.pixel(x, y) != background) {
                    left = left < 0 ? x : left;
                    right = x;
                    break;
                }
            }
        }
        return {left, right};
    }

private slots:
    void cleanup() {
        form_.reset();
        dir_.reset();
    }

    // Each number stands right-aligned in a column before the names, which line up
    // whether their row has a number or not.
    void numbersStandInAColumnOfTheirOwn() {
        MakeFolder();
        Create();
        QCOMPARE(Rows(), (QStringList{"Alpha", "Beta 7", "Delta", "Mid", "Zeta"}));
        QStringList numbers;
        for (int row = 0; row < 5; ++row) {
            numbers.append(Numbering().NumberOf(row));
        }
        QCOMPARE(numbers, (QStringList{"12", "", "120", "2", "1"}));
        QCOMPARE(form_->ListDelegate().NumberDigits(), 3);

        List()->selectionModel()->clear();  // no row framed as the current one
        const QImage image = List()->viewport()->grab().toImage();
        const int column = ChannelListDelegate::kTextLeft +
                           List()->fontMetrics().horizontalAdvance(QStringLiteral("000"));
        const int nameFrom = column + List()->fontMetrics().horizontalAdvance(u' ');
        auto rect = [this](int row) { return List()->visualRect(List()->ViewIndex(row)); };
        std::vector<std::pair<int, int>> numberInk;
        std::vector<int> nameStart;
        for (int row = 0; row < 5; ++row) {
            numberInk.push_back(
                InkBetween(image, rect(row), ChannelListDelegate::kTextLeft, column + 1));
            nameStart.push_back(InkBetween(image, rect(row), nameFrom, rect(row).width()).first);
        }
        QCOMPARE(numberInk[1].first, -1);  // Beta 7 has no number
        for (int row : {0, 2, 3, 4}) {
            QVERIFY2(numberInk[row].first >= 0, qPrintable(QString::number(row)));
            // Right-aligned: every number ends where the column does.
            QVERIFY2(
                std::abs(numberInk[row].second - numberInk[2].second) <= 2,
                qPrintable(QString("%1 %2").arg(numberInk[row].second).arg(numberInk[2].second)));
        }
        QVERIFY(numberInk[4].first > numberInk[2].first);  // "1" starts right of "120"
        for (int row = 0; row < 5; ++row) {
            QVERIFY2(
                nameStart[row] >= 0 && std::abs(nameStart[row] - nameStart[1]) <= 2,
                qPrintable(QString("%1: %2 %3").arg(row).arg(nameStart[row]).arg(nameStart[1])));
        }
    }

    // The order by number, from the row menu, holds for the next start; the selected
    // channel stays selected.
    void theOrderByNumberIsTheUsersChoiceAndKept() {
        MakeFolder();
        Create();
        QAction* sort = Numbering().SortAction();
        QVERIFY(!sort->isChecked());
        List()->SelectRow(3);  // Mid
        sort->trigger();
        QCOMPARE(Rows(), (QStringList{"Zeta", "Mid", "Alpha", "Delta", "Beta 7"}));
        QCOMPARE(Selected(), QString("Mid"));
        QVERIFY(test::ReadFile(*dir_ / "settings.xml").find("<SortByNumber>1</SortByNumber>") !=
                std::string::npos);

        form_.reset();
        Create();
        QVERIFY(Numbering().SortAction()->isChecked());
        QCOMPARE(Rows(), (QStringList{"Zeta", "Mid", "Alpha", "Delta", "Beta 7"}));
        Numbering().SortAction()->trigger();
        QCOMPARE(Rows(), (QStringList{"Alpha", "Beta 7", "Delta", "Mid", "Zeta"}));
    }

    // Digits typed on the list join into a number and go to its channel; any other key
    // ends the number. Letters open the search as before, and the search line takes digits.
    void typedDigitsGoToTheChannelOfThatNumber() {
        MakeFolder();
        Create();
        QTest::keyClicks(List(), "12");
        QCOMPARE(Selected(), QString("Alpha"));
        QTest::keyClick(List(), Qt::Key_Home);
        QTest::keyClicks(List(), "0120");
        QCOMPARE(Selected(), QString("Delta"));
        QTest::keyClick(List(), Qt::Key_Up);
        QTest::keyClick(List(), Qt::Key_2);
        QCOMPARE(Selected(), QString("Mid"));
        QTest::keyClick(List(), Qt::Key_Up);
        QTest::keyClick(List(), Qt::Key_9);  // no channel 9: the selection stays
        QCOMPARE(Selected(), QString("Delta"));
        QVERIFY(!form_->Finder().IsOpen());

        QTest::keyClick(List(), Qt::Key_B);
        QVERIFY(form_->Finder().IsOpen());
        ChannelSearchBar* line = test::MainFormParts(*form_).SearchBar;
        QCOMPARE(line->text(), QString("b"));
        QTest::keyClicks(line, "eta 7");
        QCOMPARE(List()->model()->rowCount(), 1);
        QCOMPARE(List()->model()->index(0, 0).data().toString(), QString("Beta 7"));
    }

    // On a list without numbers, digits search it as letters do, and no column is drawn.
    void withoutNumbersDigitsSearch() {
        dir_ = test::SampleCatalogueFolder();
        Create();
        QCOMPARE(form_->ListDelegate().NumberDigits(), 0);
        QTest::keyClick(List(), Qt::Key_1);
        QVERIFY(form_->Finder().IsOpen());
        QCOMPARE(test::MainFormParts(*form_).SearchBar->text(), QString("1"));
    }
};

QTEST_MAIN(ChannelNumbersTest)
#include "channel_numbers_guitest.moc"
