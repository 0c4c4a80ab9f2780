// The tray icon's record, its picture per skin, the recordings its tip names, and the events
// it passes on.

#include <QIcon>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include "gui/playback/TrayIcon.h"
#include "resources/Pictures.h"

using namespace pelnatro;

namespace {

// Renders the icon at 64x64 and converts it to the same pixel format as ResourceImage, so that
// QImage equality compares pixels of like images.
QImage IconImage(const QIcon& icon) {
    return icon.pixmap(QSize(64, 64))
        .toImage()
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Loads the resource picture at its own size, with no scaling.
QImage ResourceImage(const char* resource) {
    return QImage(QString::fromLatin1(resource))
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

class TrayIconTest : public QObject {
    Q_OBJECT

private slots:
    void recordFollowsSkin() {
        // false selects the blue picture and true the black one; the tooltip is the same for both.
        const TrayIconData blue = BuildTrayIconData(false);
        const TrayIconData black = BuildTrayIconData(true);
        QCOMPARE(blue.toolTip, QString("Pelnatro"));
        QCOMPARE(black.toolTip, QString("Pelnatro"));
        QCOMPARE(blue.iconResource, QString(pictures::kIconBlue));
        QCOMPARE(black.iconResource, QString(pictures::kIconBlack));
    }

    void realIconSwitchesPicture() {
        // Force a real icon even where the test desktop has no tray.
        CTrayIcon tray(nullptr, true);
        QVERIFY(tray.systemTrayIcon() != nullptr);
        tray.AddTrayIcon(false);
        QVERIFY(tray.isAdded());
        QCOMPARE(tray.systemTrayIcon()->toolTip(), QString("Pelnatro"));
        QCOMPARE(IconImage(tray.systemTrayIcon()->icon()), ResourceImage(pictures::kIconBlue));

        tray.UpdateTrayIcon(true);
        QCOMPARE(tray.systemTrayIcon()->toolTip(), QString("Pelnatro"));
        QCOMPARE(IconImage(tray.systemTrayIcon()->icon()), ResourceImage(pictures::kIconBlack));
        // Guards against the two pictures being identical, which would let the previous comparison
        // pass for either skin.
        QVERIFY(IconImage(tray.systemTrayIcon()->icon()) != ResourceImage(pictures::kIconBlue));

        tray.RemoveTrayIcon();
        QVERIFY(!tray.isAdded());
        // Removing hides the icon; the QSystemTrayIcon object itself stays in place.
        QVERIFY(!tray.systemTrayIcon()->isVisible());
    }

    void tipNamesTheRecordingsRunning() {
        CTrayIcon tray(nullptr, true);
        tray.AddTrayIcon(true);
        ScheduledRecording news;
        news.title = "News";
        news.channel = "Alpen TV";
        ScheduledRecording film = news;
        film.title = "Grand Film";
        film.channel = "Cinéma Étoile";
        tray.SetRecordings({news, film});
        const QString tip(
            "Pelnatro\nRecording \"News\" on Alpen TV.\nRecording \"Grand Film\" on Cinéma "
            "Étoile.");
        QCOMPARE(tray.systemTrayIcon()->toolTip(), tip);
        // The skin's picture stays, and a skin switch keeps the recordings.
        QCOMPARE(IconImage(tray.systemTrayIcon()->icon()), ResourceImage(pictures::kIconBlack));
        tray.UpdateTrayIcon(false);
        QCOMPARE(tray.systemTrayIcon()->toolTip(), tip);
        QCOMPARE(IconImage(tray.systemTrayIcon()->icon()), ResourceImage(pictures::kIconBlue));
        // An empty list restores the plain tip.
        tray.SetRecordings({});
        QCOMPARE(tray.systemTrayIcon()->toolTip(), QString("Pelnatro"));
    }

    void worksWithoutTray() {
        // With false there is no QSystemTrayIcon, and every call must still work on the record
        // alone.
        CTrayIcon tray(nullptr, false);
        QVERIFY(tray.systemTrayIcon() == nullptr);
        tray.AddTrayIcon(true);
        tray.UpdateTrayIcon(false);
        // The update is recorded even though nothing is shown: false gives the blue picture.
        QCOMPARE(tray.data().iconResource, QString(pictures::kIconBlue));
        tray.RemoveTrayIcon();
        // A second removal is harmless, and isAdded stays false.
        tray.RemoveTrayIcon();
        QVERIFY(!tray.isAdded());
    }

    void eventsBecomeRequests() {
        CTrayIcon tray(nullptr, false);
        QSignalSpy show(&tray, &CTrayIcon::ShowWindowRequested);
        QSignalSpy menu(&tray, &CTrayIcon::MenuRequested);

        // A double click asks for the window and never for the menu.
        tray.HandleTrayMessage(QSystemTrayIcon::DoubleClick, QPoint(5, 5));
        QCOMPARE(show.count(), 1);
        QCOMPARE(menu.count(), 0);

        tray.HandleTrayMessage(QSystemTrayIcon::Context, QPoint(300, 700));
        QCOMPARE(menu.count(), 1);
        // The menu request carries the click point unchanged as its first argument.
        QCOMPARE(menu.at(0).at(0).toPoint(), QPoint(300, 700));

        // A single click (all that some trays report) asks for the window as well.
        tray.HandleTrayMessage(QSystemTrayIcon::Trigger, QPoint(1, 1));
        QCOMPARE(show.count(), 2);
        // A middle click is ignored: neither count changes.
        tray.HandleTrayMessage(QSystemTrayIcon::MiddleClick, QPoint(1, 1));
        QCOMPARE(show.count(), 2);
        QCOMPARE(menu.count(), 1);
    }

    void realIconActivationIsRouted() {
        CTrayIcon tray(nullptr, true);
        tray.AddTrayIcon(false);
        QSignalSpy show(&tray, &CTrayIcon::ShowWindowRequested);
        QSignalSpy menu(&tray, &CTrayIcon::MenuRequested);
        // Emitting activated directly checks that the real icon's signal is wired to the same
        // handling as HandleTrayMessage.
        emit tray.systemTrayIcon()->activated(QSystemTrayIcon::DoubleClick);
        emit tray.systemTrayIcon()->activated(QSystemTrayIcon::Context);
        QCOMPARE(show.count(), 1);
        QCOMPARE(menu.count(), 1);
    }
};

QTEST_MAIN(TrayIconTest)
#include "tray_icon_guitest.moc"
