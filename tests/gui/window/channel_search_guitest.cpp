// Finding a channel in the window: the search line, what it finds, Enter playing it, the
// whole list coming back, the empty list's reasons and the favourites menu from the
// keyboard. The real player
// module plays into null outputs.

#include <QApplication>
#include <QMenu>
#include <QRadioButton>
#include <QScrollBar>
#include <QtTest>
#include <memory>

#include "core/catalogue/DisplayText.h"
#include "core/channels/RowMarks.h"
#include "core/settings/Applocalizer.h"
#include "gui/player/ModuleLoader.h"
#include "gui/window/ChannelFinder.h"
#include "gui/window/ChannelListModel.h"
#include "gui/window/ChannelListView.h"
#include "gui/window/ChannelSearchBar.h"
#include "gui/window/ChannelSearchProxy.h"
#include "gui/window/FilterComboBox.h"
#include "gui/window/Unit1.h"
#include "support/MainFormParts.h"
#include "support/MainFormSetup.h"
#include "support/TestSupport.h"

using namespace pelnatro;

namespace {

QString Q(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

class ChannelSearchTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::TempDir> dir_;
    std::unique_ptr<TPelnatroMainForm> form_;
    test::MainFormParts Ui() const { return test::MainFormParts(*form_); }

    void Create() {
        form_ = test::StartedMainForm(dir_->path());
        // Small enough for the list to scroll and for its menus to open where asked.
        form_->resize(640, 480);
        form_->move(0, 0);
        form_->show();
        form_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    }
    ChannelListView* List() const { return Ui().ChannelList; }
    ChannelSearchBar* Line() const { return Ui().SearchBar; }
    ChannelFinder& Finder() const { return form_->Finder(); }
    // The rows the list shows, as shown.
    QStringList Shown() const {
        QStringList rows;
        const QAbstractItemModel* shown = List()->model();
        for (int row = 0; row < shown->rowCount(); ++row) {
            rows.append(shown->index(row, 0).data().toString());
        }
        return rows;
    }
    // The model row of a shown name in the whole list.
    int ModelRowOf(const QString& shown) const {
        const std::vector<std::string>& names = form_->Browser().Model().Names();
        for (std::size_t row = 0; row < names.size(); ++row) {
            if (Q(DisplayForm(names[row])) == shown) {
                return static_cast<int>(row);
            }
        }
        return -1;
    }
    QPoint PointOf(const QString& shown) const {
        const QModelIndex index = List()->ViewIndex(ModelRowOf(shown));
        List()->scrollTo(index);
        return List()->visualRect(index).center();
    }
    void PickCountry(const QString& country) {
        const int index = Ui().CntrCb->findText(country);
        QVERIFY2(index >= 0, qPrintable(country));
        Ui().CntrCb->setCurrentIndex(index);
        form_->CntrCbChange();
    }

private slots:
    void init() { dir_ = test::SampleCatalogueFolder(); }
    void cleanup() {
        form_.reset();
        dir_.reset();
    }

    void whatTheLineFinds() {
        Create();
        const QStringList whole = Shown();
        struct Case {
            const char* typed;
            QStringList found;
        };
        const Case cases[] = {
            {"cinema etoile", {"Cinéma Étoile"}},             // accents
            {"CINÉMA", {"Cinéma Étoile"}},                    // case
            {"fussball", {"Fußball Eins"}},                   // sharp s
            {"КУЛЬТУРА", {"Культура ТВ"}},                    // Cyrillic
            {"ニュース", {"東京ニュース"}},                   // Japanese
            {"at&t", {"AT&T News"}},                          // the shown form
            {"news", {"AT&T News", "Coastline News"}},        // list order
            {"kulturkanal", {"Kulturkanal", "Kulturkanal"}},  // both equal names
            {"radio", {}},                                    // only radio stations
            {"zzz", {}},                                      // nothing
            {"", whole},                                      // an empty line
        };
        for (const Case& c : cases) {
            Line()->setText(QString::fromUtf8(c.typed));
            QCOMPARE(Shown(), c.found);
            const QString why = Finder().EmptyText();
            if (c.found.isEmpty()) {
                QCOMPARE(why, QString("No channels match \"%1\"").arg(QString::fromUtf8(c.typed)));
            }
        }
    }

    void typingOpensTheLineAndEscapeBringsTheWholeListBack() {
        Create();
        const QRect wholeArea = List()->geometry();
        QVERIFY(Line()->isHidden());
        const int total = List()->model()->rowCount();
        List()->SelectRow(total - 2);
        const int scroll = List()->verticalScrollBar()->value();
        QVERIFY(scroll > 0);

        List()->setFocus();
        QTest::keyClicks(List(), "Ne");
        QVERIFY(Finder().IsOpen());
        QVERIFY(Line()->isVisible());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Line()));
        QCOMPARE(Line()->text(), QString("Ne"));
        QTest::keyClicks(Line(), "ws");
        QCOMPARE(Shown(), QStringList({"AT&T News", "Coastline News"}));
        QCOMPARE(Line()->geometry().top(), wholeArea.top());
        QCOMPARE(List()->geometry().top(),
                 Line()->geometry().bottom() + 1 + ChannelSearchBar::kGap);

        // Emptying the line shows the whole list as it was, the line staying open.
        Line()->clear();
        QCOMPARE(List()->model()->rowCount(), total);
        QCOMPARE(List()->SelectedRow(), total - 2);
        QCOMPARE(List()->verticalScrollBar()->value(), scroll);
        QVERIFY(Finder().IsOpen());

        // Escape in the line closes it, whatever keys the window has.
        QTest::keyClicks(Line(), "coast");
        QCOMPARE(Shown(), QStringList({"Coastline News"}));
        QTest::keyClick(Line(), Qt::Key_Escape);
        QVERIFY(!Finder().IsOpen());
        QVERIFY(Line()->isHidden());
        QCOMPARE(List()->model()->rowCount(), total);
        QCOMPARE(List()->SelectedRow(), total - 2);
        QCOMPARE(List()->verticalScrollBar()->value(), scroll);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(List()));

        // Ctrl+F opens the line too; blanks and Ctrl keys on the list do not.
        QTest::keyClick(List(), Qt::Key_Space);
        QTest::keyClick(List(), Qt::Key_A, Qt::ControlModifier);
        QVERIFY(!Finder().IsOpen());
        QTest::keyClick(form_.get(), Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(Finder().IsOpen());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Line()));
        // Down goes on to the rows found, selecting the first.
        QTest::keyClicks(Line(), "alpen");
        QTest::keyClick(Line(), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(List()));
        QCOMPARE(List()->SelectedRow(), ModelRowOf("Alpen TV"));
        // A row chosen during the search stays chosen after it.
        QTest::keyClick(Line(), Qt::Key_Escape);
        QCOMPARE(List()->model()->rowCount(), total);
        QCOMPARE(List()->SelectedRow(), ModelRowOf("Alpen TV"));
        QVERIFY(List()
                    ->visualRect(List()->ViewIndex(ModelRowOf("Alpen TV")))
                    .intersects(List()->viewport()->rect()));
    }

    // The search goes on over a new list; a channel played from the rows found is marked,
    // found again by name after a rebuild, and stays chosen when the whole list is back.
    void filterChangeAndPlayedRowWhileSearching() {
        Create();
        try {
            form_->LoadPlayer();
        } catch (const ModuleError& error) {
            QFAIL(error.what());
        }
        Ui().RB1->click();
        Finder().Open("news");
        QCOMPARE(Shown(), QStringList({"AT&T News", "Coastline News"}));

        QTest::mouseDClick(List()->viewport(), Qt::LeftButton, {}, PointOf("Coastline News"));
        const int played = ModelRowOf("Coastline News");
        QCOMPARE(form_->Playback().State().playingRow, played);
        QVERIFY(form_->windowTitle().endsWith(" : Coastline News"));
        QCOMPARE(form_->MarkOf(played), static_cast<int>(kMarkPlaying));
        // The delegate draws the mark of the model row behind the shown row.
        const QModelIndex shown = List()->ViewIndex(played);
        QCOMPARE(shown.row(), 1);
        QCOMPARE(ChannelListView::ModelRow(shown), played);

        // A country while searching: the search runs over the new list.
        PickCountry("United Kingdom");
        QVERIFY(Finder().IsOpen());
        QCOMPARE(Shown(), QStringList({"Coastline News"}));
        QCOMPARE(form_->Playback().State().playingRow, ModelRowOf("Coastline News"));
        QCOMPARE(List()->SelectedRow(), form_->Playback().State().playingRow);
        PickCountry("Deutschland");
        QCOMPARE(Shown(), QStringList());
        QCOMPARE(form_->Playback().State().playingRow, -1);
        PickCountry("All countries");
        QCOMPARE(Shown(), QStringList({"AT&T News", "Coastline News"}));
        QCOMPARE(form_->Playback().State().playingRow, ModelRowOf("Coastline News"));

        // The favourites: none match, then none at all.
        Ui().RB3->click();
        QCOMPARE(Shown(), QStringList());
        QCOMPARE(Finder().EmptyText(), QString("No channels match \"news\""));
        QTest::keyClick(Line(), Qt::Key_Escape);
        QCOMPARE(Finder().EmptyText(),
                 QString("No favourites yet: right-click a channel to add it"));
        Ui().RB1->click();
        QCOMPARE(Finder().EmptyText(), QString("No channels match these filters"));
        QCOMPARE(List()->SelectedRow(), ModelRowOf("Coastline News"));
    }

    // Enter in the line plays the row found that is selected: the first found, or the row
    // selected before that is still found; with nothing found, nothing starts.
    void enterInTheLinePlaysWhatItFound() {
        Create();
        try {
            form_->LoadPlayer();
        } catch (const ModuleError& error) {
            QFAIL(error.what());
        }
        Ui().RB1->click();
        struct Case {
            const char* selectedBefore;  // "" for none
            const char* typed;
            const char* played;  // "" for nothing
        };
        const Case cases[] = {
            {"", "news", "AT&T News"},
            {"Coastline News", "news", "Coastline News"},
            {"Alpen TV", "news", "AT&T News"},
            {"", "zzz", ""},
        };
        for (const Case& c : cases) {
            const QString at = QString("%1 / %2").arg(c.selectedBefore, c.typed);
            const QString linkBefore = form_->Playback().Player()->URL();
            List()->SelectRow(*c.selectedBefore ? ModelRowOf(c.selectedBefore) : -1);
            List()->setFocus();
            QTest::keyClicks(List(), c.typed);
            QVERIFY2(Finder().IsOpen() && Line()->text() == c.typed, qPrintable(at));
            QTest::keyClick(Line(), Qt::Key_Return);
            const int row = form_->Playback().State().playingRow;
            if (*c.played == '\0') {
                QCOMPARE(form_->Playback().Player()->URL(), linkBefore);
            } else {
                QCOMPARE(row, ModelRowOf(c.played));
                QVERIFY2(form_->windowTitle().endsWith(QString(" : ") + c.played), qPrintable(at));
                QCOMPARE(QApplication::focusWidget(), List());
            }
            QTest::keyClick(Line(), Qt::Key_Escape);
            Finder().Close();
        }
    }

    void theEmptyListSaysWhyInTheLanguageChosen() {
        Create();
        form_->ApplyStartupLanguage("German");
        Line()->setText("zzz");
        QCOMPARE(Finder().EmptyText(), QString("Keine Sender entsprechen „zzz“"));
        const QImage said = List()->viewport()->grab().toImage();
        List()->SetEmptyText([] { return QString(); });
        List()->viewport()->repaint();
        const QImage blank = List()->viewport()->grab().toImage();
        QVERIFY(said != blank);  // the reason is drawn in the viewport
        form_->ApplyStartupLanguage("French");
        Line()->clear();
        Ui().RB3->click();
        QCOMPARE(Q(form_->Localizer().GetText("NoFavourites")),
                 QString("Pas encore de favoris : faites un clic droit sur une chaîne pour "
                         "l'ajouter"));
    }

    // The found rows answer the hint, the drag and the favourites menu as any row does.
    void foundRowsWorkAsAnyRowAndTheMenuKeyOpensTheMenu() {
        Create();
        Line()->setText("alpen");
        QCOMPARE(Shown(), QStringList({"Alpen TV"}));
        const QPoint point = PointOf("Alpen TV");
        QCOMPARE(List()->RowAt(point), ModelRowOf("Alpen TV"));
        QTest::mouseMove(List()->viewport(), point);
        form_->ChannelListListBoxMouseMove(point);
        QCOMPARE(List()->toolTip(), QString("Mountains, weather and the news of the Alps."));
        std::vector<int> dragged;
        List()->SetDragStarter([&dragged](int row) { dragged.push_back(row); });
        auto send = [this](QEvent::Type type, Qt::MouseButton button, const QPoint& at) {
            QMouseEvent event(
                type, QPointF(at), QPointF(List()->viewport()->mapToGlobal(at)), button,
                type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(List()->viewport(), &event);
        };
        send(QEvent::MouseButtonPress, Qt::LeftButton, point);
        send(QEvent::MouseMove, Qt::NoButton, point + QPoint(0, 30));
        send(QEvent::MouseButtonRelease, Qt::LeftButton, point + QPoint(0, 30));
        QCOMPARE(dragged, std::vector<int>({ModelRowOf("Alpen TV")}));
        QCOMPARE(List()->SelectedRow(), ModelRowOf("Alpen TV"));

        struct Case {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
        };
        for (const Case& c :
             {Case{Qt::Key_Menu, Qt::NoModifier}, Case{Qt::Key_F10, Qt::ShiftModifier}}) {
            List()->setFocus();
            QTest::keyClick(List(), c.key, c.modifiers);
            QTRY_VERIFY(Ui().FavoritesPopupMenu->isVisible());
            QCOMPARE(Ui().FavoritesPopupMenu->pos(), List()->MenuPoint());
            QVERIFY(List()->viewport()->rect().contains(
                List()->viewport()->mapFromGlobal(List()->MenuPoint())));
            Ui().FavoritesPopupMenu->hide();
        }
        QCOMPARE(List()->SelectedRow(), ModelRowOf("Alpen TV"));
        Ui().AddtoFavourites1->trigger();
        QVERIFY(form_->Browser().Favourites().Text().find("<name>Alpen TV</name>") !=
                std::string::npos);

        // In the favourites, deleting a found row removes that row only.
        Ui().RB3->click();
        QCOMPARE(Shown(), QStringList({"Alpen TV"}));
        List()->SelectRow(ModelRowOf("Alpen TV"));
        Ui().DeletefromFavourites1->trigger();
        QCOMPARE(Shown(), QStringList());
        QVERIFY(form_->Browser().Model().Names().empty());
    }
};

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    ChannelSearchTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "channel_search_guitest.moc"
