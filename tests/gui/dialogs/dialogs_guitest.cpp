// The about box, the exit confirmation and the channel-unavailable box, driven by keys,
// clicks and resizes as a user would.

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <vector>

#include "gui/dialogs/Aboutbox.h"
#include "gui/dialogs/Closeform.h"
#include "gui/dialogs/DialogParts.h"
#include "gui/dialogs/Errotbox.h"

using namespace pelnatro;

class DialogsTest : public QObject {
    Q_OBJECT

private slots:
    void closeKeysDecide() {
        struct Case {
            Qt::Key key;
            QDialog::DialogCode result;
        };
        const Case cases[] = {
            {Qt::Key_Return, QDialog::Accepted},
            {Qt::Key_Enter, QDialog::Accepted},
            {Qt::Key_Escape, QDialog::Rejected},
        };
        for (const Case& c : cases) {
            TPelnatroClose box;
            // Whichever button has the focus, the key decides.
            QTimer::singleShot(0, &box, [&box, &c] { QTest::keyClick(box.CancelButton, c.key); });
            QCOMPARE(box.exec(), int(c.result));
            QVERIFY(!box.isVisible());
        }
    }

    void closeButtonsDecide() {
        TPelnatroClose box;
        box.show();
        QTest::mouseClick(box.OkButton, Qt::LeftButton);
        QCOMPARE(box.result(), int(QDialog::Accepted));
        QVERIFY(!box.isVisible());

        box.show();
        QTest::mouseClick(box.CancelButton, Qt::LeftButton);
        QCOMPARE(box.result(), int(QDialog::Rejected));
        QVERIFY(!box.isVisible());

        // Other keys neither accept nor close.
        box.show();
        box.setResult(-1);
        QTest::keyClick(&box, Qt::Key_A);
        QVERIFY(box.isVisible());
        QCOMPARE(box.result(), -1);
    }

    void closeLayoutAndTexts() {
        TPelnatroClose box;
        QCOMPARE(box.size(), QSize(252, 99));
        QCOMPARE(box.windowTitle(), QString(" Confirmation"));
        QCOMPARE(box.LB->text(), QString("Do you want to exit?"));
        QCOMPARE(box.LB->geometry(), QRect(55, 18, 187, 22));  // up to 10 from the right edge
        QCOMPARE(box.LB->font().pixelSize(), 12);
        QCOMPARE(box.LB->palette().color(QPalette::WindowText), QColor("#215EAF"));
        QCOMPARE(box.OkButton->text(), QString("OK"));
        QCOMPARE(box.OkButton->geometry(), QRect(45, 50, 80, 25));
        QCOMPARE(box.CancelButton->text(), QString("CANCEL"));
        QCOMPARE(box.CancelButton->geometry(), QRect(140, 50, 80, 25));
        QVERIFY(box.Image2->isHidden());

        box.SetTexts(" Bestätigung", "Wollen Sie beenden?", "OK", "ABBRECHEN");
        box.ShowBlackPicture(true);
        box.SetFormWidth(260);
        QCOMPARE(box.windowTitle(), QString(" Bestätigung"));
        QCOMPARE(box.CancelButton->text(), QString("ABBRECHEN"));
        QVERIFY(!box.Image2->isHidden());
        QCOMPARE(box.size(), QSize(260, 99));
        QCOMPARE(box.Panel->size(), QSize(260, 99));
        // A caption wider than the design's buttons widens its button.
        QVERIFY(box.CancelButton->width() >= box.CancelButton->sizeHint().width());
        // A longer question widens the box, which English gives back.
        box.SetText(texts::TextTarget::CloseLB, "Möchten Sie das Programm wirklich beenden?");
        QVERIFY(box.width() > 260);
        QCOMPARE(box.LB->geometry().right(), box.width() - 11);
        QCOMPARE(box.LB->font().pixelSize(), 12);
        box.SetTexts(" Confirmation", "Do you want to exit?", "OK", "CANCEL");
        QCOMPARE(box.size(), QSize(260, 99));
        QCOMPARE(box.OkButton->geometry(), QRect(45, 50, 80, 25));
        QCOMPARE(box.CancelButton->geometry(), QRect(140, 50, 80, 25));
    }

    void errorBoxTextsAndOk() {
        TPelnatroError box;
        QCOMPARE(box.size(), QSize(345, 100));
        QCOMPARE(box.windowTitle(), QString(" Channel loading information"));
        QCOMPARE(box.LB->text(), QString("Sorry, the current channel is temporary unavailable. "));
        QCOMPARE(box.LB2->text(), QString("Please, try again later."));
        QCOMPARE(box.LB2->font(), box.LB->font());
        QCOMPARE(box.spSkinSpeedButton1->text(), QString("OK"));
        QCOMPARE(box.spSkinSpeedButton1->geometry(), QRect(105, 50, 113, 25));

        QTimer::singleShot(0, &box,
                           [&box] { QTest::mouseClick(box.spSkinSpeedButton1, Qt::LeftButton); });
        box.exec();
        QVERIFY(!box.isVisible());

        box.SetTexts(" Info", "Indisponible. ", "Plus tard.");
        box.SetLabelsColour(Qt::black);
        QCOMPARE(box.LB2->text(), QString("Plus tard."));
        QCOMPARE(box.LB2->palette().color(QPalette::WindowText), QColor(Qt::black));
    }

    void aboutHeldAtItsSize() {
        TPelnatroAbout about;
        about.show();
        // The size is the outer one, frame included; the pictures fill what is inside.
        QCOMPARE(about.frameGeometry().size(), QSize(170, 231));
        QCOMPARE(about.Image1->geometry(), about.rect());
        about.resize(400, 300);
        QCOMPARE(about.frameGeometry().size(), QSize(170, 231));
        about.setGeometry(10, 10, 90, 90);
        QCOMPARE(about.frameGeometry().size(), QSize(170, 231));
        // The labels follow the held width.
        QCOMPARE(about.LB1->geometry(), QRect(2, 15, 160, 13));
        QCOMPARE(about.About_Version->geometry(), QRect(2, 166, 156, 13));
        QVERIFY(about.windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!(about.windowFlags() & Qt::WindowCloseButtonHint));
    }

    void aboutTexts() {
        TPelnatroAbout about;
        QCOMPARE(about.windowTitle(), QString("About"));
        QCOMPARE(about.LB1->text(), QString("Pelnatro & Radio Stations"));
        QCOMPARE(about.About_Version->text(), QString("Version  v. 4.8"));
        QCOMPARE(about.LB1->palette().color(QPalette::WindowText), QColor("#215EAF"));
        QCOMPARE(about.HelpLink->palette().color(QPalette::WindowText), QColor("#002F6F"));
        QCOMPARE(about.LB1->font().pixelSize(), 11);
        QVERIFY(about.LB1->font().bold());
        QCOMPARE(about.About_Version->font().pixelSize(), 9);
        QCOMPARE(about.HelpLink->cursor().shape(), Qt::PointingHandCursor);

        about.SetProductName("Pelnatro && Radiosender");
        about.SetVersionWord("Fassung");
        about.SetHelpLink("Hilfe", "https://help.example.org/");
        QCOMPARE(about.LB1->text(), QString("Pelnatro & Radiosender"));
        QCOMPARE(about.About_Version->text(), QString("Fassung  v. 4.8"));
        QCOMPARE(about.HelpLink->text(), QString("Hilfe"));
        QCOMPARE(about.helpLink(), QString("https://help.example.org/"));

        QVERIFY(about.Image2->isHidden());
        about.ShowBlackPicture(true);
        QVERIFY(!about.Image2->isHidden());
    }

    void helpLinkUnderlineBand() {
        struct Case {
            int x, y;
            bool underlined;
        };
        const Case cases[] = {
            {21, 3, true},   {139, 10, true}, {80, 6, true},    {20, 6, false},
            {140, 6, false}, {80, 2, false},  {80, 11, false},  {0, 0, false},
            {21, 10, true},  {139, 3, true},  {150, 12, false}, {-1, -1, false},
        };
        TPelnatroAbout about;
        about.SetHelpLink("Help", "http://example.org/");
        for (const Case& c : cases) {
            about.HelpLinkMouseMove(c.x, c.y);
            QVERIFY2(about.HelpLink->font().underline() == c.underlined,
                     qPrintable(QString("at %1,%2").arg(c.x).arg(c.y)));
        }
        // Driven by real pointer moves over the label, whatever the text's length.
        about.show();
        QTest::mouseMove(about.HelpLink, QPoint(100, 5));
        QVERIFY(about.HelpLink->font().underline());
        QTest::mouseMove(about.HelpLink, QPoint(100, 13));
        QVERIFY(!about.HelpLink->font().underline());
    }

    void helpLinkOpensOnlyWebLinks() {
        struct Case {
            QString link;
            bool opened;
        };
        const Case cases[] = {
            {"http://help.example.org/tv", true},
            {"https://help.example.org/", true},
            {"file:///etc/passwd", false},
            {"javascript:alert(1)", false},
            {"", false},
        };
        for (const Case& c : cases) {
            TPelnatroAbout about;
            std::vector<QUrl> opened;
            about.SetLinkOpener([&opened](const QUrl& url) { opened.push_back(url); });
            about.SetHelpLink("Help", c.link);
            about.show();
            QTest::mouseClick(about.HelpLink, Qt::LeftButton, {}, QPoint(60, 6));
            QCOMPARE(opened.size(), c.opened ? size_t{1} : size_t{0});
            if (c.opened) {
                QCOMPARE(opened.front(), QUrl(c.link));
            }
        }
    }

    void textsFitTheirLabels() {
        const auto fits = [](const QLabel* label) {
            return QFontMetrics(label->font()).horizontalAdvance(label->text()) <= label->width();
        };
        TPelnatroError error;
        QVERIFY(fits(error.LB));
        QVERIFY(fits(error.LB2));
        QCOMPARE(error.LB->font().pixelSize(), 12);
        QCOMPARE(error.LB2->font(), error.LB->font());

        // A longer translation gets a narrower or smaller font, the same for both lines.
        error.SetTexts(" Informationen zum Laden des Senders",
                       "Leider ist der aktuelle Sender vorübergehend nicht verfügbar. ",
                       "Bitte versuchen Sie es später noch einmal.");
        QVERIFY(fits(error.LB));
        QVERIFY(fits(error.LB2));
        QCOMPARE(error.LB2->font(), error.LB->font());
        // A short one goes back to the design font.
        error.SetTexts(" Info", "Indisponible.", "Plus tard.");
        QCOMPARE(error.LB->font().stretch(), int(QFont::AnyStretch));
        QCOMPARE(error.LB->font().pixelSize(), 12);

        TPelnatroAbout about;
        QVERIFY(fits(about.LB1));
        QVERIFY(fits(about.About_Version));
        about.SetHelpLink("http://www.a-rather-long-help-address.example.org/", "http://x.org");
        QVERIFY(fits(about.HelpLink));

        TPelnatroClose close;
        QVERIFY(fits(close.LB));
    }

    void coloursFromBgr() {
        QCOMPARE(ColourFromBgr(0xAF5E21), QColor("#215EAF"));
        QCOMPARE(ColourFromBgr(0x6F2F00), QColor("#002F6F"));
        QCOMPARE(ColourFromBgr(0xCB8956), QColor("#5689CB"));
    }

    void captionsShowOneAmpersand() {
        QCOMPARE(LabelTextFromCaption("A && B"), QString("A & B"));
        QCOMPARE(LabelTextFromCaption("&File"), QString("File"));
        QCOMPARE(LabelTextFromCaption("&&&&"), QString("&&"));
        QCOMPARE(LabelTextFromCaption("end&"), QString("end"));
        QCOMPARE(LabelTextFromCaption(""), QString(""));
    }
};

QTEST_MAIN(DialogsTest)
#include "dialogs_guitest.moc"
