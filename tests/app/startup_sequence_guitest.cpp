// The start-up sequence against the real catalogue service on 127.0.0.1: first and later
// starts, a service that cannot be reached, a damaged stored catalogue and the offer of a
// newer version, each checked by the files it leaves and what the window lists.

#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QtTest>
#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/StartupSequence.h"
#include "core/catalogue/CatalogueText.h"
#include "core/catalogue/OutlineCache.h"
#include "core/catalogue/TextFile.h"
#include "core/catalogue/Xmllogging.h"
#include "core/channels/ChannelListBuilder.h"
#include "core/channels/Collation.h"
#include "core/channels/StartListsCache.h"
#include "core/settings/Settings.h"
#include "core/settings/UserFolders.h"
#include "core/sources/SourcesUpdate.h"
#include "gui/dialogs/Aboutbox.h"
#include "gui/window/ChannelListModel.h"
#include "gui/window/ChannelListView.h"
#include "gui/window/Unit1.h"
#include "gui/window/WindowNotice.h"
#include "support/LoopbackServer.h"
#include "support/MainFormParts.h"
#include "support/PlaylistServer.h"
#include "support/ServiceProcess.h"
#include "support/TestSupport.h"

using namespace pelnatro;
namespace fs = std::filesystem;

namespace {

// A copy of the demo store, served on a port of the system's choice.
struct DemoService {
    test::TempDir dir;
    fs::path store = dir / "store";
    std::unique_ptr<test::ServiceProcess> service;

    DemoService() {
        fs::copy(test::SourceDir() / "demo" / "store", store, fs::copy_options::recursive);
    }
    void Start() { service = std::make_unique<test::ServiceProcess>(store); }
    std::string Url() const { return service->Url(); }
    std::string Version(int number) const {
        return test::ReadFile(store / "versions" / (std::to_string(number) + ".xml"));
    }
    int Current() const { return std::stoi(test::ReadFile(store / "current")); }
};

// One start in folder; what it showed and what the window listed.
struct StartResult {
    int status = -1;
    std::vector<std::string> steps;
    QStringList messages;
    std::vector<std::string> listed;
    bool windowShown = false;
    QStringList linksOpened;
    QStringList notices;  // the window's own notices, as shown (no tray here)
    // The window's own tool tip, which every control without one of its own shows.
    QString windowToolTip;
    // What a click on the banner opened, and the about box's help link (name and address).
    QStringList bannerOpened;
    QString helpName;
    QString helpLink;
};

int instanceCount = 0;

// cacheFolder: where start-up work is kept (none when empty); stay: how long the window
// runs once shown.
StartResult StartIn(const fs::path& folder, bool acceptUpdate = false,
                    const QString& addSource = QString(), const fs::path& cacheFolder = {},
                    std::chrono::milliseconds stay = {}) {
    StartResult result;
    StartupOptions options;
    options.addSource = addSource;
    options.folder = folder;
    options.cacheFolder = cacheFolder;
    options.instanceName =
        QStringLiteral("pelnatro-startup-test-%1-%2").arg(getpid()).arg(++instanceCount);
    options.loadPlayer = false;
    options.startGuide = false;
    options.askToDownload = [acceptUpdate] { return acceptUpdate; };
    options.showMessage = [&result](QMessageBox::Icon, const QString&, const QString& text) {
        result.messages << text;
    };
    options.openLink = [&result](const QUrl& url) { result.linksOpened << url.toString(); };
    options.windowShown = [&result, stay](TPelnatroMainForm& window) {
        if (stay.count() > 0) {
            QTest::qWait(static_cast<int>(stay.count()));
        }
        result.windowShown = true;
        result.listed = window.Browser().Model().Names();
        result.windowToolTip = window.toolTip();
        const test::MainFormParts parts(window);
        for (const WindowNotice* notice : window.findChildren<WindowNotice*>()) {
            // Shown over the list, inside the side panel, and every line of it.
            if (notice->isVisible() &&
                notice->geometry().intersects(parts.ChannelList->geometry()) &&
                notice->parentWidget()->rect().contains(notice->geometry()) &&
                notice->height() >= notice->heightForWidth(notice->width())) {
                result.notices << notice->Text->text() + "\n" + notice->toolTip();
            }
        }
        window.SetLinkOpener([&result](const QUrl& url) { result.bannerOpened << url.toString(); });
        QTest::mouseClick(parts.imgBanner, Qt::LeftButton, {}, QPoint(5, 5));
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* about = qobject_cast<TPelnatroAbout*>(top)) {
                result.helpName = about->findChild<QLabel*>("HelpLink")->text();
                result.helpLink = about->helpLink();
            }
        }
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    };
    StartupSequence sequence(std::move(options));
    result.status = sequence.Run();
    result.steps = sequence.Steps();
    return result;
}

// The TV names the window must list for the catalogue file as it is now.
std::vector<std::string> ExpectedTvNames(const fs::path& folder) {
    LocaleCollator collator("");
    return BuildChannelList(LoadTextFile(folder / "DataTV.xml"), ChannelKind::Tv, ChannelFilters{},
                            collator)
        .names;
}

std::string StoredVersion(const fs::path& folder) {
    const std::string text = test::ReadFile(folder / "DataTV.xml");
    return std::string(FieldValue(SectionText(text, "Versions").text, "ID"));
}

// Starts with a cache folder on a catalogue written here. The service is not reached, so the
// update leaves the file as written.
struct CachedStarts {
    test::TempDir folder;
    test::TempDir cache;
    DemoService demo;
    const fs::path catalogue = folder / "DataTV.xml";
    const fs::path keptLists = cache / "start-lists";

    CachedStarts() { test::WriteFile(folder / "mod64.dll", "http://127.0.0.1:9/tv/service.asmx"); }
    // Writes the demo's version (or text) as the catalogue; settled: waits until it is no
    // longer "written a moment ago", for which nothing is kept.
    void Store(int version, bool settled) { Store(demo.Version(version), settled); }
    void Store(const std::string& text, bool settled) {
        test::WriteFile(catalogue, text);
        if (settled) {
            std::this_thread::sleep_until(IdentityOf(catalogue).SettledAt());
        }
    }
    StartResult Start(std::chrono::milliseconds stay = {}) {
        return StartIn(folder.path(), false, {}, cache.path(), stay);
    }
};

const std::vector<std::string> kNormalSteps = {
    "single instance checked",
    "update started",
    "application ready",
    "splash shown",
    "skin stage 1",
    "catalogue updated",
    "window created",
    "dialogs created",
    "catalogue read",
    "lists filled",
    "skin stage 2",
    "language applied",
    "window shown",
};

}  // namespace

class StartupSequenceTest : public QObject {
    Q_OBJECT

private slots:
    void firstStartFetchesTheWholeCatalogue() {
        DemoService demo;
        demo.Start();
        test::TempDir folder;
        test::WriteFile(folder / "mod64.dll", demo.Url());
        const StartResult result = StartIn(folder.path());
        QCOMPARE(result.status, 0);
        QVERIFY2(result.messages.isEmpty(), qPrintable(result.messages.join("\n")));
        QCOMPARE(result.steps, kNormalSteps);
        QCOMPARE(StoredVersion(folder.path()), std::to_string(demo.Current()));
        QVERIFY(!result.listed.empty());
        QCOMPARE(result.listed, ExpectedTvNames(folder.path()));
        QVERIFY(fs::exists(folder / "img.jpg"));
    }

    void laterStartListsTheUpdatedCatalogue() {
        DemoService demo;
        demo.Start();
        test::TempDir folder;
        test::WriteFile(folder / "mod64.dll", demo.Url());
        test::WriteFile(folder / "DataTV.xml", demo.Version(1));
        const std::vector<std::string> before = ExpectedTvNames(folder.path());
        const StartResult result = StartIn(folder.path());
        QCOMPARE(result.status, 0);
        QCOMPARE(StoredVersion(folder.path()), std::to_string(demo.Current()));
        // The window shows the catalogue as the update left it, not as it was before.
        QCOMPARE(result.listed, ExpectedTvNames(folder.path()));
        QVERIFY(result.listed != before);
    }

    // A start whose catalogue is up to date: the stored file is left as it is (not written
    // again), and the window lists it.
    void upToDateStartLeavesTheFileAndListsIt() {
        DemoService demo;
        demo.Start();
        test::TempDir folder;
        test::WriteFile(folder / "mod64.dll", demo.Url());
        // The first start stores the reply as it came; the next one's merge moves Versions
        // and HelpLink to the end, as every merge does. From then on the file stays.
        QCOMPARE(StartIn(folder.path()).status, 0);
        QCOMPARE(StartIn(folder.path()).status, 0);
        struct stat before {};
        QCOMPARE(::stat((folder / "DataTV.xml").c_str(), &before), 0);
        const std::string stored = test::ReadFile(folder / "DataTV.xml");
        const StartResult result = StartIn(folder.path());
        QCOMPARE(result.status, 0);
        QVERIFY2(result.messages.isEmpty(), qPrintable(result.messages.join("\n")));
        struct stat after {};
        QCOMPARE(::stat((folder / "DataTV.xml").c_str(), &after), 0);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(test::ReadFile(folder / "DataTV.xml"), stored);
        QCOMPARE(result.listed, ExpectedTvNames(folder.path()));
        QCOMPARE(result.steps, kNormalSteps);
    }

    // A start on the very catalogue file an earlier start listed shows the lists that start
    // kept; a start on a file written since lists it anew.
    void keptListsServeOnlyTheFileTheyWereMadeFrom() {
        CachedStarts starts;
        starts.Store(1, true);
        const StartResult first = starts.Start();
        QVERIFY(first.windowShown);
        QCOMPARE(first.listed, ExpectedTvNames(starts.folder.path()));
        QVERIFY(fs::exists(starts.keptLists));
        QVERIFY(fs::exists(starts.cache / "catalogue-outline"));

        // What is kept for this file is what the next start shows.
        const LocaleCollator collator(UserCollationLocale());
        const std::string text = LoadTextFile(starts.catalogue);
        StartLists forged = PrepareStartLists(text, collator);
        forged.names = std::make_shared<const std::vector<std::string>>(
            std::vector<std::string>{"Kept 1", "Kept 2"});
        StartListsRecord(StartListsKey(IdentityOf(starts.catalogue), collator), text, forged)
            .Save(starts.keptLists);
        const StartResult second = starts.Start();
        QCOMPARE(second.listed, (std::vector<std::string>{"Kept 1", "Kept 2"}));
        QCOMPARE(second.helpName, first.helpName);
        QCOMPARE(second.helpLink, first.helpLink);

        starts.Store(2, true);
        const StartResult third = starts.Start();
        QCOMPARE(third.listed, ExpectedTvNames(starts.folder.path()));
        QVERIFY(third.listed != first.listed);
        QCOMPARE(third.steps, kNormalSteps);
    }

    // A catalogue whose line breaks are not CR LF is read into memory rather than mapped;
    // its lists are kept and read back all the same.
    void aCatalogueWithOtherLineBreaksIsListedAndKept() {
        CachedStarts starts;
        std::string text = starts.demo.Version(1);
        for (std::size_t at = 0; (at = text.find("</Record>", at)) != std::string::npos; at += 9) {
            text.insert(at + 9, "\n");
        }
        starts.Store(text, true);
        const StartResult first = starts.Start();
        QCOMPARE(first.listed, ExpectedTvNames(starts.folder.path()));
        const LocaleCollator collator(UserCollationLocale());
        const std::optional<StartLists> kept =
            LoadStartLists(starts.keptLists, StartListsKey(IdentityOf(starts.catalogue), collator),
                           LoadTextFile(starts.catalogue));
        QVERIFY(kept.has_value());
        QCOMPARE(*kept->names, first.listed);
        QCOMPARE(starts.Start().listed, first.listed);
    }

    // A file written a moment before the start could be written again without its times
    // changing: its lists are kept only once it has settled, while the window runs.
    void listsOfAFreshCatalogueAreKeptOnceItSettles() {
        CachedStarts starts;
        // A start that ends before the file settles keeps nothing (the file's time, set
        // ahead, makes sure it does not settle while this start runs).
        starts.Store(1, false);
        fs::last_write_time(starts.catalogue,
                            fs::file_time_type::clock::now() + std::chrono::hours(1));
        QVERIFY(starts.Start().windowShown);
        QVERIFY(!fs::exists(starts.keptLists));

        starts.Store(2, false);
        const StartResult result = starts.Start(std::chrono::milliseconds(2500));
        QCOMPARE(result.listed, ExpectedTvNames(starts.folder.path()));
        const LocaleCollator collator(UserCollationLocale());
        const std::string text = LoadTextFile(starts.catalogue);
        const std::optional<StartLists> lists = LoadStartLists(
            starts.keptLists, StartListsKey(IdentityOf(starts.catalogue), collator), text);
        QVERIFY(lists.has_value());
        QCOMPARE(*lists->names, *PrepareStartLists(text, collator).names);
        // So is the file's outline, for the next start's update.
        const std::string bytes = test::ReadFile(starts.catalogue);
        QVERIFY(LoadOutline(starts.cache / "catalogue-outline", IdentityOf(starts.catalogue), bytes)
                    .has_value());
    }

    void unreachableServiceKeepsTheStoredCatalogueWithoutABlockingMessage() {
        DemoService demo;
        test::TempDir folder;
        test::WriteFile(folder / "mod64.dll", "http://127.0.0.1:9/tv/service.asmx");
        test::WriteFile(folder / "DataTV.xml", demo.Version(1));
        const std::string stored = test::ReadFile(folder / "DataTV.xml");
        const StartResult result = StartIn(folder.path());
        QCOMPARE(result.status, 0);
        QVERIFY(result.windowShown);
        QVERIFY2(result.messages.isEmpty(), qPrintable(result.messages.join("\n")));
        QCOMPARE(test::ReadFile(folder / "DataTV.xml"), stored);
        QCOMPARE(result.listed, ExpectedTvNames(folder.path()));
        // Without a tray the window itself says so, out of the way, in the user's language.
        QCOMPARE(result.notices.size(), 1);
        QVERIFY2(result.notices[0].startsWith("The channel catalogue could not be updated; the "
                                              "stored one is shown.\n") &&
                     result.notices[0].contains("127.0.0.1:9"),
                 qPrintable(result.notices[0]));
        // The notice says it; the window's controls do not all say it as their hint.
        QVERIFY2(result.windowToolTip.isEmpty(), qPrintable(result.windowToolTip));

        test::WriteFile(folder / "Localizer_eng.xml",
                        test::ReadFile(test::ProgramDir() / "Localizer_eng.xml"));
        test::WriteFile(folder / "Localizer_rus.xml",
                        test::ReadFile(test::ProgramDir() / "Localizer_eng.xml"));
        {
            CSettings settings(folder.path());
            settings.WriteValue("Language", "German");
        }
        const StartResult german = StartIn(folder.path());
        QCOMPARE(german.notices.size(), 1);
        QVERIFY2(german.notices[0].startsWith("Der Senderkatalog konnte nicht aktualisiert werden"),
                 qPrintable(german.notices[0]));
    }

    // The banner's link follows the service: a later start takes it from the reply, whose
    // changes-only catalogue leaves the stored Banner group as it was. Links and names come
    // decoded once: "&amp;amp;" in the document is "&amp;" on screen and in the address.
    void bannerAndHelpLinksComeFromTheServiceDecodedOnce() {
        DemoService demo;
        std::string newer = demo.Version(demo.Current());
        const auto replace = [&newer](const std::string& from, const std::string& to) {
            const std::size_t at = newer.find(from);
            QVERIFY2(at != std::string::npos, from.c_str());
            newer.replace(at, from.size(), to);
        };
        replace("<link>http://127.0.0.1:8080/media/guide.html</link></Record></Banner>",
                "<link>http://127.0.0.1:8080/media/offer.html?a=1&amp;amp;b=2</link>"
                "</Record></Banner>");
        replace("<name>Pelnatro help</name><link>http://127.0.0.1:8080/media/help.html</link>",
                "<name>Help &amp;amp; more</name>"
                "<link>http://127.0.0.1:8080/media/help.html?x=1&amp;amp;y=2</link>");
        const fs::path file = demo.dir / "newer.xml";
        test::WriteFile(file, newer);
        const test::ProgramResult published = test::Publish(demo.store, file, {});
        QVERIFY2(published.exitCode == 0, published.err.c_str());
        demo.Start();

        test::TempDir folder;
        test::WriteFile(folder / "mod64.dll", demo.Url());
        test::WriteFile(folder / "DataTV.xml", demo.Version(demo.Current() - 1));
        const StartResult result = StartIn(folder.path());
        QCOMPARE(result.status, 0);
        QVERIFY2(result.messages.isEmpty(), qPrintable(result.messages.join("\n")));
        // The stored Banner group keeps the old link; the click opens the new one.
        QVERIFY(test::ReadFile(folder / "DataTV.xml").find("offer.html") == std::string::npos);
        QCOMPARE(result.bannerOpened,
                 QStringList({"http://127.0.0.1:8080/media/offer.html?a=1&amp;b=2"}));
        QCOMPARE(result.helpName, QString("Help &amp; more"));
        QCOMPARE(result.helpLink, QString("http://127.0.0.1:8080/media/help.html?x=1&amp;y=2"));
    }

    // Playlist sources are refreshed after the service's update; a source that does not
    // answer keeps its stored channels and does not hold the start.
    void playlistSourcesJoinTheServiceAndASilentOneDoesNotHoldTheStart() {
        DemoService demo;
        demo.Start();
        test::TempDir folder;
        test::WriteFile(folder / "mod64.dll", demo.Url());
        QCOMPARE(StartIn(folder.path()).status, 0);  // the whole catalogue first

        test::PlaylistServer server;
        const auto edition = [](const std::string& names) {
            test::PlaylistAnswer answer;
            answer.etag = "\"" + names + "\"";
            answer.body = "#EXTM3U\n";
            std::size_t at = 0;
            while (at < names.size()) {
                const std::size_t comma = names.find(',', at);
                const std::string name = names.substr(at, comma - at);
                answer.body += "#EXTINF:-1," + name + "\nhttp://127.0.0.1:9/" + name + "\n";
                at = comma == std::string::npos ? names.size() : comma + 1;
            }
            return answer;
        };
        server.Set("/mine.m3u", edition("Zeta Mine,Zeta Two"));
        server.Set("/silent.m3u", edition("Zeta Silent"));
        {
            CXMLLog log(folder.path());
            SourcesUpdate sources(folder.path(), log);
            sources.Add(server.Url("/mine.m3u"), "Mine");
            sources.Add(server.Url("/silent.m3u"), "Silent");
        }
        server.Set("/mine.m3u", edition("Zeta Mine,Zeta Three"));
        test::PlaylistAnswer silent = edition("Zeta Silent,Zeta Late");
        silent.delayMs = 120000;
        server.Set("/silent.m3u", silent);

        const StartResult result = StartIn(folder.path());
        QCOMPARE(result.status, 0);
        QVERIFY(result.windowShown);
        QCOMPARE(result.listed, ExpectedTvNames(folder.path()));
        for (const char* name : {"Zeta Mine", "Zeta Three", "Zeta Silent"}) {
            QVERIFY2(
                std::find(result.listed.begin(), result.listed.end(), name) != result.listed.end(),
                name);
        }
        QVERIFY(std::find(result.listed.begin(), result.listed.end(), "Zeta Two") ==
                result.listed.end());
        QVERIFY(std::find(result.listed.begin(), result.listed.end(), "Zeta Late") ==
                result.listed.end());
        const std::string log = test::ReadFile(folder / "Log.xml");
        QVERIFY2(log.find("source \"Silent\"") != std::string::npos, log.c_str());
        QVERIFY2(log.find("Source \"Mine\": 2 channels (1 added, 0 changed, 1 removed)") !=
                     std::string::npos,
                 log.c_str());
    }

    // Playlists alone, no catalogue service named: no service is asked and nothing is
    // reported as failing; the first start lists the playlist.
    void playlistsWithoutAServiceStartWithoutAskingOne() {
        test::TempDir folder;
        test::WriteFile(folder / "mine.m3u",
                        "#EXTM3U\n#EXTINF:-1,Only Mine\nhttp://127.0.0.1:9/a\n"
                        "#EXTINF:-1 radio=\"true\",Radio Mine\nhttp://127.0.0.1:9/r\n");
        {
            // Listed only: the start brings it in.
            SourceList list(folder.path());
            list.Add((folder / "mine.m3u").string(), "Mine");
            list.Save();
        }
        QVERIFY(!fs::exists(folder / "DataTV.xml"));
        const StartResult result = StartIn(folder.path());
        QCOMPARE(result.status, 0);
        QVERIFY(result.windowShown);
        QVERIFY2(result.messages.isEmpty(), qPrintable(result.messages.join("\n")));
        QCOMPARE(result.listed, std::vector<std::string>{"Only Mine"});
        const std::string log = test::ReadFile(folder / "Log.xml");
        QVERIFY2(log.find("Update failed") == std::string::npos, log.c_str());
        QVERIFY2(log.find("Source \"Mine\": 2 channels") != std::string::npos, log.c_str());
    }

    // A playlist given to a first start that cannot reach a service makes the catalogue.
    void aPlaylistGivenToAFirstStartWithoutServiceMakesTheCatalogue() {
        test::TempDir folder;
        test::WriteFile(folder / "mod64.dll", "http://127.0.0.1:9/tv/service.asmx");
        test::WriteFile(folder / "given.m3u", "#EXTM3U\n#EXTINF:-1,Given\nhttp://127.0.0.1:9/g\n");
        const StartResult result =
            StartIn(folder.path(), false, QString::fromStdString((folder / "given.m3u").string()));
        QCOMPARE(result.status, 0);
        QVERIFY(result.windowShown);
        QVERIFY2(result.messages.isEmpty(), qPrintable(result.messages.join("\n")));
        QVERIFY(fs::exists(folder / "DataTV.xml"));
        // The source is added once the loop runs; this start ended at its window.
        QVERIFY(SourceList(folder.path()).Sources().empty() ||
                SourceList(folder.path()).Sources().front().name == "given");
    }

    void unreachableFirstStartEndsWithTheReason() {
        test::TempDir folder;
        test::WriteFile(folder / "mod64.dll", "http://127.0.0.1:9/tv/service.asmx");
        const StartResult result = StartIn(folder.path());
        QCOMPARE(result.status, 1);
        QVERIFY(!result.windowShown);
        QCOMPARE(result.messages.size(), 1);
        QVERIFY2(result.messages[0].contains("no channel catalogue") &&
                     result.messages[0].contains("could not be reached") &&
                     result.messages[0].contains("127.0.0.1:9"),
                 qPrintable(result.messages[0]));
        QVERIFY(!fs::exists(folder / "DataTV.xml"));
    }

    // The message that ends a start without a catalogue is in the stored language; the
    // failure's own details stay as the update wrote them.
    void theEndingMessageIsInTheStoredLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("damaged");
        QTest::addColumn<QString>("message");
        QTest::newRow("English, none yet")
            << "English" << false
            << "There is no channel catalogue (DataTV.xml) yet, and it could not be fetched: the "
               "catalogue service could not be reached.\nCheck the network connection (or the "
               "address in mod64.dll) and start the program again.\n\nDetails: ";
        QTest::newRow("English, damaged")
            << "English" << true
            << "The stored channel catalogue (DataTV.xml) is damaged, and it could not be "
               "replaced: the catalogue service could not be reached.\nStart the program again: "
               "the catalogue is replaced at the next start that fetches it.\n\nDetails: ";
        QTest::newRow("German, none yet")
            << "German" << false
            << "Es gibt noch keinen Senderkatalog (DataTV.xml), und er konnte nicht abgerufen "
               "werden: Der Katalogdienst war nicht erreichbar.\nPrüfen Sie die "
               "Netzwerkverbindung (oder die Adresse in mod64.dll) und starten Sie das Programm "
               "erneut.\n\nEinzelheiten: ";
        QTest::newRow("French, damaged")
            << "French" << true
            << "Le catalogue des chaînes enregistré (DataTV.xml) est endommagé, et il n'a pas pu "
               "être remplacé : le service du catalogue n'a pas pu être joint.\nRelancez le "
               "programme : le catalogue sera remplacé au prochain démarrage qui parviendra à le "
               "télécharger.\n\nDétails : ";
    }

    void theEndingMessageIsInTheStoredLanguage() {
        QFETCH(QString, language);
        QFETCH(bool, damaged);
        QFETCH(QString, message);
        test::TempDir folder;
        for (const char* name : {"Localizer_eng.xml", "Localizer_rus.xml"}) {
            test::WriteFile(folder / name,
                            test::ReadFile(test::ProgramDir() / "Localizer_eng.xml"));
        }
        {
            CSettings settings(folder.path());
            settings.WriteValue("Language", language.toStdString());
        }
        if (damaged) {
            test::WriteFile(folder / "DataTV.xml", DemoService().Version(1).substr(0, 700));
        }
        test::WriteFile(folder / "mod64.dll", "http://127.0.0.1:9/tv/service.asmx");
        const StartResult result = StartIn(folder.path());
        QCOMPARE(result.status, 1);
        QCOMPARE(result.messages.size(), 1);
        QVERIFY2(result.messages[0].startsWith(message), qPrintable(result.messages[0]));
        // The details name the address that failed, in the update's own words.
        QVERIFY2(result.messages[0].mid(message.size()).contains("127.0.0.1:9"),
                 qPrintable(result.messages[0]));
    }

    // A service that answered is not said to be out of reach: the user would look for a
    // network fault that is not there.
    void aFirstStartSaysWhetherTheServiceAnswered_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("cause");
        const std::string reply =
            test::HttpAnswer(200, "text/xml",
                             "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                             "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                             "<soap:Body><GetAllDataXmlResponse><GetAllDataXmlResult><Data>"
                             "<Versions><Record><ID>7</ID></Record></Versions><ADD>" +
                                 std::string(4000, ' ') + "</ADD></Data>");
        QTest::newRow("cut off") << QString::fromStdString(reply.substr(0, reply.size() - 2000))
                                 << "answered with an incomplete reply";
        QTest::newRow("not found")
            << QString::fromStdString(test::HttpAnswer(404, "text/html", "<html></html>"))
            << "answered with a reply that cannot be used";
    }

    void aFirstStartSaysWhetherTheServiceAnswered() {
        QFETCH(QString, reply);
        QFETCH(QString, cause);
        test::LoopbackServer service({reply.toStdString(), false});
        test::TempDir folder;
        test::WriteFile(folder / "mod64.dll", service.Url() + "\n");
        const StartResult result = StartIn(folder.path());
        QCOMPARE(result.status, 1);
        QCOMPARE(result.messages.size(), 1);
        QVERIFY2(result.messages[0].contains(cause), qPrintable(result.messages[0]));
        QVERIFY2(!result.messages[0].contains("could not be reached"),
                 qPrintable(result.messages[0]));
    }

    void damagedCatalogueIsReplacedOrNamedInPlainWords() {
        DemoService demo;
        test::TempDir folder;
        const std::string damaged = demo.Version(1).substr(0, 700);
        test::WriteFile(folder / "DataTV.xml", damaged);
        test::WriteFile(folder / "mod64.dll", "http://127.0.0.1:9/tv/service.asmx");
        StartResult result = StartIn(folder.path());
        QCOMPARE(result.status, 1);
        QCOMPARE(result.messages.size(), 1);
        QVERIFY2(result.messages[0].contains("is damaged"), qPrintable(result.messages[0]));
        QCOMPARE(test::ReadFile(folder / "DataTV.xml"), damaged);

        demo.Start();
        test::WriteFile(folder / "mod64.dll", demo.Url());
        result = StartIn(folder.path());
        QCOMPARE(result.status, 0);
        QVERIFY2(result.messages.isEmpty(), qPrintable(result.messages.join("\n")));
        QCOMPARE(StoredVersion(folder.path()), std::to_string(demo.Current()));
        QCOMPARE(result.listed, ExpectedTvNames(folder.path()));
    }

    void newerVersionIsOfferedAndAnAcceptedOneEndsTheProgram() {
        DemoService demo;
        // The newest version offers program version 5.0.
        std::string newer = demo.Version(demo.Current());
        const std::size_t main = newer.find("<main>4</main>");
        QVERIFY(main != std::string::npos);
        newer.replace(main, 14, "<main>5</main>");
        // Its download address holds "&amp;" in its real text: opened as it is.
        const std::string tarball = "pelnatro-4.8.tar.gz</link>";
        const std::size_t link = newer.find(tarball);
        QVERIFY(link != std::string::npos);
        newer.replace(link, tarball.size(), "pelnatro-5.0.tar.gz?a=1&amp;amp;b=2</link>");
        const fs::path file = demo.dir / "newer.xml";
        test::WriteFile(file, newer);
        const test::ProgramResult published = test::Publish(demo.store, file, {});
        QVERIFY2(published.exitCode == 0, published.err.c_str());
        demo.Start();

        test::TempDir declined;
        test::WriteFile(declined / "mod64.dll", demo.Url());
        StartResult result = StartIn(declined.path(), false);
        QCOMPARE(result.status, 0);
        QVERIFY(result.windowShown);
        QVERIFY(result.linksOpened.isEmpty());
        QVERIFY(std::find(result.steps.begin(), result.steps.end(), "new version offered") !=
                result.steps.end());

        test::TempDir accepted;
        test::WriteFile(accepted / "mod64.dll", demo.Url());
        result = StartIn(accepted.path(), true);
        QCOMPARE(result.status, 0);
        QCOMPARE(result.linksOpened,
                 QStringList({"http://127.0.0.1:8080/download/pelnatro-5.0.tar.gz?a=1&amp;b=2"}));
        // The window was made, then the program ended at once.
        QVERIFY(std::find(result.steps.begin(), result.steps.end(), "window created") !=
                result.steps.end());
        QVERIFY(fs::exists(accepted / "DataTV.xml"));
    }
};

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    StartupSequenceTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "startup_sequence_guitest.moc"
