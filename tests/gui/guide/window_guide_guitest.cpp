// The programme guide in the main window over the sample catalogue and a kept guide: now and
// next in the hint and on the line under the list, the schedule of the selected channel
// with Record, the search finding programmes, nothing of it while no guide is known, a
// scheduled recording running as the list's mark and in the tray's tip, the guide's texts
// and colours following a change of language and skin, and a schedule asked for a channel
// the guide does not know.

#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>
#include <ctime>

#include "core/channels/RowMarks.h"
#include "gui/guide/GuideController.h"
#include "gui/guide/ScheduleDialog.h"
#include "gui/guide/ScheduledRecorder.h"
#include "gui/guide/ScheduledRecordingsPanel.h"
#include "gui/guide/WindowGuide.h"
#include "gui/playback/CMediaRecord.h"
#include "gui/playback/TrayIcon.h"
#include "gui/skins/Skin.h"
#include "gui/window/ChannelFinder.h"
#include "gui/window/ChannelListModel.h"
#include "gui/window/ChannelListView.h"
#include "gui/window/ChannelSearchProxy.h"
#include "gui/window/WindowNotice.h"
#include "support/GuideFixture.h"
#include "support/MainFormParts.h"
#include "support/MainFormSetup.h"
#include "support/TestSupport.h"

using namespace pelnatro;
using namespace pelnatro::test;

// Each private slot is one Qt test. Each slot builds its own main form over a fresh folder, so no
// slot depends on another's state or order.
class WindowGuideTest : public QObject {
    Q_OBJECT

private:
    // Every call makes a new temporary folder with the sample catalogue and a kept guide. The
    // unique_ptr removes the folder when the calling test ends.
    std::unique_ptr<TempDir> Folder() { return SampleFolderWithGuide(); }

    // This is a linear scan of the browser model's names that returns the index of the first exact
    // match, or -1 when the name is absent. For example, names {"Alpen TV", "Cinéma Étoile"} give
    // 1 for "Cinéma Étoile". Matching is byte for byte, so the accented name must be spelt
    // exactly.
    static int RowOf(TPelnatroMainForm& form, const std::string& name) {
        const auto& names = form.Browser().Model().Names();
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (names[i] == name) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

private slots:
    void nowAndNextShowOnceTheGuideIsRead() {
        auto dir = Folder();
        auto form = StartedMainForm(dir->path());
        form->show();
        const int row = RowOf(*form, "Cinéma Étoile");
        QVERIFY(row >= 0);
        // Before StartGuide nothing has been read, so the hint must be empty even though the kept
        // guide is on disk.
        QVERIFY(form->Guide().HintOf(row).isEmpty());
        // The spies are attached before StartGuide, so signals emitted early in the run are not
        // lost. finished.wait then spins the event loop for up to 20 seconds.
        QSignalSpy changed(&form->Guide().Controller(), &GuideController::GuideChanged);
        QSignalSpy finished(&form->Guide().Controller(), &GuideController::RunFinished);
        form->StartGuide();
        QVERIFY(finished.wait(20000));
        QVERIFY(changed.count() >= 1);
        const QString hint = form->Guide().HintOf(row);
        QVERIFY2(hint.startsWith("Now: ") && hint.contains("Grand Film") &&
                     hint.contains("\nNext: ") && hint.contains("Late Show"),
                 qPrintable(hint));
        // The kept guide has nothing for this channel (the last test shows the same), so its hint
        // stays empty while another channel's is filled.
        QVERIFY(form->Guide().HintOf(RowOf(*form, "Alpen TV")).isEmpty());
        // The fetch failed (nothing listens there): it is told, the kept guide serves.
        QVERIFY(form->Guide().Controller().Problem().contains("cannot fetch"));

        // QTRY_VERIFY polls through the event loop, because the line under the list may be shown
        // only after the selection change has been processed.
        MainFormParts(*form).ChannelList->SelectRow(row);
        auto* line = form->findChild<QLabel*>("GuideLine");
        QVERIFY(line != nullptr);
        QTRY_VERIFY(line->isVisible());
        QVERIFY2(line->text().contains("Grand Film"), qPrintable(line->text()));
        MainFormParts(*form).ChannelList->SelectRow(RowOf(*form, "Alpen TV"));
        // Moving to a channel without guide data must empty the line, not leave the previous
        // channel's text behind.
        QCOMPARE(line->text(), QString());
    }

    void theScheduleRecordsAProgramme() {
        auto dir = Folder();
        auto form = StartedMainForm(dir->path());
        form->show();
        QSignalSpy finished(&form->Guide().Controller(), &GuideController::RunFinished);
        form->StartGuide();
        QVERIFY(finished.wait(20000));
        MainFormParts(*form).ChannelList->SelectRow(RowOf(*form, "Cinéma Étoile"));
        form->ShowSchedule();
        auto* dialog = form->findChild<ScheduleDialog*>("ScheduleDialog");
        QVERIFY(dialog != nullptr);
        QTreeWidget* list = dialog->List();
        // The programme rows, without the rows naming a day. The schedule begins at the start
        // of the local day, so the last hour's programme is there unless it ended by then.
        QList<QTreeWidgetItem*> programmes;
        QStringList titles;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            // Day headings span the first column. Only the other rows are programmes, and their
            // column 1 holds the title.
            if (!list->topLevelItem(i)->isFirstColumnSpanned()) {
                programmes << list->topLevelItem(i);
                titles << list->topLevelItem(i)->text(1);
            }
        }
        // Integer division truncates to the start of the current hour; for example, 7265 seconds
        // becomes 7200. The lines below then build local midnight of the same day. At 00:30 local
        // time, hour equals midnight, so the comparison fails and only two titles are expected.
        const std::time_t hour = std::time(nullptr) / 3600 * 3600;
        std::tm today{};
        localtime_r(&hour, &today);
        today.tm_hour = today.tm_min = today.tm_sec = 0;
        // A value of -1 lets mktime decide daylight saving for midnight instead of carrying over
        // the flag of the current hour.
        today.tm_isdst = -1;
        QStringList expected{"Grand Film", "Late Show"};
        if (hour > std::mktime(&today)) {
            expected.prepend("Morning News");
        }
        QCOMPARE(titles, expected);
        // The programme on now is selected; the next one is recorded.
        QCOMPARE(list->currentItem()->text(1), QString("Grand Film"));
        // The programmes list holds no day rows, so index + 1 is the programme after the current
        // one. Grand Film is followed by Late Show in the expected titles, so the index stays in
        // range.
        list->setCurrentItem(programmes[programmes.indexOf(list->currentItem()) + 1]);
        dialog->RecordSelected();
        ScheduledRecorder* recorder = form->Guide().Recorder();
        QVERIFY(recorder != nullptr);
        QCOMPARE(recorder->Schedule().Items().size(), std::size_t{1});
        QCOMPARE(recorder->Schedule().Items()[0].title, std::string("Late Show"));
        QCOMPARE(recorder->Schedule().Items()[0].channel, std::string("Cinéma Étoile"));
        // The new scheduled recording must already be written to settings.xml, not only held in
        // the recorder.
        QVERIFY(ReadFile(dir->path() / "settings.xml").find("Late Show") != std::string::npos);
        dialog->close();
    }

    // The search matches the titles of the current and next programmes as well as channel names.
    // The lowercase "grand film" finding "Grand Film" shows the match ignores case.
    void theSearchFindsProgrammes() {
        auto dir = Folder();
        auto form = StartedMainForm(dir->path());
        form->show();
        QSignalSpy finished(&form->Guide().Controller(), &GuideController::RunFinished);
        form->StartGuide();
        QVERIFY(finished.wait(20000));
        ChannelSearchProxy& proxy = form->Finder().Proxy();
        proxy.SetSearchText("grand film");
        QCOMPARE(proxy.rowCount(), 1);
        QCOMPARE(proxy.index(0, 0).data().toString(), QString("Cinéma Étoile"));
        // A name still matches as before.
        proxy.SetSearchText("alpen");
        QVERIFY(proxy.rowCount() >= 1);
        proxy.SetSearchText("Morning News");  // ended: neither now nor next
        QCOMPARE(proxy.rowCount(), 0);
    }

    void theGuideFollowsTheLanguageAndTheSkin() {
        auto dir = Folder();
        auto form = StartedMainForm(dir->path());
        form->show();
        QSignalSpy finished(&form->Guide().Controller(), &GuideController::RunFinished);
        form->StartGuide();
        QVERIFY(finished.wait(20000));
        const int row = RowOf(*form, "Cinéma Étoile");
        MainFormParts(*form).ChannelList->SelectRow(row);
        auto* line = form->findChild<QLabel*>("GuideLine");
        // This is the menu action that opens the schedule; its text is checked against each
        // language below.
        auto* item = form->findChild<QAction*>("GuideSchedule1");
        QVERIFY(line != nullptr && item != nullptr);
        QTRY_VERIFY(line->text().startsWith("Now: "));

        // At once, without a restart: the line, the row's hint and the menu item.
        form->ApplyStartupLanguage("French");
        QVERIFY2(line->text().startsWith("En ce moment : "), qPrintable(line->text()));
        QVERIFY(form->Guide().HintOf(row).contains("\nEnsuite : "));
        QCOMPARE(item->text(), QString("Guide des programmes…"));
        form->ApplyStartupLanguage("German");
        QVERIFY2(line->text().startsWith("Jetzt: "), qPrintable(line->text()));
        QCOMPARE(item->text(), QString("Programmführer…"));
        // The schedule's days and the scheduled recordings' in the window's language.
        form->ApplyStartupLanguage("French");
        form->ShowSchedule();
        auto* dialog = form->findChild<ScheduleDialog*>("ScheduleDialog");
        QVERIFY(dialog != nullptr);
        const QLocale french(QLocale::French);
        QStringList days;
        // Any date from yesterday to eight days ahead (k = -1..8, ten dates) is accepted as a
        // heading, so the check does not depend on which days the schedule spans.
        for (int k = -1; k <= 8; ++k) {
            days << french.toString(QDate::currentDate().addDays(k), QLocale::LongFormat);
        }
        // This keeps the final programme row so that something can be recorded and the panel has a
        // row to show.
        QTreeWidgetItem* last = nullptr;
        for (int i = 0; i < dialog->List()->topLevelItemCount(); ++i) {
            QTreeWidgetItem* entry = dialog->List()->topLevelItem(i);
            if (entry->isFirstColumnSpanned()) {
                QVERIFY2(days.contains(entry->text(0)), qPrintable(entry->text(0)));
            } else {
                last = entry;
            }
        }
        QVERIFY(last != nullptr);
        dialog->List()->setCurrentItem(last);
        dialog->RecordSelected();
        dialog->close();
        ScheduledRecorder* recorder = form->Guide().Recorder();
        QVERIFY(recorder != nullptr && !recorder->Schedule().Items().empty());
        // start is in seconds since the epoch, and converting it gives the local date that the
        // panel is expected to format.
        const QDate start =
            QDateTime::fromSecsSinceEpoch(recorder->Schedule().Items()[0].start).date();
        // The panel is built directly on the recorder. Its first row's when column must begin with
        // the abbreviated French weekday, a space, and the short French date.
        ScheduledRecordingsPanel panel(*recorder);
        const QString when =
            panel.findChild<QTreeWidget*>("ScheduledRecordingsList")->topLevelItem(0)->text(0);
        QVERIFY2(when.startsWith(french.toString(start, "ddd") + ' ' +
                                 french.toString(start, QLocale::ShortFormat)),
                 qPrintable(when));

        form->ApplyStartupLanguage("English");
        QVERIFY(line->text().startsWith("Now: "));

        // The line is written in the colour of the list's names, in either skin.
        for (Skin skin : {Skin::Black, Skin::Blue}) {
            ApplySkin(skin);
            QTRY_COMPARE(line->palette().color(QPalette::WindowText).rgb(),
                         ColoursOf(skin).fieldText);
        }
    }

    void aScheduleTheGuideLacksIsSaidSo() {
        auto dir = Folder();
        auto form = StartedMainForm(dir->path());
        form->show();
        // The lambda captures form by reference and collects the text of every WindowNotice
        // currently on the form, in findChildren order.
        auto notices = [&form] {
            QStringList texts;
            for (WindowNotice* notice : form->findChildren<WindowNotice*>()) {
                texts << notice->Text->text();
            }
            return texts;
        };
        MainFormParts(*form).ChannelList->SelectRow(RowOf(*form, "Alpen TV"));
        form->ShowSchedule();
        // With no guide read yet, asking for a schedule gives exactly this one notice.
        QCOMPARE(notices(), QStringList{"No programme guide has been read yet."});
        QSignalSpy finished(&form->Guide().Controller(), &GuideController::RunFinished);
        form->StartGuide();
        QVERIFY(finished.wait(20000));
        form->ShowSchedule();
        QVERIFY2(notices().contains("The programme guide has nothing for \"Alpen TV\"."),
                 qPrintable(notices().join('|')));
        // A channel the guide lacks gets a notice and no dialog.
        QVERIFY(form->findChild<ScheduleDialog*>() == nullptr);
        // A channel it knows opens its schedule, saying nothing more.
        const qsizetype said = notices().size();
        MainFormParts(*form).ChannelList->SelectRow(RowOf(*form, "Cinéma Étoile"));
        form->ShowSchedule();
        QVERIFY(form->findChild<ScheduleDialog*>() != nullptr);
        QCOMPARE(notices().size(), said);
    }

    void aRunningScheduledRecordingShowsInTheListAndTheTray() {
        auto dir = Folder();
        auto form = StartedMainForm(dir->path());
        form->show();
        ScheduledRecorder* recorder = form->Guide().Recorder();
        QVERIFY(recorder != nullptr);
        // A stand-in recorder that runs until it is stopped, on the test's clock.
        const std::filesystem::path program = dir->path() / "recorder";
        // The script loops until it is killed. owner_all makes it executable so that CMediaRecord
        // can start it.
        WriteFile(program, "#!/bin/sh\nwhile :; do sleep 0.05; done\n");
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
        // The clock lambda captures now by reference, so the later assignment to now moves the
        // recorder's clock without another call.
        ScheduleSeconds now = 100000;
        recorder->SetClock([&now] { return now; });
        recorder->SetTickInterval(10);
        recorder->SetRecorderFactory([&program] {
            return std::make_unique<CMediaRecord>(QString::fromStdString(program.string()));
        });
        // Output files are named after the title inside the temporary folder, so they are deleted
        // with it.
        recorder->SetFileNamer([&dir](const ScheduledRecording& r) {
            return (dir->path() / (r.title + ".ts")).string();
        });
        recorder->Start();
        const int row = RowOf(*form, "Cinéma Étoile");
        const int other = RowOf(*form, "Alpen TV");
        QVERIFY(row >= 0 && other >= 0);
        QCOMPARE(form->MarkOf(row), int(kMarkNone));
        QCOMPARE(form->TrayIcon()->data().toolTip, QString("Pelnatro"));

        ScheduledRecording late;
        late.channel = "Cinéma Étoile";
        late.link = "http://127.0.0.1:9/cinema";
        late.title = "Late Show";
        late.start = now + 30;
        late.stop = now + 600;
        // Although the start lies 30 seconds after the clock, the asserts require the recording to
        // be running straight after Add. Both the row's mark and the tray tip update without
        // waiting.
        QCOMPARE(recorder->Add(late), RecordingSchedule::AddResult::Added);
        QCOMPARE(recorder->RunningCount(), std::size_t{1});
        QCOMPARE(form->MarkOf(row), int(kMarkRecording));
        QCOMPARE(form->MarkOf(other), int(kMarkNone));
        QCOMPARE(form->TrayIcon()->data().toolTip,
                 QString("Pelnatro\nRecording \"Late Show\" on Cinéma Étoile."));
        // Playing it as well: the playing and recording mark of each skin.
        PlaybackState& state = form->Playback().State();
        // Setting the playing row and making playMode equal currentMode marks the row as playing,
        // so the mark combines playing and recording.
        state.playingRow = row;
        state.playMode = state.currentMode;
        QCOMPARE(form->MarkOf(row), int(kMarkPlayingRecording));
        ApplySkin(Skin::Black);
        // Under the Black skin, the combined mark is the next value after kMarkPlayingRecording,
        // one step further than under Blue.
        QCOMPARE(form->MarkOf(row), int(kMarkPlayingRecording) + 1);
        ApplySkin(Skin::Blue);
        // The tip follows the language.
        form->ApplyStartupLanguage("French");
        QCOMPARE(form->TrayIcon()->data().toolTip,
                 QString("Pelnatro\nEnregistrement de « Late Show » sur Cinéma Étoile."));
        form->ApplyStartupLanguage("English");

        // Once it ends, neither shows it.
        now = late.RecordUntil();
        QTRY_COMPARE(recorder->RunningCount(), std::size_t{0});
        QCOMPARE(form->MarkOf(row), int(kMarkPlaying));
        QCOMPARE(form->TrayIcon()->data().toolTip, QString("Pelnatro"));
    }
};

int main(int argc, char** argv) {
    // The widgets need a QApplication to exist before the test object. qExec runs the private
    // slots in declaration order.
    QApplication app(argc, argv);
    WindowGuideTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "window_guide_guitest.moc"
