// The "Channel sources" dialog against a local HTTP server: a source added and refreshed on
// the worker while the event loop keeps running, each source's last result shown, a shrunken
// edition held and accepted, a removal, and the texts in French and German.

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
#include "core/sources/SourceList.h"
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

PlaylistAnswer Edition(std::string body, std::string etag, int delayMs = 0) {
    PlaylistAnswer a;
    a.body = std::move(body);
    a.etag = std::move(etag);
    a.delayMs = delayMs;
    return a;
}

QString Cell(const SourcesDialog& dialog, int row, int column) {
    const auto* table = dialog.findChild<QTableWidget*>("SourcesTable");
    return table->item(row, column) ? table->item(row, column)->text() : QString();
}

}  // namespace

class SourcesDialogTest : public QObject {
    Q_OBJECT

private slots:
    // A playlist's url-tvg feeds the guide, beside a link the user sets in the dialog; the
    // line under the table shows a source's guide links and the problems naming them.
    void aPlaylistsGuideLinksFeedTheGuide() {
        PlaylistServer server;
        const std::string own = server.Url("/own.xml");
        server.Set("/tv.m3u", Edition("#EXTM3U url-tvg=\"" + own + "\"\n" +
                                          Playlist(3).substr(std::string("#EXTM3U\n").size()),
                                      "\"1\""));
        server.Set("/own.xml", Edition("<tv><channel id=\"k0\"><display-name>Kanal 0</display-name>"
                                       "</channel><programme channel=\"k0\" start=\"20300101000000 "
                                       "+0000\"><title>Later</title></programme></tv>",
                                       "\"g\""));
        TempDir dir;
        SourcesDialog dialog(dir.path());
        QSignalSpy finished(&dialog, &SourcesDialog::JobFinished);
        QVERIFY(dialog.AddLocation(QString::fromStdString(server.Url("/tv.m3u")), "TV"));
        QVERIFY(finished.wait(20000));
        const SourceList kept(dir.path());
        const PlaylistSource* source = kept.Find("TV");
        QVERIFY(source != nullptr);
        QCOMPARE(source->playlistGuides, std::vector<std::string>{own});

        // Playlists alone: no catalogue service is asked for a guide, the playlist's is.
        std::vector<GuideSource> sources = ProgramGuideSources(dir.path());
        QCOMPARE(sources.size(), std::size_t{1});
        QCOMPARE(sources[0].link, own);
        CXMLLog log(dir.path());
        QCOMPARE(UpdateKeptGuides(sources, log), std::string());
        GuideRead read = ReadKeptGuides(sources, 0, nullptr);
        QCOMPARE(read.guide.FindChannel("", "Kanal 0"), std::optional<std::size_t>(0));

        // The user's own link: anything but http or https is refused, and says so.
        dialog.SelectSource("TV");
        QSignalSpy guideChanged(&dialog, &SourcesDialog::GuideLinksChanged);
        QVERIFY(!dialog.SetGuideLink("file:///etc/passwd"));
        QVERIFY(dialog.findChild<QLabel*>("SourcesStatus")->text().contains("http or https"));
        QCOMPARE(guideChanged.count(), 0);
        const std::string mine = server.Url("/mine.xml.gz");
        QVERIFY(dialog.SetGuideLink(QString::fromStdString(mine)));
        QCOMPARE(guideChanged.count(), 1);
        QCOMPARE(SourceList(dir.path()).Sources().at(0).guideLink, mine);
        sources = ProgramGuideSources(dir.path());
        QCOMPARE(sources.size(), std::size_t{2});
        QCOMPARE(sources[0].link, mine);

        // The guide's problems: those naming this source's links show under the table.
        dialog.SetGuideProblems([&mine] {
            return QString::fromStdString(
                mine +
                ": the guide is past 1024 MB uncompressed and is refused\n"
                "http://elsewhere.example/g.xml: cannot fetch it");
        });
        dialog.SelectSource("TV");
        const QString line = dialog.findChild<QLabel*>("SourcesGuideLine")->text();
        QVERIFY2(line.contains(QString::fromStdString(own)) && line.contains("is refused") &&
                     !line.contains("elsewhere"),
                 qPrintable(line));
        // Cleared again: the playlist's own link stays.
        QVERIFY(dialog.SetGuideLink(""));
        QCOMPARE(ProgramGuideSources(dir.path()).size(), std::size_t{1});
    }

    void addsRefreshesAndRemovesWithoutBlocking() {
        PlaylistServer server;
        server.Set("/de.m3u", Edition(Playlist(6), "\"1\"", 600));
        TempDir dir;
        SourcesDialog dialog(dir.path());
        QSignalSpy finished(&dialog, &SourcesDialog::JobFinished);
        QSignalSpy changed(&dialog, &SourcesDialog::CatalogueChanged);

        // The event loop keeps running while the slow source is fetched.
        int ticks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
        timer.start(20);
        QVERIFY(dialog.AddLocation(QString::fromStdString(server.Url("/de.m3u")), "Deutsch"));
        QVERIFY(dialog.Busy());
        QVERIFY(!dialog.findChild<QProgressBar*>("SourcesProgress")->isHidden());
        QVERIFY(!dialog.findChild<QPushButton*>("RefreshButton")->isEnabled());
        QVERIFY(!dialog.RefreshAll());  // one job at a time
        QVERIFY(finished.wait(10000));
        QVERIFY2(ticks >= 10, QByteArray::number(ticks));
        QCOMPARE(changed.count(), 1);
        QVERIFY(dialog.findChild<QProgressBar*>("SourcesProgress")->isHidden());
        QCOMPARE(Cell(dialog, 0, 0), QString("Deutsch"));
        QCOMPARE(Cell(dialog, 0, 2), QString("6"));
        QCOMPARE(Cell(dialog, 0, 4), QString("OK"));
        QVERIFY(dialog.LastMessage().contains("6 channels"));

        // A shrunken edition is held and shown so; accepting it takes it.
        server.Set("/de.m3u", Edition(Playlist(2), "\"2\""));
        dialog.SelectSource("Deutsch");
        QVERIFY(dialog.RefreshSelected());
        QVERIFY(finished.wait(10000));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(Cell(dialog, 0, 4), QString("New edition has 2 channels: accept it?"));
        QCOMPARE(Cell(dialog, 0, 2), QString("6"));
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

        dialog.RenameSelected("Kanäle");
        QCOMPARE(Cell(dialog, 0, 0), QString("Kanäle"));
        QVERIFY(dialog.RemoveSelected());
        QVERIFY(finished.wait(10000));
        QCOMPARE(changed.count(), 3);
        QCOMPARE(dialog.findChild<QTableWidget*>("SourcesTable")->rowCount(), 0);
    }

    void whatADragCarries() {
        struct Case {
            QList<QUrl> urls;
            QStringList expected;
        };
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
        QMimeData text;
        text.setText("http://h/a.m3u");
        QVERIFY(PlaylistLocationsOf(&text).isEmpty());
    }

    void aPlaylistDroppedOnTheWindowBecomesASource() {
        TempDir dir;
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
        QVERIFY(window.acceptDrops());

        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(file.string()))});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &drop);
        QVERIFY(drop.isAccepted());
        QVERIFY(item->Dialog() != nullptr);
        QSignalSpy finished(item->Dialog(), &SourcesDialog::JobFinished);
        QVERIFY(finished.wait(10000));
        QCOMPARE(reloads, 1);
        // Read on the worker, as the file now holds it.
        QCOMPARE(reloaded, LoadTextFile(dir / "DataTV.xml"));
        QCOMPARE(Cell(*item->Dialog(), 0, 0), QString("dropped"));
        QCOMPARE(Cell(*item->Dialog(), 0, 2), QString("3"));
    }

    // The settings menu's item on the real window: after a job the window lists the new
    // channels and its favourites follow their channel's new link.
    void theWindowListsWhatAJobBrings() {
        auto folder = SampleCatalogueFolder();
        PlaylistServer server;
        server.Set("/w.m3u", Edition("#EXTM3U\n#EXTINF:-1,Zulu Window\nhttp://h/z1\n", "\"1\""));
        auto form = StartedMainForm(folder->path());
        SourcesMenuItem* item = &form->Sources();
        QVERIFY(MainFormParts(*form).SettingsPopupMenu->actions().contains(item->Action()));
        item->AddLocation(QString::fromStdString(server.Url("/w.m3u")));
        QSignalSpy finished(item->Dialog(), &SourcesDialog::JobFinished);
        QVERIFY(finished.wait(10000));
        const std::vector<std::string> names = form->Browser().Model().Names();
        QVERIFY(std::find(names.begin(), names.end(), "Zulu Window") != names.end());

        // A favourite of it, then an edition that moves its link.
        std::string listed = LoadTextFile(folder->path() / "DataTV.xml");
        const std::size_t at = listed.find("<name>Zulu Window</name>");
        const std::size_t start = listed.rfind("<Record>", at);
        const std::string record = listed.substr(start, listed.find("</Record>", at) + 9 - start);
        WriteFile(folder->path() / "favourites.xml", record + "\r\n");
        form->Browser().ReadFavourites();
        server.Set("/w.m3u", Edition("#EXTM3U\n#EXTINF:-1,Zulu Window\nhttp://h/z2\n", "\"2\""));
        QVERIFY(item->Dialog()->RefreshAll());
        QVERIFY(finished.wait(10000));
        QVERIFY(form->Browser().Favourites().Text().find("<link>http://h/z2</link>") !=
                std::string::npos);
    }

    void textsInEveryLanguage() {
        const XmlDocument localizer =
            XmlDocument::LoadFile(SourceDir() / "resources" / "localizer" / "Localizer.xml");
        TempDir dir;
        SourcesDialog dialog(dir.path());
        for (const char* language : {"French", "German"}) {
            XmlNode texts = localizer.DocumentElement().FindChild(language);
            dialog.SetTexts([texts](std::string_view key) { return texts.FindChild(key).Text(); });
            for (const char* button : {"AddLinkButton", "AddFileButton", "RenameButton",
                                       "RemoveButton", "RefreshButton", "AcceptButton"}) {
                const QString shown = dialog.findChild<QPushButton*>(button)->text();
                QVERIFY2(!shown.isEmpty(), button);
            }
        }
        QCOMPARE(dialog.windowTitle(), QString("Senderquellen"));
        QCOMPARE(dialog.findChild<QPushButton*>("RefreshButton")->text(),
                 QString("Jetzt aktualisieren"));
    }
};

QTEST_MAIN(SourcesDialogTest)
#include "sources_dialog_guitest.moc"
