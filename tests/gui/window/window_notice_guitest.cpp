// The window's own notice: over the bottom of its control, following it, gone for good once
// dismissed.

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QtTest>

#include "gui/window/WindowNotice.h"

using namespace pelnatro;

class WindowNoticeTest : public QObject {
    Q_OBJECT

private slots:
    void followsItsControlAndGoesWhenDismissed() {
        QWidget panel;
        panel.resize(220, 500);
        auto* list = new QWidget(&panel);
        list->setGeometry(7, 124, 212, 361);
        QPointer<WindowNotice> notice =
            new WindowNotice(list,
                             "The channel catalogue could not be updated; the stored one "
                             "is shown.",
                             "cannot reach the catalogue service", "Dismiss");
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QVERIFY(notice->isVisible());
        QCOMPARE(notice->toolTip(), QString("cannot reach the catalogue service"));
        QCOMPARE(notice->Dismiss->toolTip(), QString("Dismiss"));
        const auto placedOverTheBottom = [&] {
            const QRect place = notice->geometry();
            return place.left() == list->x() && place.width() == list->width() &&
                   place.bottom() == list->geometry().bottom() && place.height() > 0 &&
                   place.height() >= notice->heightForWidth(place.width()) &&
                   place.height() < list->height();
        };
        QVERIFY(placedOverTheBottom());

        // The list grows or narrows with the window: the notice follows, as tall as its
        // text needs at the new width.
        list->setGeometry(7, 124, 150, 200);
        QVERIFY(placedOverTheBottom());
        list->hide();
        QVERIFY(!notice->isVisible());
        list->show();
        QVERIFY(notice->isVisible());

        QTest::mouseClick(notice->Dismiss, Qt::LeftButton);
        QTRY_VERIFY(notice.isNull());
        list->setGeometry(7, 124, 212, 361);  // nothing left to follow it
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    WindowNoticeTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "window_notice_guitest.moc"
