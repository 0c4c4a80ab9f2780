// The main window driven as a user drives it, on the sample catalogue in a fresh folder.

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyleOption>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "core/catalogue/DisplayText.h"
#include "core/catalogue/TextFile.h"
#include "core/channels/ChannelHint.h"
#include "core/channels/ChannelListBuilder.h"
#include "core/channels/Collation.h"
#include "core/channels/RowMarks.h"
#include "core/channels/StartLists.h"
#include "core/settings/Settings.h"
#include "core/settings/UserFolders.h"
#include "gui/dialogs/Aboutbox.h"
#include "gui/dialogs/Closeform.h"
#include "gui/dialogs/StripAnimation.h"
#include "gui/playback/TrayIcon.h"
#include "gui/window/ChannelDropArea.h"
#include "gui/window/ChannelListDelegate.h"
#include "gui/window/ChannelListModel.h"
#include "gui/window/ChannelListView.h"
#include "gui/window/FilterComboBox.h"
#include "gui/window/Unit1.h"
#include "resources/Pictures.h"
#include "support/MainFormParts.h"
#include "support/TestSupport.h"

using namespace pelnatro;
namespace fs = std::filesystem;

namespace {

// Converts with the view's explicit length, since a string_view need not end in a null byte; the
// text is read as UTF-8.
QString Q(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The model keeps names in stored form; DisplayForm turns each into what a user reads, so
// "AT&amp;T News" becomes "AT&T News".
QStringList Rows(const TPelnatroMainForm& form) {
    QStringList rows;
    for (const std::string& name : form.Browser().Model().Names()) {
        rows.append(Q(DisplayForm(name)));
    }
    return rows;
}

// Every item, including the "All …" entry at index 0.
QStringList Items(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) {
        items.append(box->itemText(i));
    }
    return items;
}

// The display form of each stored text, for comparing with lists built outside the window.
QStringList Shown(const std::vector<std::string>& stored) {
    QStringList shown;
    for (const std::string& item : stored) {
        shown.append(Q(DisplayForm(item)));
    }
    return shown;
}

// The record of the catalogue whose name is name (stored form), with its tags.
std::string RecordNamed(const std::string& text, const std::string& name) {
    // Goes back from the name to the nearest "<Record>" before it and forward to the first
    // "</Record>" after it; 9 is the length of "</Record>", so the closing tag is kept; the name
    // must occur in text.
    const std::size_t hit = text.find("<name>" + name + "</name>");
    const std::size_t start = text.rfind("<Record>", hit);
    const std::size_t end = text.find("</Record>", hit) + 9;
    return text.substr(start, end - start);
}

// Runs action soon, from the event loop of whatever modal window is then open.
void WhenModal(std::function<void(QWidget*)> action) {
    // The zero-delay timer fires inside the modal window's own event loop, so WhenModal must be
    // called before the call that opens that window; it arms itself again while nothing modal is
    // open.
    QTimer::singleShot(0, qApp, [action] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) {
            WhenModal(action);  // not open yet
            return;
        }
        action(modal);
    });
}

// Sent straight to target rather than queued; point is in target's coordinates and the global
// position is mapped from it; button is the one that changed, buttons those held after the event.
void SendMouse(QWidget* target, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons,
               const QPoint& point) {
    QMouseEvent event(type, QPointF(point), QPointF(target->mapToGlobal(point)), button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

}  // namespace

class MainFormTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::TempDir> dir_;
    std::unique_ptr<TPelnatroMainForm> form_;
    test::MainFormParts Ui() const { return test::MainFormParts(*form_); }
    // The sample catalogue's text, used to compute the lists the window should show.
    std::string catalogue_;
    // Counts calls of the window's terminator, which the test replaces so that ending does not
    // quit the process.
    int terminated_ = 0;
    // Links the window asked to open, recorded instead of opened.
    std::vector<QUrl> opened_;

    void Create() {
        form_ = std::make_unique<TPelnatroMainForm>(dir_->path());
        form_->SetTerminator([this] { ++terminated_; });
        form_->SetLinkOpener([this](const QUrl& url) { opened_.push_back(url); });
        // Fills the list and the filter boxes from the catalogue text.
        form_->StartBrowser(catalogue_);
    }
    fs::path FavouritesFile() const { return *dir_ / "favourites.xml"; }
    std::string Favourites() const { return test::ReadFile(FavouritesFile()); }
    ChannelListView* List() const { return Ui().ChannelList; }
    // The centre of the row showing shown, after scrolling it into view, in the viewport
    // coordinates SendMouse expects.
    QPoint RowPoint(const QString& shown) const {
        const int row = Rows(*form_).indexOf(shown);
        const QModelIndex index = List()->ViewIndex(row);
        List()->scrollTo(index);
        return List()->visualRect(index).center();
    }
    // A failing QVERIFY here leaves only this helper, but the test is still marked failed.
    void ShowActive() {
        form_->show();
        form_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    }
    // A user's pick in a filter box: open the drop-down list and click the item.
    void Pick(QComboBox* box, const QString& item) {
        // A missing item fails the test here, before any popup opens.
        const int index = box->findText(item);
        QVERIFY2(index >= 0, qPrintable(item));
        box->showPopup();
        QAbstractItemView* view = box->view();
        // The popup opens asynchronously; a click before it shows would miss.
        QTRY_VERIFY(view->isVisible());
        const QRect place = view->visualRect(view->model()->index(index, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, place.center());
        QTRY_VERIFY(!view->isVisible());
        QCOMPARE(box->currentText(), item);
    }
    void RightClick(const QPoint& point) {
        // A press and a release with the right button at point, as a user's right click sends.
        SendMouse(List()->viewport(), QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton,
                  point);
        SendMouse(List()->viewport(), QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton,
                  point);
    }
    std::vector<std::string> Expected(ChannelKind kind, const ChannelFilters& filters) const {
        // Built with the same collation locale the window uses, so the order matches.
        LocaleCollator collator(UserCollationLocale());
        return pelnatro::BuildChannelList(catalogue_, kind, filters, collator).names;
    }

private slots:
    void init() {
        // An empty folder holding only the sample catalogue as DataTV.xml; the previous test's
        // counters are reset.
        dir_ = std::make_unique<test::TempDir>();
        catalogue_ = LoadTextFile(test::SampleCatalogue());
        test::WriteFile(*dir_ / "DataTV.xml", test::ReadFile(test::SampleCatalogue()));
        terminated_ = 0;
        opened_.clear();
    }
    void cleanup() {
        form_.reset();
        dir_.reset();
    }

    void startShowsTheTvChannelsAndFullBoxes() {
        Create();
        const QStringList rows = Rows(*form_);
        // TV rows with no filter; the sample also holds rows with entities, a disabled one, a
        // radio one and one of kind 2, each checked next.
        QCOMPARE(rows, Shown(Expected(ChannelKind::Tv, {})));
        QVERIFY(rows.contains("AT&T News"));      // display form of "AT&amp;T News"
        QVERIFY(rows.contains("Q&A <Live>"));     // and of "Q&amp;A &lt;Live&gt;"
        QVERIFY(!rows.contains("Télé Enfants"));  // status False
        QVERIFY(!rows.contains("Radio Rheinwelle"));
        QVERIFY(!rows.contains("Catch-up Library"));  // kind 2
        // The country box equals FillCountries' list in display form, "All countries" included at
        // index 0.
        QCOMPARE(Items(Ui().CntrCb), Shown(pelnatro::FillCountries(catalogue_)));
        QCOMPARE(Ui().CntrCb->itemText(0), QString("All countries"));
        QCOMPARE(Ui().GnrCb->itemText(0), QString("All genres"));
        QCOMPARE(Ui().LngCb->itemText(0), QString("All languages"));
        QVERIFY(Ui().LngCb->count() > 1);
        for (QComboBox* box :
             {static_cast<QComboBox*>(Ui().CntrCb), static_cast<QComboBox*>(Ui().GnrCb),
              static_cast<QComboBox*>(Ui().LngCb)}) {
            QCOMPARE(box->currentIndex(), 0);
        }
        QCOMPARE(form_->Playback().State().currentMode, 0);
        QVERIFY(Ui().RB1->isChecked());
        // The window is not ready until it has been shown and activated.
        QVERIFY(!form_->Flags().ready);
        QCOMPARE(List()->SelectedRow(), -1);
        QCOMPARE(form_->windowTitle(), QString("  Pelnatro v. 4.8"));
        QVERIFY(!Ui().Timer2->isActive());
        QCOMPARE(Ui().Timer1->interval(), 1000);
    }

    // Start-up hands over lists computed ahead on a worker: the window takes them (no
    // second computation) and shows exactly what it computes itself.
    void preparedStartListsFillTheWindowAsComputedOnes() {
        // Once with the sample catalogue and once with a larger shared one.
        for (const fs::path& file :
             {test::SampleCatalogue(), test::SharedTestData() / "iptvorg-full.xml"}) {
            const std::string text = LoadTextFile(file);
            test::WriteFile(*dir_ / "DataTV.xml", test::ReadFile(file));
            TPelnatroMainForm computed(dir_->path());
            const test::MainFormParts computedUi(computed);
            computed.StartBrowser(text);
            // The lists are prepared apart from any window, as a start-up worker would.
            auto lists = std::make_unique<StartLists>(
                PrepareStartLists(text, LocaleCollator(UserCollationLocale())));
            // The address of the prepared records text, kept to show the window took this very
            // object.
            const std::string* preparedRecords = &lists->listedRecords->Text();
            TPelnatroMainForm prepared(dir_->path());
            const test::MainFormParts preparedUi(prepared);
            prepared.StartBrowser(text, std::move(lists));
            // Same address: the window adopted the prepared text instead of building its own.
            QCOMPARE(&prepared.Browser().ListedRecords(), preparedRecords);
            QCOMPARE(prepared.Browser().ListedRecords(), computed.Browser().ListedRecords());
            QCOMPARE(Rows(prepared), Rows(computed));
            QCOMPARE(Items(preparedUi.CntrCb), Items(computedUi.CntrCb));
            QCOMPARE(Items(preparedUi.GnrCb), Items(computedUi.GnrCb));
            QCOMPARE(Items(preparedUi.LngCb), Items(computedUi.LngCb));
            // Later picks compute as before.
            preparedUi.RB2->click();
            computedUi.RB2->click();
            QCOMPARE(Rows(prepared), Rows(computed));
        }
    }

    void countryPickFiltersAndRefillsTheOtherBoxes() {
        Create();
        ShowActive();
        Pick(Ui().CntrCb, "United States");
        // The three channels of that country, entities shown decoded; the genre and language boxes
        // then list only what these rows have.
        QCOMPARE(Rows(*form_), QStringList({"AT&T News", "Liberty Movies", "Q&A <Live>"}));
        QCOMPARE(Items(Ui().GnrCb), QStringList({"All genres", "Entertainment", "Movies", "News"}));
        QCOMPARE(Items(Ui().LngCb), QStringList({"All languages", "English"}));
        // Closing the popup clears the window's drop-down flag.
        QVERIFY(!form_->Flags().dropDownOpen);

        // A genre keeps the country and resets the language box.
        Pick(Ui().GnrCb, "Entertainment");
        QCOMPARE(Rows(*form_), QStringList({"AT&T News", "Q&A <Live>"}));
        QCOMPARE(Ui().CntrCb->currentText(), QString("United States"));
        QCOMPARE(Ui().LngCb->currentIndex(), 0);

        // A language rebuilds the list only.
        const QStringList genres = Items(Ui().GnrCb);
        const QStringList countries = Items(Ui().CntrCb);
        Pick(Ui().LngCb, "English");
        QCOMPARE(Rows(*form_), QStringList({"AT&T News", "Q&A <Live>"}));
        QCOMPARE(Items(Ui().GnrCb), genres);
        QCOMPARE(Items(Ui().CntrCb), countries);
        QCOMPARE(Ui().GnrCb->currentText(), QString("Entertainment"));

        // Another country resets genre and language.
        Pick(Ui().CntrCb, "Österreich");
        QCOMPARE(Ui().GnrCb->currentIndex(), 0);
        QCOMPARE(Ui().LngCb->currentIndex(), 0);
        // The same as the list built with Österreich as the only filter.
        QCOMPARE(Rows(*form_), Shown(Expected(ChannelKind::Tv, {"Österreich"})));

        // Back to every country: the whole list and its records again.
        Pick(Ui().CntrCb, "All countries");
        // The first item removes the filter, and the listed records match those the builder makes.
        QCOMPARE(Rows(*form_), Shown(Expected(ChannelKind::Tv, {})));
        LocaleCollator collator(UserCollationLocale());
        QCOMPARE(
            form_->Browser().ListedRecords(),
            pelnatro::BuildChannelList(catalogue_, ChannelKind::Tv, {}, collator).listedRecords);
    }

    void modesSwitchListBoxesMenuAndRecordButton() {
        // Two favourite records, each followed by CRLF, written before the window starts.
        test::WriteFile(FavouritesFile(), RecordNamed(catalogue_, "Wiener Welle") + "\r\n" +
                                              RecordNamed(catalogue_, "AT&amp;T News") + "\r\n");
        Create();
        ShowActive();
        // A country picked in TV mode, to show that the radio click resets it.
        Pick(Ui().CntrCb, "Deutschland");

        Ui().RB2->click();
        // Radio is mode 2; the start mode 0 becomes 1 only through a TV click.
        QCOMPARE(form_->Playback().State().currentMode, 2);
        QCOMPARE(Rows(*form_), Shown(Expected(ChannelKind::Radio, {})));
        QVERIFY(Rows(*form_).contains("Radio Rheinwelle"));
        QVERIFY(!Rows(*form_).contains("Bergfunk Radio"));  // status "true"
        QCOMPARE(Ui().CntrCb->currentIndex(), 0);
        // The mode click starts Timer1, and the record button is enabled in radio mode.
        QVERIFY(Ui().Timer1->isActive());
        QVERIFY(Ui().SB5->isEnabled());

        Ui().RB3->click();
        QCOMPARE(form_->Playback().State().currentMode, 3);
        // The two favourites are sorted, though the file lists Wiener Welle first.
        QCOMPARE(Rows(*form_), QStringList({"AT&T News", "Wiener Welle"}));  // sorted
        for (QComboBox* box :
             {static_cast<QComboBox*>(Ui().CntrCb), static_cast<QComboBox*>(Ui().GnrCb),
              static_cast<QComboBox*>(Ui().LngCb)}) {
            // Favourites mode disables all three filter boxes.
            QVERIFY(!box->isEnabled());
        }
        QVERIFY(!Ui().AddtoFavourites1->isVisible());
        QVERIFY(Ui().DeletefromFavourites1->isVisible());
        QVERIFY(Ui().DeleteALLfromFavourites1->isVisible());

        Ui().RB1->click();
        QCOMPARE(form_->Playback().State().currentMode, 1);
        QCOMPARE(Rows(*form_), Shown(Expected(ChannelKind::Tv, {})));
        QVERIFY(Ui().CntrCb->isEnabled());
        QVERIFY(Ui().AddtoFavourites1->isVisible());
        // TV mode swaps the favourites menu items back.
        QVERIFY(!Ui().DeletefromFavourites1->isVisible());

        // About a second after the click the list has the focus and the timer stops.
        ShowActive();
        Ui().GnrCb->setFocus();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Ui().GnrCb));
        // Timer1 stops once it has moved the focus from the filter box to the list.
        QTRY_VERIFY_WITH_TIMEOUT(!Ui().Timer1->isActive(), 3000);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(List()));
    }

    void rightClickSelectsAndOpensTheFavouritesMenu() {
        Create();
        ShowActive();
        const QPoint point = RowPoint("AT&T News");
        RightClick(point);
        // The right click also selects the row under it.
        QCOMPARE(Q(DisplayForm(form_->Browser().Model().NameAt(List()->SelectedRow()))),
                 QString("AT&T News"));
        QTRY_VERIFY(Ui().FavoritesPopupMenu->isVisible());
        // The menu opens at the click's global position.
        QCOMPARE(Ui().FavoritesPopupMenu->pos(), List()->viewport()->mapToGlobal(point));
        Ui().FavoritesPopupMenu->hide();

        // Below the last row: nothing selected, so adding does nothing.
        List()->resize(List()->width(), 2000);
        RightClick(QPoint(20, 1990));
        QCOMPARE(List()->SelectedRow(), -1);
        QTRY_VERIFY(Ui().FavoritesPopupMenu->isVisible());
        Ui().FavoritesPopupMenu->hide();
        // With no selection, adding writes nothing, so no favourites file appears.
        Ui().AddtoFavourites1->trigger();
        QVERIFY(!fs::exists(FavouritesFile()));
    }

    void addAndDeleteFavouritesWriteTheFile() {
        Create();
        ShowActive();
        const std::string att = RecordNamed(catalogue_, "AT&amp;T News");
        const std::string alpen = RecordNamed(catalogue_, "Alpen TV");

        RightClick(RowPoint("AT&T News"));
        Ui().FavoritesPopupMenu->hide();
        Ui().AddtoFavourites1->trigger();
        QCOMPARE(Favourites(), att + "\r\n");
        // Adding the same record again leaves one copy.
        Ui().AddtoFavourites1->trigger();  // twice keeps one
        QCOMPARE(Favourites(), att + "\r\n");

        RightClick(RowPoint("Alpen TV"));
        Ui().FavoritesPopupMenu->hide();
        Ui().AddtoFavourites1->trigger();
        QCOMPARE(Q(DisplayForm(form_->Browser().Model().NameAt(List()->SelectedRow()))),
                 QString("Alpen TV"));
        // Newest first, straight in front of the older record: the file is written as
        // lines, so the two records share one.
        QCOMPARE(Favourites(), alpen + att + "\r\n");

        Ui().RB3->click();
        // Favourites mode shows the two in sorted order.
        QCOMPARE(Rows(*form_), QStringList({"Alpen TV", "AT&T News"}));
        RightClick(RowPoint("AT&T News"));
        Ui().FavoritesPopupMenu->hide();
        Ui().DeletefromFavourites1->trigger();
        QCOMPARE(Favourites(), alpen + "\r\n");
        QCOMPARE(Rows(*form_), QStringList({"Alpen TV"}));
        // Deleting drops the row and clears the selection.
        QCOMPARE(List()->SelectedRow(), -1);

        Ui().DeleteALLfromFavourites1->trigger();
        // Deleting all leaves an empty file rather than removing it.
        QVERIFY(fs::exists(FavouritesFile()));
        QCOMPARE(Favourites(), std::string());
        QVERIFY(Rows(*form_).isEmpty());
    }

    void failedFavouritesSaveIsShownAndTheChangeStays() {
        Create();
        ShowActive();
        // A folder at the file's path makes the next write fail.
        fs::create_directory(FavouritesFile());  // the file cannot be written now
        RightClick(RowPoint("Alpen TV"));
        Ui().FavoritesPopupMenu->hide();
        QString message;
        // Reads the text of the report box and closes whatever modal window opens.
        WhenModal([&message](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                message = box->text();
            }
            modal->close();
        });
        Ui().AddtoFavourites1->trigger();
        QVERIFY2(message.contains("favourites.xml"), qPrintable(message));
        // The record is still in the window's favourites text though the file was not written.
        QVERIFY(form_->Browser().Favourites().Text().find("<name>Alpen TV</name>") !=
                std::string::npos);
    }

    void hoverShowsTheDescriptionHint() {
        const std::string longRecord =
            "<Record><ID>90</ID><name>Long &amp; Winding</name><description>aaaaa bbbbb ccccc "
            "ddddd eeeee fffff ggggg hhhhh iiiii jjjjj &amp; kkkkk</description>"
            "<typeChannel>0</typeChannel><status>True</status></Record>";
        // A record only the favourites file has, with a long description holding an entity.
        test::WriteFile(FavouritesFile(), longRecord + "\r\n");
        Create();
        ShowActive();
        QWidget* viewport = List()->viewport();
        SendMouse(viewport, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, RowPoint("AT&T News"));
        // The hint is the channel's description from the catalogue.
        QCOMPARE(List()->toolTip(), QString("Business & technology news."));
        SendMouse(viewport, QEvent::MouseMove, Qt::NoButton, Qt::NoButton,
                  RowPoint("Coastline News"));  // an empty description
        QCOMPARE(List()->toolTip(), QString());
        SendMouse(viewport, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, RowPoint("Alpen TV"));
        const QString alpen = List()->toolTip();
        QCOMPARE(alpen, QString("Mountains, weather and the news of the Alps."));
        List()->resize(List()->width(), 2000);
        SendMouse(viewport, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, QPoint(20, 1990));
        QCOMPARE(List()->toolTip(), alpen);  // below the last row: unchanged

        // In the favourites view the favourites text is searched; lines break after 50.
        Ui().RB3->click();
        SendMouse(viewport, QEvent::MouseMove, Qt::NoButton, Qt::NoButton,
                  RowPoint("Long & Winding"));
        // The entity in the description appears decoded, and the first line ends before "iiiii".
        QCOMPARE(List()->toolTip(),
                 QString("aaaaa bbbbb ccccc ddddd eeeee fffff ggggg hhhhh  \niiiii jjjjj & kkkkk"));
    }

    void dragStartsAfterTwentyFivePixels() {
        Create();
        ShowActive();
        std::vector<int> dragged;
        // The real drag is replaced by recording the row it would have dragged.
        List()->SetDragStarter([&dragged](int row) { dragged.push_back(row); });
        QWidget* viewport = List()->viewport();
        const QPoint start = RowPoint("Alpen TV");
        SendMouse(viewport, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, start);
        const int row = List()->SelectedRow();
        QCOMPARE(Q(DisplayForm(form_->Browser().Model().NameAt(row))), QString("Alpen TV"));
        // Moves of 24 pixels straight right or straight up start nothing.
        SendMouse(viewport, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, start + QPoint(24, 0));
        SendMouse(viewport, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton,
                  start + QPoint(0, -24));
        QVERIFY(dragged.empty());
        // A move 3 right and 25 down starts the drag once, with the pressed row.
        SendMouse(viewport, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, start + QPoint(3, 25));
        QCOMPARE(dragged, std::vector<int>({row}));
        QCOMPARE(List()->SelectedRow(), row);  // moving did not change the selection
        // The release ends the press, so no button stays held.
        SendMouse(viewport, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton,
                  start + QPoint(3, 25));
    }

    void playerAreaAcceptsOnlyChannelRows() {
        Create();
        // Both the player area and Panel1 are checked.
        for (QWidget* area :
             {static_cast<QWidget*>(Ui().WMP), static_cast<QWidget*>(Ui().Panel1)}) {
            QVERIFY(area->acceptDrops());
            QMimeData row;
            // The row number travels as the data of the channel-row MIME type.
            row.setData(kChannelRowMimeType, "3");
            QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &row, Qt::LeftButton,
                                  Qt::NoModifier);
            QApplication::sendEvent(area, &enter);
            QVERIFY(enter.isAccepted());
            QMimeData text;
            // Plain text holding a file link, offered like any dragged text.
            text.setText("file:///etc/passwd");
            QDragEnterEvent other(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton,
                                  Qt::NoModifier);
            // Qt events start out accepted, so this one is cleared first; otherwise the check
            // below could not tell whether the widget accepted it.
            other.setAccepted(false);
            QApplication::sendEvent(area, &other);
            QVERIFY(!other.isAccepted());
        }
    }

    void marksFollowRowsModesAndSkin() {
        Create();
        // The playback state is changed directly, without playing anything.
        PlaybackState& state = form_->Playback().State();
        state.playingRow = 2;
        QCOMPARE(form_->MarkOf(2), 0);  // both modes 0 right after the start
        state.recordingRow = 2;
        // Playing and recording the same row gives mark 2 under the blue skin.
        QCOMPARE(form_->MarkOf(2), 2);
        ApplySkin(Skin::Black);
        // The black skin changes the same row's mark from 2 to 3.
        QCOMPARE(form_->MarkOf(2), 3);
        state.recordingRow = 4;
        // A row that is only recording gives 4.
        QCOMPARE(form_->MarkOf(4), 4);
        Ui().RB2->click();  // another mode hides them
        QCOMPARE(form_->MarkOf(2), kMarkNone);

        // What the painter puts at the row's top-left is the chosen mark.
        Ui().RB1->click();
        // Both modes are set to 1, the mode a TV click gives, so marks show again.
        state.currentMode = state.playMode = 1;
        state.playingRow = 1;
        state.recordingRow = 1;
        ApplySkin(Skin::Blue);
        const QSize rowSize(212, 20);
        // Paints one 212 by 20 row on white with the window's delegate, so the mark's pixels can
        // be compared.
        auto paintRow = [&](int row) {
            QImage image(rowSize, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter painter(&image);
            QStyleOptionViewItem option;
            option.initFrom(List());
            option.rect = QRect(QPoint(0, 0), rowSize);
            option.widget = List();
            form_->ListDelegate().paint(&painter, option, form_->Browser().Model().index(row));
            return image;
        };
        const QImage marked = paintRow(1);
        const QImage plain = paintRow(0);
        QImage expected = plain;
        {
            QPainter painter(&expected);
            painter.fillRect(QRect(0, 0, 16, 16), Qt::white);
            painter.drawPixmap(0, 0, QPixmap(pictures::kListMarks[2]));
        }
        QImage background = plain.copy(0, 0, 16, 16);
        // The row's 16 by 16 corner is not bare background, so a mark was drawn.
        QVERIFY(marked.copy(0, 0, 16, 16) != background);
        // The combined mark, not the playing one.
        QImage playingOnly = plain;
        {
            QPainter painter(&playingOnly);
            painter.drawPixmap(0, 0, QPixmap(pictures::kListMarks[0]));
        }
        // It differs from kListMarks[0] drawn alone.
        QVERIFY(marked.copy(0, 0, 16, 16) != playingOnly.copy(0, 0, 16, 16));
        QImage combined = plain;
        {
            QPainter painter(&combined);
            painter.drawPixmap(0, 0, QPixmap(pictures::kListMarks[2]));
        }
        // It matches kListMarks[2] drawn over the unmarked row.
        QCOMPARE(marked.copy(0, 0, 16, 16), combined.copy(0, 0, 16, 16));
        // The text starts 20 pixels in: the columns between mark and text stay background.
        QCOMPARE(marked.copy(16, 0, 4, 20), plain.copy(16, 0, 4, 20));
    }

    void layoutWithoutTheRecorder() {
        // The recorder file must be absent for this layout.
        QVERIFY(!fs::exists(TPelnatroMainForm::kRecorderFile));
        Create();
        form_->resize(824, 664);
        form_->show();
        // The buttons are 52 wide and 53 apart from x 7: SB1 at 7, SB4 at 60, SB2 at 113, SB3 at
        // 166.
        QCOMPARE(Ui().SB1->geometry(), QRect(7, Ui().SB1->y(), 52, 25));
        QCOMPARE(Ui().SB4->x(), 60);
        QCOMPARE(Ui().SB2->x(), 113);
        QCOMPARE(Ui().SB3->x(), 166);
        for (QToolButton* button : {Ui().SB2, Ui().SB3, Ui().SB4}) {
            QCOMPARE(button->width(), 52);
        }
        // Without the recorder, SB5 and the options item are hidden and playback marks the
        // recorder as unavailable.
        QVERIFY(Ui().SB5->isHidden());
        QVERIFY(!Ui().Options1->isVisible());
        QVERIFY(!form_->Playback().State().recorderAvailable);
        for (QToolButton* button : {Ui().SB1, Ui().SB2, Ui().SB3, Ui().SB4, Ui().SB5}) {
            // All five share one row 85 above the bottom, 664 - 85 = 579, the hidden SB5 included.
            QCOMPARE(button->y(), 664 - 85);
        }
    }

    // The bold TV caption in the desktop's font may need more than its design width: it must be
    // whole and keep clear of the radio box beside it.
    void modeCaptionsAreWholeAndKeepApart() {
        Create();
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));

        QRadioButton* tv = Ui().RB1;
        QRadioButton* radio = Ui().RB2;
        // The TV button must fit its whole text; both widths are printed on failure.
        QVERIFY2(tv->sizeHint().width() <= tv->width(),
                 qPrintable(QString("%1 > %2").arg(tv->sizeHint().width()).arg(tv->width())));
        QStyleOptionButton option;
        option.initFrom(radio);
        const QRect indicator =
            radio->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, radio);
        // Pixels between the end of the TV text and the radio button's indicator, which must be at
        // least 3.
        const int gap = radio->x() + indicator.left() - (tv->x() + tv->sizeHint().width());
        QVERIFY2(gap >= 3, qPrintable(QString::number(gap)));
    }

    // The window's place and size when it went come back with the next window, where a
    // screen still shows them; a window never shown keeps nothing.
    void thePlaceAndSizeAreKeptBetweenRuns() {
        Create();
        // byScreen: half the screen plus 100 each way, the size the window takes when it cannot
        // use a kept value.
        const QSize screen = form_->screen()->geometry().size();
        const QSize byScreen(screen.width() / 2 + 100, screen.height() / 2 + 100);
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        // Once framed, the window is sized to the screen by its frame: the user's place and
        // size come after that.
        form_->move(40, 30);
        // Waits until the frame exists, since once framed the window is sized by it; the user's
        // size and place are set after that.
        QTRY_VERIFY(form_->frameGeometry() != form_->geometry());
        QCoreApplication::processEvents();
        form_->resize(700, 520);
        form_->move(40, 30);
        QTRY_COMPARE(form_->size(), QSize(700, 520));
        QTRY_COMPARE(form_->pos(), QPoint(40, 30));
        // Destroying a shown window writes its place and size as "x y width height" and its
        // maximized flag.
        form_.reset();
        auto stored = [this](std::string_view key) {
            return CSettings(dir_->path(), SettingsAccess::ReadOnly).ReadValue(key);
        };
        QCOMPARE(stored("WindowGeometry"), std::string("40 30 700 520"));
        QCOMPARE(stored("WindowMaximized"), std::string("0"));

        Create();
        QCOMPARE(form_->size(), QSize(700, 520));
        QCOMPARE(form_->pos(), QPoint(40, 30));
        // The side panel takes the window's full height.
        QCOMPARE(Ui().Panel2->height(), 520);
        form_.reset();  // not shown: what was kept stays
        QCOMPARE(stored("WindowGeometry"), std::string("40 30 700 520"));

        // room: the screen's available size, which a kept size too large for the screen shrinks
        // to.
        const QSize room = QGuiApplication::primaryScreen()->availableSize();
        struct Case {
            const char* kept;
            QSize size;
        };
        // Each case keeps a value the window cannot use as it stands.
        const Case cases[] = {
            {"-5000 -5000 700 520", byScreen},  // off every screen now
            {"40 30 100000 100000", room},      // larger than the screen
            {"40 30 seven 520", byScreen},      // not numbers
            {"40 30 700", byScreen},            // incomplete
        };
        for (const Case& c : cases) {
            // A writable settings object writes the value before the next window reads it.
            CSettings(dir_->path()).WriteValue("WindowGeometry", c.kept);
            Create();
            QVERIFY2(
                form_->size() == c.size,
                qPrintable(
                    QString("%1: %2x%3").arg(c.kept).arg(form_->width()).arg(form_->height())));
            form_.reset();
        }
    }

    void sizingRulesAndFormResizeNumbers() {
        Create();
        const QSize screen = form_->screen()->geometry().size();
        // For a 1920 by 1080 screen: size 1060 by 640, Image4 at y 320, place ((1920 - 1060) / 2,
        // (1080 - 640) / 2) = (430, 220).
        form_->SizeToScreen();
        QCOMPARE(form_->size(), QSize(screen.width() / 2 + 100, screen.height() / 2 + 100));
        QCOMPARE(Ui().Image4->y(), (screen.height() / 2 + 100) / 2);
        QCOMPARE(form_->pos(), QPoint((screen.width() - form_->width()) / 2,
                                      (screen.height() - form_->height()) / 2));

        form_->show();
        form_->resize(824, 664);
        QTRY_COMPARE(Ui().Panel2->height(), 664);
        // The side panel is 220 wide at the right edge, x 824 - 220 = 604, and the player area
        // takes the rest.
        QCOMPARE(Ui().Panel2->geometry(), QRect(824 - 220, 0, 220, 664));
        QCOMPARE(Ui().WMP->geometry(), QRect(0, 0, 604, 664));
        // The list sits at (7, 138), is 212 wide and 223 shorter than the window: 441 here.
        QCOMPARE(List()->geometry(), QRect(7, 138, 212, 664 - 223));
        // The window's own width and height include its frame.
        const QSize outer = form_->frameGeometry().size();
        // Image4 sits 50 above half the frame's height.
        QCOMPARE(Ui().Image4->y(), outer.height() / 2 - 50);
        // Panel1 is the frame's width less 232 and its height less 95.
        const QSize panel1(outer.width() - 220 - 12, outer.height() - 95);
        QCOMPARE(Ui().Panel1->size(), panel1);
        // The animation sits 32 left of and above Panel1's centre.
        QCOMPARE(Ui().animate->pos(), QPoint(panel1.width() / 2 - 32, panel1.height() / 2 - 32));
        QCOMPARE(Ui().imgBanner->geometry(), QRect(5, 598, 214, 65));

        // The handle collapses the side panel to 7 and restores 220.
        form_->Image4Click();
        // Collapsed, the panel is 7 wide and the player 817.
        QCOMPARE(Ui().Panel2->width(), 7);
        QCOMPARE(Ui().WMP->width(), 824 - 7);
        QVERIFY(form_->Flags().sidePanelCollapsed);
        // Collapsed, the animation is placed from the 817 by 664 area with offset 30, not 32:
        // (378, 302).
        QCOMPARE(Ui().animate->pos(), QPoint(817 / 2 - 30, 664 / 2 - 30));
        // A click on the handle restores the panel.
        QTest::mouseClick(Ui().Image4, Qt::LeftButton, {}, QPoint(2, 5));
        QCOMPARE(Ui().Panel2->width(), 220);
        QCOMPARE(Ui().WMP->width(), 604);
        QVERIFY(!form_->Flags().sidePanelCollapsed);
    }

    void resizeMovesTheFocusToTheListUnlessADropDownIsOpen() {
        Create();
        ShowActive();
        // Showing and activating makes the window ready and puts the focus on the list.
        QVERIFY(form_->Flags().ready);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(List()));
        Ui().LngCb->setFocus();
        Ui().LngCb->showPopup();
        QTRY_VERIFY(Ui().LngCb->view()->isVisible());
        QVERIFY(form_->Flags().dropDownOpen);
        // With the popup open, a resize lays the window out but leaves the focus where it is.
        form_->resize(form_->width() + 10, form_->height());
        QTRY_COMPARE(Ui().Panel2->x(), form_->width() - 220);
        QVERIFY(QApplication::focusWidget() != static_cast<QWidget*>(List()));
        Ui().LngCb->hidePopup();
        QVERIFY(!form_->Flags().dropDownOpen);
        // With the popup closed, the next resize moves the focus to the list.
        form_->resize(form_->width() + 10, form_->height());
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(List()));
        // Entering a mode box passes the focus on to the list.
        Ui().RB2->setFocus();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(List()));
    }

    void menusOpenUnderTheButtons() {
        Create();
        form_->resize(600, 400);
        form_->move(30, 40);
        ShowActive();
        const QPoint window = form_->pos();
        // Menus open 54 below the top of the button row, which is 85 above the bottom, in screen
        // coordinates: with the window at (30, 40), 315 + 40 + 54 = 409.
        const int y = (400 - 85) + window.y() + 54;
        // The buttons sit in the side panel, which starts 220 from the right.
        const int panel = 600 - 220;
        struct Case {
            QToolButton* button;
            QMenu* menu;
        };
        for (const Case& c :
             {Case{Ui().SB4, Ui().FavoritesPopupMenu}, Case{Ui().SB2, Ui().SettingsPopupMenu},
              Case{Ui().SB3, Ui().PopupMenuHelp}}) {
            QTest::mouseClick(c.button, Qt::LeftButton);
            QTRY_VERIFY(c.menu->isVisible());
            // x is panel + window x + button x + 5; for SB4 at 60 and the window at (30, 40): 380
            // + 30 + 60 + 5 = 475.
            QCOMPARE(c.menu->pos(), QPoint(panel + window.x() + c.button->x() + 5, y));
            c.menu->hide();
        }
        // PopupPoint gives the same point without opening the menu.
        QCOMPARE(form_->PopupPoint(Ui().SB4), QPoint(panel + window.x() + 60 + 5, y));
        // Blue is the start skin, checked through Classic1.
        QVERIFY(Ui().Classic1->isChecked());  // the blue skin
    }

    void closeAsksAndOnlyOkOrEnterEnds() {
        Create();
        TPelnatroClose confirmation;
        // Only the close confirmation is handed over; the other two dialogs are nullptr here.
        form_->SetDialogs(nullptr, nullptr, &confirmation);
        ShowActive();
        struct Case {
            int key;
            int ends;
        };
        for (const Case& c :
             {Case{Qt::Key_Escape, 0}, Case{Qt::Key_Return, 1}, Case{Qt::Key_Enter, 1}}) {
            // Reset each round: Escape must leave it at 0, Return and Enter raise it to 1.
            terminated_ = 0;
            bool asked = false;
            WhenModal([&asked, &c](QWidget* modal) {
                asked = true;
                QTest::keyClick(modal, static_cast<Qt::Key>(c.key));
            });
            QVERIFY(!form_->close());  // the close itself is always refused
            QVERIFY(asked);
            QCOMPARE(terminated_, c.ends);
            // The window stays visible in every round, since the replaced terminator only counts.
            QVERIFY(form_->isVisible());
        }
        for (auto [button, ends] : {std::pair{"CancelButton", 0}, std::pair{"OkButton", 1}}) {
            terminated_ = 0;
            // The buttons are found by object name in the dialog.
            auto* pushed = confirmation.findChild<QPushButton*>(button);
            WhenModal([pushed](QWidget*) { pushed->click(); });
            form_->close();
            QCOMPARE(terminated_, ends);
        }
    }

    void trayMenuTimer2AndLinks() {
        Create();
        Ui().Close1->trigger();  // ends at once, no confirmation
        QCOMPARE(terminated_, 1);
        form_->showMinimized();
        // Restores a minimized window.
        Ui().Activate1->trigger();
        QVERIFY(form_->isVisible());
        QVERIFY(!(form_->windowState() & Qt::WindowMinimized));

        // The tray icon's double-click shows the window; its right click opens the menu.
        form_->hide();
        // The tray signals are emitted directly, as the icon would emit them.
        emit form_->TrayIcon()->ShowWindowRequested();
        QVERIFY(form_->isVisible());
        emit form_->TrayIcon()->MenuRequested(QPoint(100, 120));
        QTRY_VERIFY(Ui().PopupMenu1->isVisible());
        QCOMPARE(Ui().PopupMenu1->pos(), QPoint(100, 120));
        Ui().PopupMenu1->hide();

        form_->EndAfterStart();
        // Ending after start reaches the terminator later, through the event loop; the earlier
        // Close1 already counted 1.
        QTRY_VERIFY(terminated_ >= 2);

        // A banner with an http link opens that link once, its query intact.
        form_->SetBanner(QPixmap(), "http://127.0.0.1:8080/?a=1&b=2");
        QTest::mouseClick(Ui().imgBanner, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(opened_.size(), std::size_t{1});
        QCOMPARE(opened_[0].toString(), QString("http://127.0.0.1:8080/?a=1&b=2"));
        // A file link, a script link, an empty text and a bare word open nothing; the click slot
        // is called directly.
        for (const char* unsafe : {"file:///etc/passwd", "javascript:alert(1)", "", "xterm"}) {
            form_->SetBanner(QPixmap(), unsafe);
            form_->imgBannerClick();
        }
        QCOMPARE(opened_.size(), std::size_t{1});
    }

    void aboutOpensTheAboutBoxModally() {
        Create();
        TPelnatroAbout about;
        // Only the about box is handed over.
        form_->SetDialogs(&about, nullptr, nullptr);
        bool shown = false;
        WhenModal([&shown, &about](QWidget* modal) {
            // The modal window opened must be this very box.
            shown = modal == &about;
            modal->close();
        });
        Ui().About1->trigger();
        QVERIFY(shown);
    }
};

int main(int argc, char** argv) {
    // Widgets need a QApplication before any test runs; qExec runs each private slot with init
    // before it and cleanup after it.
    QApplication application(argc, argv);
    MainFormTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "mainform_guitest.moc"
