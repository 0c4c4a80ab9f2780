// The player area's web view, made from its module as the program makes it: a channel row
// dragged from the list and dropped on a shown page is taken as a drop on the player area;
// other drags stay the page's.

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

#include "gui/player/ModuleLoader.h"
#include "gui/player/PlayerArea.h"
#include "gui/window/ChannelListView.h"
#include "modules/api/WebView.h"
#include "support/LoopbackServer.h"
#include "support/TestSupport.h"

using namespace pelnatro;

namespace {

constexpr int kDeadline = 60000;  // ms; only a hang runs into it

// Sends a drag entering and, when it is taken, the drop of data to target at its centre;
// whether each was accepted.
std::pair<bool, bool> DragAndDrop(QWidget* target, const QMimeData& data) {
    const QPoint centre = target->rect().center();
    QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    enter.setAccepted(false);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(centre), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    drop.setAccepted(false);
    if (enter.isAccepted()) {
        QApplication::sendEvent(target, &drop);
    }
    return {enter.isAccepted(), drop.isAccepted()};
}

}  // namespace

class PlayerAreaTest : public QObject {
    Q_OBJECT

private slots:
    void aChannelDroppedOnThePageIsTaken() {
        test::LoopbackServer server(
            {test::HttpAnswer(200, "text/html", "<html><body>Programme guide</body></html>")});
        QWidget window;
        window.resize(400, 300);
        auto* area = new QWidget(&window);
        area->setGeometry(0, 0, 400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        PlayerArea player(test::ProgramDir(), area);
        QSignalSpy loaded(&player, &PlayerArea::DownloadComplete);
        QSignalSpy dropped(&player, &PlayerArea::ChannelDropped);
        try {
            player.Navigate(server.Url("/guide.html"));
            player.Show();
        } catch (const ModuleError& error) {
            QFAIL(error.what());
        }
        QTRY_VERIFY_WITH_TIMEOUT(loaded.count() >= 1, kDeadline);
        auto* view = window.findChild<WebView*>("WebBrowser");
        QVERIFY(view != nullptr && view->isVisible());

        // The drop lands on the innermost widget under the pointer, whichever the view made.
        QWidget* innermost = view->childAt(view->rect().center());
        QVERIFY(innermost != nullptr);
        QMimeData row;
        row.setData(kChannelRowMimeType, "3");
        QCOMPARE(DragAndDrop(innermost, row), std::make_pair(true, true));
        QCOMPARE(dropped.count(), 1);
        QCOMPARE(dropped[0][0].toInt(), 3);
        QCOMPARE(DragAndDrop(view, row), std::make_pair(true, true));
        QCOMPARE(dropped.count(), 2);

        // Anything else is left to the page.
        QMimeData text;
        text.setText("file:///etc/passwd");
        DragAndDrop(innermost, text);
        QMimeData broken;
        broken.setData(kChannelRowMimeType, "not a row");
        DragAndDrop(innermost, broken);
        QCOMPARE(dropped.count(), 2);
    }
};

int main(int argc, char** argv) {
    // Chromium's sandbox cannot start as root (CI runs the tests as root); the program turns
    // it off itself only when it runs as root, which this test does not rely on. Qt
    // WebEngine shares its OpenGL contexts with the application's, as the program's do.
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    PlayerAreaTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "player_area_guitest.moc"
