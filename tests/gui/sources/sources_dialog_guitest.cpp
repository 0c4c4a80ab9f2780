// The "Channel sources" dialog against a local HTTP server: a source added and refreshed on
// the worker while the event loop keeps running, each source's last result shown, a shrunken
// edition held and accepted, a removal, and the texts in French and German (the guide's
// failures too).

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <algorithm>

#include "core/catalogue/TextFile.h"
#include "core/catalogue/XmlDom.h"
#include "core/catalogue/Xmllogging.h"
#include "core/guide/GuideUpdate.h"
#include "core/settings/Applocalizer.h"
#include "core/sources/SourceList.h"
#include "core/sources/SourcesUpdate.h"
#include "gui/skins/UiLook.h"
#include "gui/sources/SourceResultText.h"
#include "gui/sources/SourcesDialog.h"
#include "gui/sources/SourcesMenuItem.h"
#include "gui/window/ChannelBrowser.h"
#include "gui/window/ChannelListModel.h"
#include "support/MainFormParts.h"
#include "support/MainFormSetup.h"
#include "support/PlaylistServer.h"
#include "support/TestSupport.h"

using namespace pelnatro;
using namespace pelnatro::test;

namespace {

std::string Playlist(int n) {
    std::string text = "#EXTM3U\n";
    for (int i = 0; i < n; ++i) {
        text += "#EXTINF:-1 tvg-country=\"DE\",Kanal " + std::to_string(i) + "\nhttp://h/" +
                std::to_string(i) + "\n";
    }
    return text;
}

// Packs one answer for the test server: the body, the ETag and a delay in milliseconds, zero
// unless given. The non-blocking test passes 600 to make its source slow.
PlaylistAnswer Edition(std::string body, std::string etag, int delayMs = 0) {
    PlaylistAnswer a;
    a.body = std::move(body);
    a.etag = std::move(etag);
    a.delayMs = delayMs;
    return a;
}

// The lookup of a language of the shipped localizer file.
SourcesDialog::TextLookup Language(const char* language) {
    // Static, so the localizer file is loaded once and shared by every call and every test in this
    // run.
    static const XmlDocument localizer =
        XmlDocument::LoadFile(SourceDir() / "resources" / "localizer" / "Localizer.xml");
    // Each call finds the language's element once; the returned lookup copies that node and then
    // finds the key under it on each call.
    XmlNode texts = localizer.DocumentElement().FindChild(language);
    return [texts](std::string_view key) { return texts.FindChild(key).Text(); };
}

// Has the (key, english) shape of the text functions that FailureText and OutcomeText take. An
// empty German text counts as missing and gives the English words instead.
QString German(const char* key, const char* english) {
    const std::string text = Language("German")(key);
    return text.empty() ? QString::fromUtf8(english) : QString::fromStdString(text);
}

// Gives an empty string for a cell with no item, so a missing cell fails a comparison instead of
// dereferencing null. The tests read column 0 as the name, 2 as the channel count and 4 as the
// last result.
QString Cell(const SourcesDialog& dialog, int row, int column) {
    const auto* table = dialog.findChild<QTableWidget*>("SourcesTable");
    return table->item(row, column) ? table->item(row, column)->text() : QString();
}

}  // namespace

// Qt Test runs each private slot as one test case, in declaration order; a slot ending in _data
// supplies the rows for the slot of the same name.
class SourcesDialogTest : public QObject {
    Q_OBJECT

private slots:
    // A playlist's url-tvg feeds the guide, beside a link the user sets in the dialog; the
    // line under the table shows a source's guide links and the problems naming them.
    void aPlaylistsGuideLinksFeedTheGuide() {
        PlaylistServer server;
        // The guide link comes from the same server, so the playlist can name it before the server
        // answers.
        const std::string own = server.Url("/own.xml");
        // The url-tvg header replaces Playlist's own "#EXTM3U" line, whose length is cut off the
        // front, so the text keeps a single header followed by three entries.
        server.Set("/tv.m3u", Edition("#EXTM3U url-tvg=\"" + own + "\"\n" +
                                          Playlist(3).substr(std::string("#EXTM3U\n").size()),
                                      "\"1\""));
        // A minimal XMLTV guide: one channel k0 named "Kanal 0" and one programme starting well
        // ahead, enough for the read further down to find the channel.
        server.Set("/own.xml", Edition("<tv><channel id=\"k0\"><display-name>Kanal 0</display-name>"
                                       "</channel><programme channel=\"k0\" start=\"20300101000000 "
                                       "+0000\"><title>Later</title></programme></tv>",
                                       "\"g\""));
        TempDir dir;
        SourcesDialog dialog(dir.path());
        QSignalSpy finished(&dialog, &SourcesDialog::JobFinished);
        QVERIFY(dialog.AddLocation(QString::fromStdString(server.Url("/tv.m3u")), "TV"));
        // Adding starts a job on the worker; JobFinished is awaited for up to 20 s before anything
        // is read back.
        QVERIFY(finished.wait(20000));
        // A fresh SourceList read from the folder shows that the playlist's guide link was stored
        // on disk, not only held by the dialog.
        const SourceList kept(dir.path());
        const PlaylistSource* source = kept.Find("TV");
        QVERIFY(source != nullptr);
        QCOMPARE(source->playlistGuides, std::vector<std::string>{own});

        // Playlists alone: no catalogue service is asked for a guide, the playlist's is.
        std::vector<GuideSource> sources = ProgramGuideSources(dir.path());
        // With only playlists as sources, the single guide source is the playlist's url-tvg link.
        QCOMPARE(sources.size(), std::size_t{1});
        QCOMPARE(sources[0].link, own);
        CXMLLog log(dir.path());
        // An empty string from UpdateKeptGuides means no fetch failed.
        QCOMPARE(UpdateKeptGuides(sources, log), std::string());
        GuideRead read = ReadKeptGuides(sources, 0, nullptr);
        // The fetched guide is read back and the channel is found by its display name alone, at
        // index 0.
        QCOMPARE(read.guide.FindChannel("", "Kanal 0"), std::optional<std::size_t>(0));

        // The user's own link: anything but http or https is refused, and says so.
        dialog.SelectSource("TV");
        QSignalSpy guideChanged(&dialog, &SourcesDialog::GuideLinksChanged);
        // A file: link is refused: the status label names the allowed schemes and
        // GuideLinksChanged is not emitted.
        QVERIFY(!dialog.SetGuideLink("file:///etc/passwd"));
        QVERIFY(dialog.findChild<QLabel*>("SourcesStatus")->text().contains("http or https"));
        QCOMPARE(guideChanged.count(), 0);
        const std::string mine = server.Url("/mine.xml.gz");
        QVERIFY(dialog.SetGuideLink(QString::fromStdString(mine)));
        QCOMPARE(guideChanged.count(), 1);
        // The user's link is stored in the first source's guideLink field.
        QCOMPARE(SourceList(dir.path()).Sources().at(0).guideLink, mine);
        sources = ProgramGuideSources(dir.path());
        // Now two guide sources, and the user's link comes first, ahead of the playlist's own.
        QCOMPARE(sources.size(), std::size_t{2});
        QCOMPARE(sources[0].link, mine);

        // The guide's problems: those naming this source's links show under the table.
        dialog.SetGuideProblems([&mine] {
            return QString::fromStdString(
                mine +
                ": the guide is past 1024 MB uncompressed and is refused\n"
                "http://elsewhere.example/g.xml: cannot fetch it");
        });
        // Selecting again redraws the line under the table from the current problems.
        dialog.SelectSource("TV");
        const QString line = dialog.findChild<QLabel*>("SourcesGuideLine")->text();
        // The line must show the playlist's own link and the problem naming the user's link, and
        // must leave out the line naming a link of no source here.
        QVERIFY2(line.contains(QString::fromStdString(own)) && line.contains("is refused") &&
                     !line.contains("elsewhere"),
                 qPrintable(line));
        // Cleared again: the playlist's own link stays.
        QVERIFY(dialog.SetGuideLink(""));
        QCOMPARE(ProgramGuideSources(dir.path()).size(), std::size_t{1});
    }

    // The guide's fetch failures, as the core words them, in the dialog's language: their
    // words translated, the links as they are; and the German close button closes.
    void theGuidesFailuresInTheDialogsLanguage() {
        PlaylistServer server;
        // No answer is set for this path, so the server answers it with 404, as the check below
        // expects.
        const std::string gone = server.Url("/gone.xml");
        std::string refused;
        {
            // This server is destroyed when the block ends, so its link stays well formed but the
            // connection is refused.
            PlaylistServer ended;  // nothing listens there once it has gone
            refused = ended.Url("/guide.xml");
        }
        // Both failing links are given in one url-tvg, separated by a comma.
        server.Set("/tv.m3u", Edition("#EXTM3U url-tvg=\"" + gone + "," + refused + "\"\n" +
                                          Playlist(2).substr(std::string("#EXTM3U\n").size()),
                                      "\"1\""));
        TempDir dir;
        SourcesDialog dialog(dir.path());
        QSignalSpy finished(&dialog, &SourcesDialog::JobFinished);
        QVERIFY(dialog.AddLocation(QString::fromStdString(server.Url("/tv.m3u")), "TV"));
        QVERIFY(finished.wait(20000));
        CXMLLog log(dir.path());
        // The failures are the core's own English wording; the next check confirms the 404
        // sentence is among them.
        const std::string failures = UpdateKeptGuides(ProgramGuideSources(dir.path()), log);
        QVERIFY2(failures.find("the guide at " + gone + " answered HTTP 404") != std::string::npos,
                 failures.c_str());
        // The callable captures the failures by reference, so it must not outlive this test.
        dialog.SetGuideProblems([&failures] { return QString::fromStdString(failures); });
        dialog.SelectSource("TV");
        auto* line = dialog.findChild<QLabel*>("SourcesGuideLine");
        QVERIFY(line->text().contains(QString::fromStdString("the guide at " + gone)));

        // Changing the texts rewords the line already shown: the sentences are translated, the
        // links are kept verbatim.
        dialog.SetTexts(Language("German"));
        const QString german = line->text();
        QVERIFY2(german.contains(QString::fromStdString("Der Programmführer unter " + gone +
                                                        " antwortete mit HTTP 404")),
                 qPrintable(german));
        // A refused connection gets its own sentence, followed by the reason after the colon.
        QVERIFY2(german.contains(QString::fromStdString("Der Programmführer unter " + refused +
                                                        " kann nicht abgerufen werden: ")),
                 qPrintable(german));
        // No English sentence is left once German is applied.
        QVERIFY2(!german.contains("the guide at"), qPrintable(german));
        dialog.SetTexts(Language("French"));
        QVERIFY2(line->text().contains(QString::fromStdString("Le guide à l'adresse " + gone +
                                                              " a répondu HTTP 404")),
                 qPrintable(line->text()));

        // "Close", not "Quit".
        dialog.SetTexts(Language("German"));
        // The close button's text comes from the localizer too, checked in both languages.
        QCOMPARE(dialog.findChild<QPushButton*>("CloseButton")->text(), QString("Schließen"));
        dialog.SetTexts(Language("French"));
        QCOMPARE(dialog.findChild<QPushButton*>("CloseButton")->text(), QString("Fermer"));
    }

    void addsRefreshesAndRemovesWithoutBlocking() {
        PlaylistServer server;
        // The answer is delayed by 600 ms, long enough to inspect the dialog while the job is
        // still running.
        server.Set("/de.m3u", Edition(Playlist(6), "\"1\"", 600));
        TempDir dir;
        SourcesDialog dialog(dir.path());
        QSignalSpy finished(&dialog, &SourcesDialog::JobFinished);
        QSignalSpy changed(&dialog, &SourcesDialog::CatalogueChanged);

        // The event loop keeps running while the slow source is fetched.
        int ticks = 0;
        // A 20 ms timer counts ticks during the fetch; the 600 ms delay allows about 30, so at
        // least 10 proves the event loop was not blocked.
        QTimer timer;
        connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
        timer.start(20);
        QVERIFY(dialog.AddLocation(QString::fromStdString(server.Url("/de.m3u")), "Deutsch"));
        // Right after AddLocation the dialog is busy: the progress bar is shown, Refresh is
        // disabled, and a second job is refused.
        QVERIFY(dialog.Busy());
        QVERIFY(!dialog.findChild<QProgressBar*>("SourcesProgress")->isHidden());
        QVERIFY(!dialog.findChild<QPushButton*>("RefreshButton")->isEnabled());
        QVERIFY(!dialog.RefreshAll());  // one job at a time
        QVERIFY(finished.wait(10000));
        QVERIFY2(ticks >= 10, QByteArray::number(ticks));
        // A first fetch that adds channels emits CatalogueChanged exactly once.
        QCOMPARE(changed.count(), 1);
        QVERIFY(dialog.findChild<QProgressBar*>("SourcesProgress")->isHidden());
        QCOMPARE(Cell(dialog, 0, 0), QString("Deutsch"));
        QCOMPARE(Cell(dialog, 0, 2), QString("6"));
        QCOMPARE(Cell(dialog, 0, 4), QString("OK"));
        // The last message counts the six channels of the first edition.
        QVERIFY(dialog.LastMessage().contains("6 channels"));

        // A shrunken edition is held and shown so; accepting it takes it.
        server.Set("/de.m3u", Edition(Playlist(2), "\"2\""));
        dialog.SelectSource("Deutsch");
        QVERIFY(dialog.RefreshSelected());
        QVERIFY(finished.wait(10000));
        // The held edition leaves the catalogue as it was: no new CatalogueChanged, and the row
        // still shows 6 with a question in the result column.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(Cell(dialog, 0, 4), QString("New edition has 2 channels: accept it?"));
        QCOMPARE(Cell(dialog, 0, 2), QString("6"));
        // Accepting runs another job, which applies the held edition: one more CatalogueChanged
        // and a count of 2.
        QVERIFY(dialog.AcceptSelected());
        QVERIFY(finished.wait(10000));
        QCOMPARE(changed.count(), 2);
        QCOMPARE(Cell(dialog, 0, 2), QString("2"));

        // A failing refresh shows its reason in plain words in the row.
        server.Set("/de.m3u", Edition("<html><body>login</body></html>", "\"3\""));
        QVERIFY(dialog.RefreshAll());
        QVERIFY(finished.wait(10000));
        QVERIFY2(Cell(dialog, 0, 4).contains("web page (HTML)"), qPrintable(Cell(dialog, 0, 4)));
        QCOMPARE(changed.count(), 2);

        // Renaming changes the row at once, with no job to wait for.
        dialog.RenameSelected("Kanäle");
        QCOMPARE(Cell(dialog, 0, 0), QString("Kanäle"));
        // Removing runs a job that changes the catalogue a third time and empties the table.
        QVERIFY(dialog.RemoveSelected());
        QVERIFY(finished.wait(10000));
        QCOMPARE(changed.count(), 3);
        QCOMPARE(dialog.findChild<QTableWidget*>("SourcesTable")->rowCount(), 0);
    }

    void whatADragCarries() {
        // Each case pairs the dropped URLs with the locations expected back from
        // PlaylistLocationsOf, in the same order.
        struct Case {
            QList<QUrl> urls;
            QStringList expected;
        };
        // Local .m3u and .m3u8 files count whatever their letter case and come back as plain
        // paths; an https link counts without a playlist suffix; a video file, an ftp link and an
        // http link with no host give nothing.
        const std::vector<Case> cases = {
            {{QUrl::fromLocalFile("/home/me/tv.m3u"), QUrl::fromLocalFile("/home/me/TV.M3U8")},
             {"/home/me/tv.m3u", "/home/me/TV.M3U8"}},
            {{QUrl("https://example.org/get.php?type=m3u&u=1")},
             {"https://example.org/get.php?type=m3u&u=1"}},
            {{QUrl::fromLocalFile("/home/me/film.mkv"), QUrl("ftp://h/a.m3u"), QUrl("http:///x")},
             {}},
        };
        for (const Case& c : cases) {
            QMimeData data;
            data.setUrls(c.urls);
            QCOMPARE(PlaylistLocationsOf(&data), c.expected);
        }
        // Text alone carries no URLs, so a link in the text is not taken.
        QMimeData text;
        text.setText("http://h/a.m3u");
        QVERIFY(PlaylistLocationsOf(&text).isEmpty());
    }

    // The item and its dialog follow the language the look puts: the dialog made after it
    // was put starts in it, and both change with it.
    void theItemAndItsDialogFollowTheLook() {
        TempDir dir;
        QWidget window;
        QMenu menu;
        // The localizer starts in English; the look passes its language changes on to the item and
        // the dialog.
        CAppLocalizer localizer(ProgramDir(), "en");
        UiLook look(localizer);
        auto* item = new SourcesMenuItem(
            &menu, &window, dir.path(), [](ChangedCatalogue) {}, &look);
        QCOMPARE(item->Action()->text(), QString("Channel sources"));
        localizer.SelectLanguage("German");
        look.LanguageApplied();
        // The dialog is first shown after German was applied, so it must start in German.
        item->Show();
        const QString german = German("ChannelSources", "Channel sources");
        // Guards the test: if the German text equalled the English one, the comparisons below
        // would prove nothing.
        QVERIFY(german != QString("Channel sources"));
        QCOMPARE(item->Action()->text(), german);
        QCOMPARE(item->Dialog()->windowTitle(), german);
        QCOMPARE(item->Dialog()->findChild<QPushButton*>("CloseButton")->text(),
                 QString("Schließen"));
        // Switching back to English must reach both the menu action and the already existing
        // dialog.
        localizer.SelectLanguage("English");
        look.LanguageApplied();
        QCOMPARE(item->Action()->text(), QString("Channel sources"));
        QCOMPARE(item->Dialog()->windowTitle(), QString("Channel sources"));
        // The dialog is closed here, before the test ends.
        item->Dialog()->close();
    }

    void aPlaylistDroppedOnTheWindowBecomesASource() {
        TempDir dir;
        // The dropped file lies in the same folder the item keeps its sources in.
        const std::filesystem::path file = dir / "dropped.m3u";
        WriteFile(file, Playlist(3));
        QWidget window;
        QMenu menu;
        int reloads = 0;
        std::string reloaded;
        auto* item = new SourcesMenuItem(&menu, &window, dir.path(),
                                         [&reloads, &reloaded](ChangedCatalogue catalogue) {
                                             ++reloads;
                                             reloaded = std::move(catalogue.text);
                                         });
        // Making the item is enough for the window to accept drops.
        QVERIFY(window.acceptDrops());

        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(file.string()))});
        // A drag-enter with a local playlist file must be accepted before a drop is sent.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &enter);
        QVERIFY(enter.isAccepted());
        // The drop is sent straight to the window; it is accepted, and the dialog exists
        // afterwards.
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &drop);
        QVERIFY(drop.isAccepted());
        QVERIFY(item->Dialog() != nullptr);
        // The spy is attached to the dialog made by the drop, to await the job the drop started.
        QSignalSpy finished(item->Dialog(), &SourcesDialog::JobFinished);
        QVERIFY(finished.wait(10000));
        // The catalogue callback runs once per finished job that changed the catalogue.
        QCOMPARE(reloads, 1);
        // Read on the worker, as the file now holds it.
        QCOMPARE(reloaded, LoadTextFile(dir / "DataTV.xml"));
        // A dropped file's source is named after the file's stem, here "dropped".
        QCOMPARE(Cell(*item->Dialog(), 0, 0), QString("dropped"));
        QCOMPARE(Cell(*item->Dialog(), 0, 2), QString("3"));
    }

    // The settings menu's item on the real window: after a job the window lists the new
    // channels, its favourites follow their channel's new link, and the list mode shown stays.
    void theWindowListsWhatAJobBrings() {
        // The sample catalogue folder is handed to a main form that is already started.
        auto folder = SampleCatalogueFolder();
        PlaylistServer server;
        server.Set("/w.m3u", Edition("#EXTM3U\n#EXTINF:-1,Zulu Window\nhttp://h/z1\n", "\"1\""));
        auto form = StartedMainForm(folder->path());
        SourcesMenuItem* item = &form->Sources();
        // The item lives in the settings popup menu of the real window.
        QVERIFY(MainFormParts(*form).SettingsPopupMenu->actions().contains(item->Action()));
        // Called without a name; the wait below confirms the job completes.
        item->AddLocation(QString::fromStdString(server.Url("/w.m3u")));
        QSignalSpy finished(item->Dialog(), &SourcesDialog::JobFinished);
        QVERIFY(finished.wait(10000));
        const std::vector<std::string> names = form->Browser().Model().Names();
        // After the job the browser's model lists the new channel.
        QVERIFY(std::find(names.begin(), names.end(), "Zulu Window") != names.end());

        // A favourite of it, then an edition that moves its link.
        std::string listed = LoadTextFile(folder->path() / "DataTV.xml");
        const std::size_t at = listed.find("<name>Zulu Window</name>");
        const std::size_t start = listed.rfind("<Record>", at);
        const std::string record = listed.substr(start, listed.find("</Record>", at) + 9 - start);
        // That one record, ending in CRLF, becomes the favourites file, and the browser rereads
        // it.
        WriteFile(folder->path() / "favourites.xml", record + "\r\n");
        form->Browser().ReadFavourites();
        // Shown while the job runs, the favourites stay shown after it, as the box says.
        MainFormParts(*form).RB3->click();
        // The new edition keeps the name but moves the channel's link from z1 to z2.
        server.Set("/w.m3u", Edition("#EXTM3U\n#EXTINF:-1,Zulu Window\nhttp://h/z2\n", "\"2\""));
        QVERIFY(item->Dialog()->RefreshAll());
        QVERIFY(finished.wait(10000));
        // After the refresh, the favourite carries the channel's new link.
        QVERIFY(form->Browser().Favourites().Text().find("<link>http://h/z2</link>") !=
                std::string::npos);
        // The list mode survives the job in the browser, in the radio button and in the playback
        // state, and the list still shows only the favourite.
        QCOMPARE(form->Browser().Mode(), int(kModeFavourites));
        QVERIFY(MainFormParts(*form).RB3->isChecked());
        QCOMPARE(form->Browser().Model().Names(), std::vector<std::string>{"Zulu Window"});
        QCOMPARE(form->Playback().State().currentMode, int(kModeFavourites));
    }

    // The results follow the language: English exactly as the core words them, German
    // after a change of language and for the next job.
    void resultsInTheDialogsLanguage() {
        PlaylistServer server;
        server.Set("/a.m3u", Edition(Playlist(3), "\"1\""));
        server.Set("/b.m3u", Edition(Playlist(2), "\"1\""));
        TempDir dir;
        SourcesDialog dialog(dir.path());
        // English texts are applied explicitly; the results below must match the core's wording
        // exactly.
        dialog.SetTexts(Language("English"));
        QSignalSpy finished(&dialog, &SourcesDialog::JobFinished);
        QVERIFY(dialog.AddLocation(QString::fromStdString(server.Url("/a.m3u")), "Alpha"));
        QVERIFY(finished.wait(10000));
        QCOMPARE(dialog.LastMessage(), QString("Source \"Alpha\": 3 channels (3 added, 0 "
                                               "changed, 0 removed)"));
        QVERIFY(dialog.AddLocation(QString::fromStdString(server.Url("/b.m3u")), "Beta"));
        QVERIFY(finished.wait(10000));

        // Only the status is set, so the next refresh of /b.m3u gets a 404.
        PlaylistAnswer gone;
        gone.status = 404;
        server.Set("/b.m3u", gone);
        QVERIFY(dialog.RefreshAll());
        QVERIFY(finished.wait(10000));
        const QString link = QString::fromStdString(server.Url("/b.m3u"));
        // A failure names the source in lower case and gives its link in parentheses.
        const QString english =
            "source \"Beta\" (" + link + "): the server has no such playlist (HTTP 404)";
        QCOMPARE(Cell(dialog, 1, 4), english);
        // RefreshAll's message has one line per source, in table order: Alpha unchanged, then
        // Beta's failure. The status label shows the same text.
        QCOMPARE(dialog.LastMessage(), "Source \"Alpha\": unchanged, 3 channels\n" + english);
        QCOMPARE(dialog.findChild<QLabel*>("SourcesStatus")->text(), dialog.LastMessage());

        // Switching to German rewords both the result already in the row and the last message,
        // using German quotation marks.
        dialog.SetTexts(Language("German"));
        const QString german =
            "Quelle „Beta“ (" + link + "): Der Server hat diese Wiedergabeliste nicht (HTTP 404)";
        QCOMPARE(Cell(dialog, 1, 4), german);
        QCOMPARE(dialog.LastMessage(), "Quelle „Alpha“: unverändert, 3 Sender\n" + german);
        QCOMPARE(dialog.findChild<QLabel*>("SourcesStatus")->text(), dialog.LastMessage());

        // Five channels where three were kept is growth, not shrinkage, so the edition is applied
        // at once: 2 new, 0 changed, 0 removed.
        server.Set("/a.m3u", Edition(Playlist(5), "\"2\""));
        dialog.SelectSource("Alpha");
        QVERIFY(dialog.RefreshSelected());
        QVERIFY(finished.wait(10000));
        // The outcome of a job run after the change is worded in German from the start.
        QCOMPARE(dialog.LastMessage(),
                 QString("Quelle „Alpha“: 5 Sender (2 neu, 0 geändert, 0 entfernt)"));
        QCOMPARE(Cell(dialog, 0, 2), QString("5"));
        QCOMPARE(Cell(dialog, 0, 4), QString("OK"));

        // Renaming Alpha to an existing name is refused, and the refusal is worded in German.
        dialog.RenameSelected("Beta");
        QCOMPARE(dialog.LastMessage(), QString("Es gibt bereits eine Quelle namens „Beta“"));
    }

    // Each kind of failure in German; the user's names and the system's unknown messages
    // stay as they are.
    void failuresInGerman_data() {
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("german");
        // The source name holds "%2" and inner quotes and the link holds parentheses; all three
        // must come through untouched in both languages.
        const QString at = "source \"%2 \"x\"\" (http://h/p (1).m3u): ";
        const QString de = "Quelle „%2 \"x\"“ (http://h/p (1).m3u): ";
        QTest::newRow("web page") << at + "it is a web page (HTML), not a playlist"
                                  << de + "Sie ist eine Webseite (HTML), keine Wiedergabeliste";
        QTest::newRow("refused") << at + "cannot reach the server: Connection refused"
                                 << de + "Der Server ist nicht erreichbar: Verbindung abgelehnt";
        // A system message the translations do not know stays in English after its translated
        // lead-in.
        QTest::newRow("unknown system message")
            << at + "the transfer failed: SSL peer certificate was not OK"
            << de + "Die Übertragung schlug fehl: SSL peer certificate was not OK";
        QTest::newRow("timeout")
            << at + "the playlist did not arrive within 60 s, or nothing arrived for 15 s"
            << de + "Die Wiedergabeliste kam nicht innerhalb von 60 s an, oder 15 s lang kam "
                    "nichts an";
        QTest::newRow("too large") << at + "the playlist is larger than 64 MB"
                                   << de + "Die Wiedergabeliste ist größer als 64 MB";
        QTest::newRow("status") << at + "the server answered HTTP 503"
                                << de + "Der Server antwortete mit HTTP 503";
        // A user's name that reads like a failure reason is still treated as a name, not
        // translated.
        QTest::newRow("name looking like a reason") << "there is no source named \"not a file\""
                                                    << "Es gibt keine Quelle namens „not a file“";
        QTest::newRow("already listed") << "\"http://h/a.m3u\" is already the source \"A\""
                                        << "„http://h/a.m3u“ ist bereits die Quelle „A“";
        // A sentence with no known form passes through unchanged.
        QTest::newRow("unknown sentence") << "cannot write sources.xml: disk full"
                                          << "cannot write sources.xml: disk full";
    }
    void failuresInGerman() {
        QFETCH(QString, english);
        QFETCH(QString, german);
        // German is the text function, so any key it lacks falls back to the given English words.
        QCOMPARE(FailureText(english.toStdString(), German), german);
    }

    // A refresh's outcome in German, with the entries left out and a held edition.
    void outcomesInGerman() {
        // An update with channel counts and four skipped entries.
        SourceOutcome o;
        o.name = "News";
        o.result = SourceOutcome::Result::Updated;
        o.changes.channels = 120;
        o.changes.added = 3;
        o.changes.changed = 2;
        o.changes.removed = 1;
        o.skipped = 4;
        QCOMPARE(OutcomeText(o, German),
                 QString("Quelle „News“: 120 Sender (3 neu, 2 geändert, 1 entfernt), 4 Einträge "
                         "ausgelassen (siehe Log.xml)"));
        // With a text function that always returns the English fallback, OutcomeText must equal
        // the core's DescribeOutcome word for word.
        QCOMPARE(OutcomeText(o, [](const char*,
                                   const char* english) { return QString::fromUtf8(english); }),
                 QString::fromStdString(DescribeOutcome(o)));
        // A held edition also reports how many channels were kept before, 300 here against the new
        // 120.
        o.result = SourceOutcome::Result::Held;
        o.channelsBefore = 300;
        QCOMPARE(OutcomeText(o, German),
                 QString("Quelle „News“: Die neue Ausgabe hat 120 statt 300 Sender; die "
                         "gespeicherten Sender bleiben bis zur Bestätigung"));
    }

    // A count of one (in French of none too) takes the singular, in every language; the
    // English words are the core's.
    void countsInEveryLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("unchanged");
        QTest::addColumn<QString>("removed");
        // For a count of 0 the expected tail is empty, which every text ends with, so those rows
        // check nothing about skipped entries.
        QTest::addColumn<QString>("skipped");  // an update's tail with count entries left out
        QTest::newRow("English 0") << "English" << 0 << "Source \"News\": unchanged, 0 channels"
                                   << "Source \"News\" removed with its 0 channels"
                                   << "";
        QTest::newRow("English 1") << "English" << 1 << "Source \"News\": unchanged, 1 channel"
                                   << "Source \"News\" removed with its 1 channel"
                                   << ", 1 entry left out (see Log.xml)";
        QTest::newRow("English 2") << "English" << 2 << "Source \"News\": unchanged, 2 channels"
                                   << "Source \"News\" removed with its 2 channels"
                                   << ", 2 entries left out (see Log.xml)";
        QTest::newRow("French 0") << "French" << 0 << "Source « News » : inchangée, 0 chaîne"
                                  << "Source « News » supprimée avec 0 chaîne"
                                  << "";
        QTest::newRow("French 1") << "French" << 1 << "Source « News » : inchangée, 1 chaîne"
                                  << "Source « News » supprimée avec 1 chaîne"
                                  << ", 1 entrée ignorée (voir Log.xml)";
        QTest::newRow("French 2") << "French" << 2 << "Source « News » : inchangée, 2 chaînes"
                                  << "Source « News » supprimée avec ses 2 chaînes"
                                  << ", 2 entrées ignorées (voir Log.xml)";
        QTest::newRow("German 1") << "German" << 1 << "Quelle „News“: unverändert, 1 Sender"
                                  << "Quelle „News“ mit ihrem 1 Sender entfernt"
                                  << ", 1 Eintrag ausgelassen (siehe Log.xml)";
        QTest::newRow("German 2") << "German" << 2 << "Quelle „News“: unverändert, 2 Sender"
                                  << "Quelle „News“ mit ihren 2 Sendern entfernt"
                                  << ", 2 Einträge ausgelassen (siehe Log.xml)";
    }
    void countsInEveryLanguage() {
        QFETCH(QString, language);
        QFETCH(int, count);
        QFETCH(QString, unchanged);
        QFETCH(QString, removed);
        QFETCH(QString, skipped);
        const SourcesDialog::TextLookup lookup = Language(language.toUtf8().constData());
        // The English fallback is ignored and a missing key shows as "(no key)", so a language
        // lacking a form fails the comparison visibly.
        const SourceTextFn text = [&lookup](const char* key, const char*) {
            const std::string t = lookup(key);  // every language has every form
            return t.empty() ? QString("(no %1)").arg(key) : QString::fromStdString(t);
        };
        // The same count serves as the number of channels before, the number of channels after and
        // the number of skipped entries.
        const auto n = static_cast<std::size_t>(count);
        SourceOutcome o;
        o.name = "News";
        o.result = SourceOutcome::Result::Unchanged;
        o.channelsBefore = n;
        QCOMPARE(OutcomeText(o, text), unchanged);
        QCOMPARE(RemovedText(o.name, n, text), removed);
        // The held text is only checked to contain the number.
        QVERIFY(HeldText(n, text).contains(QString::number(n)));
        if (language == "English") {
            // In English, the dialog's text must match the core's text exactly.
            QCOMPARE(OutcomeText(o, text), QString::fromStdString(DescribeOutcome(o)));
        }
        // The same outcome is turned into an update, so the skipped-entries tail is appended.
        o.result = SourceOutcome::Result::Updated;
        o.changes.channels = n;
        o.skipped = n;
        const QString updated = OutcomeText(o, text);
        QVERIFY2(updated.endsWith(skipped), qPrintable(updated));
        if (language == "English") {
            QCOMPARE(updated, QString::fromStdString(DescribeOutcome(o)));
        }
    }

    void textsInEveryLanguage() {
        // Loaded here without the static copy; each language's node is found from it directly.
        const XmlDocument localizer =
            XmlDocument::LoadFile(SourceDir() / "resources" / "localizer" / "Localizer.xml");
        TempDir dir;
        SourcesDialog dialog(dir.path());
        for (const char* language : {"French", "German"}) {
            XmlNode texts = localizer.DocumentElement().FindChild(language);
            // Every listed button must show some text in each language.
            dialog.SetTexts([texts](std::string_view key) { return texts.FindChild(key).Text(); });
            for (const char* button : {"AddLinkButton", "AddFileButton", "RenameButton",
                                       "RemoveButton", "RefreshButton", "AcceptButton"}) {
                const QString shown = dialog.findChild<QPushButton*>(button)->text();
                QVERIFY2(!shown.isEmpty(), button);
            }
        }
        // The loop ends on German, so the title and the Refresh button show the German texts.
        QCOMPARE(dialog.windowTitle(), QString("Senderquellen"));
        QCOMPARE(dialog.findChild<QPushButton*>("RefreshButton")->text(),
                 QString("Jetzt aktualisieren"));
    }
};

// QTEST_MAIN provides main() with a QApplication; the .moc include is needed because a Q_OBJECT
// class is declared in this .cpp file.
QTEST_MAIN(SourcesDialogTest)
#include "sources_dialog_guitest.moc"
