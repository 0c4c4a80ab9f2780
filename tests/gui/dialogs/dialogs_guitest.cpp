// The about box, the exit confirmation and the channel-unavailable box, driven by keys,
// clicks and resizes as a user would.

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <vector>

#include <QTreeWidget>
#include "core/settings/Applocalizer.h"
#include "core/settings/Settings.h"
#include "gui/dialogs/Aboutbox.h"
#include "gui/dialogs/Closeform.h"
#include "gui/dialogs/DialogParts.h"
#include "gui/dialogs/Errotbox.h"
#include "gui/dialogs/Options.h"
#include "gui/dialogs/ShortcutsBox.h"
#include "gui/skins/UiLook.h"
#include "support/TestSupport.h"

using namespace pelnatro;

// QTest runs each private slot below as a separate test case; every slot builds its own dialogs on
// the stack, so nothing one slot changes is seen by the next.
class DialogsTest : public QObject {
    Q_OBJECT

private slots:
    // The dialogs take the language and the skin from the look they are handed: a dialog
    // made before they are put follows them, a dialog made after starts with them.
    void boxesFollowTheLook() {
        // The localizer reads its translations from the program folder and starts in English; the
        // QVERIFY stops the slot at once if loading failed, because every text comparison after it
        // depends on the loaded translations.
        CAppLocalizer localizer(test::ProgramDir(), "en");
        QVERIFY(localizer.Loaded());
        UiLook look(localizer);
        TPelnatroAbout aboutBefore(look);
        TPelnatroError errorBefore(look);
        TPelnatroClose closeBefore(look);
        TPelnatroShortcuts keysBefore(look);
        // Checked before the language changes, so the German title expected for keysBefore later
        // shows that a box built earlier is retranslated rather than fixed at construction.
        QCOMPARE(keysBefore.windowTitle(), QString("Keyboard shortcuts"));
        QCOMPARE(closeBefore.findChild<QLabel*>("LB")->text(), QString("Do you want to exit?"));
        // The language is switched on the localizer first and then announced to the look with
        // LanguageApplied; only after both calls, and after the black skin is started, are the
        // second set of dialogs built, so those must come up German and black from the start.
        localizer.SelectLanguage("German");
        look.LanguageApplied();
        // Under the black skin Image2 is shown and HelpLink is painted white, which is what the
        // about-box loop below expects of both members of each pair.
        look.StartSkin(Skin::Black);
        TPelnatroAbout aboutAfter(look);
        TPelnatroError errorAfter(look);
        TPelnatroClose closeAfter(look);
        // Each loop runs over a before/after pair, so a dialog that reads the look only when it is
        // built would fail on its "before" member while passing on the "after" one.
        for (TPelnatroAbout* about : {&aboutBefore, &aboutAfter}) {
            QCOMPARE(about->windowTitle(), QString("Über"));
            QCOMPARE(about->findChild<QLabel*>("LB1")->text(),
                     QString("Pelnatro TV- & Radiosender"));
            QVERIFY(about->findChild<QLabel*>("Image2")->isVisibleTo(about));
            QCOMPARE(about->findChild<QLabel*>("HelpLink")->palette().color(QPalette::WindowText),
                     QColor(Qt::white));
        }
        for (TPelnatroError* error : {&errorBefore, &errorAfter}) {
            QCOMPARE(error->findChild<QLabel*>("LB2")->text(),
                     QString("Bitte versuchen Sie es später noch einmal."));
            QVERIFY(error->findChild<QLabel*>("Image2")->isVisibleTo(error));
        }
        for (TPelnatroClose* close : {&closeBefore, &closeAfter}) {
            QCOMPARE(close->windowTitle(), QString(" Bestätigung"));
            QCOMPARE(close->findChild<QLabel*>("LB")->text(),
                     QString("Möchten Sie das Programm beenden?"));
            QVERIFY(close->findChild<QLabel*>("Image2")->isVisibleTo(close));
        }
        // The German question is longer than the English one, yet the close box built in English
        // and then switched ends at the same size as the one built in German.
        QCOMPARE(closeAfter.size(), closeBefore.size());
        TPelnatroShortcuts keysAfter(look);
        for (TPelnatroShortcuts* keys : {&keysBefore, &keysAfter}) {
            QCOMPARE(keys->windowTitle(), QString("Tastenkürzel"));
        }
        // The options dialog needs a CSettings; a temporary folder keeps the settings it writes
        // away from any real settings folder.
        test::TempDir dir;
        CSettings settings(dir.path());
        TPelnatroOptions options(settings, look);
        // The options dialog is only built after the switch, so its cancel caption is German from
        // the start and its tree text is black under the black skin.
        QCOMPARE(options.findChild<QPushButton*>("CANCELButton")->text(), QString("ABBRECHEN"));
        QCOMPARE(options.findChild<QTreeWidget*>("OptionsTree")->palette().color(QPalette::Text),
                 QColor(Qt::black));
        // A skin chosen later: the blue pictures, the boxes' blue texts and the about box's
        // navy.
        look.SwitchSkin(Skin::Blue);
        // After SwitchSkin to blue, Image2 is hidden again in boxes that were built under the
        // black skin, the reverse of the earlier black-skin check.
        QVERIFY(!aboutAfter.findChild<QLabel*>("Image2")->isVisibleTo(&aboutAfter));
        QCOMPARE(aboutAfter.findChild<QLabel*>("HelpLink")->palette().color(QPalette::WindowText),
                 ColourFromBgr(kNavyBgr));
        QVERIFY(!closeAfter.findChild<QLabel*>("Image2")->isVisibleTo(&closeAfter));
        QCOMPARE(closeAfter.findChild<QLabel*>("LB")->palette().color(QPalette::WindowText),
                 ColourFromBgr(kBlueTextBgr));
        QCOMPARE(errorAfter.findChild<QLabel*>("LB")->palette().color(QPalette::WindowText),
                 ColourFromBgr(kBlueTextBgr));
        // The options tree, built under the black skin, also takes the blue text colour, so it
        // follows the skin after construction just as the boxes do.
        QCOMPARE(options.findChild<QTreeWidget*>("OptionsTree")->palette().color(QPalette::Text),
                 ColourFromBgr(kBlueTextBgr));
    }

    // Table-driven: each key is paired with the dialog code that exec() must return for it.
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
            // A new box per case, so one case's result or visibility cannot carry over into the
            // next.
            TPelnatroClose box;
            // Whichever button has the focus, the key decides.
            QTimer::singleShot(0, &box, [&box, &c] {
                // The key goes to CancelButton on purpose: Return and Enter must still accept the
                // box even when sent to the cancel button.
                QTest::keyClick(box.findChild<QPushButton*>("CancelButton"), c.key);
            });
            // exec() blocks in its own event loop; the zero-delay timer queued above fires inside
            // that loop, sends the key, and exec() then returns the code compared here.
            QCOMPARE(box.exec(), int(c.result));
            // In every case exec() returns with the box hidden again.
            QVERIFY(!box.isVisible());
        }
    }

    // One box is reused: shown, closed by a click, then shown again, so each click's result is
    // read from the same object.
    void closeButtonsDecide() {
        TPelnatroClose box;
        box.show();
        QTest::mouseClick(box.findChild<QPushButton*>("OkButton"), Qt::LeftButton);
        QCOMPARE(box.result(), int(QDialog::Accepted));
        QVERIFY(!box.isVisible());

        box.show();
        QTest::mouseClick(box.findChild<QPushButton*>("CancelButton"), Qt::LeftButton);
        QCOMPARE(box.result(), int(QDialog::Rejected));
        QVERIFY(!box.isVisible());

        // Other keys neither accept nor close.
        box.show();
        // -1 is neither Accepted (1) nor Rejected (0); without it, result() would still hold
        // Rejected from the cancel click, so a stray reject on the A key would go unnoticed.
        box.setResult(-1);
        QTest::keyClick(&box, Qt::Key_A);
        QVERIFY(box.isVisible());
        QCOMPARE(box.result(), -1);
    }

    void closeLayoutAndTexts() {
        TPelnatroClose box;
        // The design size: 252 by 99 before any text or width is changed.
        QCOMPARE(box.size(), QSize(252, 99));
        QCOMPARE(box.windowTitle(), QString(" Confirmation"));
        QCOMPARE(box.findChild<QLabel*>("LB")->text(), QString("Do you want to exit?"));
        // right() of QRect(55, 18, 187, 22) is 55 + 187 - 1 = 241, which is 252 - 11; later in
        // this slot the same rule is checked as width() - 11 after the box grows.
        QCOMPARE(box.findChild<QLabel*>("LB")->geometry(),
                 QRect(55, 18, 187, 22));  // up to 10 from the right edge
        QCOMPARE(box.findChild<QLabel*>("LB")->font().pixelSize(), 12);
        // #215EAF is the value ColourFromBgr gives for 0xAF5E21, as coloursFromBgr checks below.
        QCOMPARE(box.findChild<QLabel*>("LB")->palette().color(QPalette::WindowText),
                 QColor("#215EAF"));
        QCOMPARE(box.findChild<QPushButton*>("OkButton")->text(), QString("OK"));
        QCOMPARE(box.findChild<QPushButton*>("OkButton")->geometry(), QRect(45, 50, 80, 25));
        QCOMPARE(box.findChild<QPushButton*>("CancelButton")->text(), QString("CANCEL"));
        QCOMPARE(box.findChild<QPushButton*>("CancelButton")->geometry(), QRect(140, 50, 80, 25));
        // Image2 is hidden by default; ShowBlackPicture(true) below is what shows it.
        QVERIFY(box.findChild<QLabel*>("Image2")->isHidden());

        box.SetTexts(" Bestätigung", "Wollen Sie beenden?", "OK", "ABBRECHEN");
        box.ShowBlackPicture(true);
        // SetFormWidth resizes both the box and its Panel child to 260 while keeping the height at
        // 99.
        box.SetFormWidth(260);
        QCOMPARE(box.windowTitle(), QString(" Bestätigung"));
        QCOMPARE(box.findChild<QPushButton*>("CancelButton")->text(), QString("ABBRECHEN"));
        QVERIFY(!box.findChild<QLabel*>("Image2")->isHidden());
        QCOMPARE(box.size(), QSize(260, 99));
        QCOMPARE(box.findChild<QWidget*>("Panel")->size(), QSize(260, 99));
        // A caption wider than the design's buttons widens its button.
        QVERIFY(box.findChild<QPushButton*>("CancelButton")->width() >=
                box.findChild<QPushButton*>("CancelButton")->sizeHint().width());
        // A longer question widens the box, which English gives back.
        box.SetText(texts::TextTarget::CloseLB, "Möchten Sie das Programm wirklich beenden?");
        // The longer German question pushes the box past 260, while LB keeps its 10-pixel right
        // margin and its 12-pixel font: the box grows instead of the text shrinking.
        QVERIFY(box.width() > 260);
        QCOMPARE(box.findChild<QLabel*>("LB")->geometry().right(), box.width() - 11);
        QCOMPARE(box.findChild<QLabel*>("LB")->font().pixelSize(), 12);
        // Going back to the short English texts returns the box to the 260 set by SetFormWidth,
        // not to the 252 design width, and both buttons regain their design geometry after the
        // wider ABBRECHEN caption.
        box.SetTexts(" Confirmation", "Do you want to exit?", "OK", "CANCEL");
        QCOMPARE(box.size(), QSize(260, 99));
        QCOMPARE(box.findChild<QPushButton*>("OkButton")->geometry(), QRect(45, 50, 80, 25));
        QCOMPARE(box.findChild<QPushButton*>("CancelButton")->geometry(), QRect(140, 50, 80, 25));
    }

    void errorBoxTextsAndOk() {
        TPelnatroError box;
        // The error box's design size and default English texts follow.
        QCOMPARE(box.size(), QSize(345, 100));
        QCOMPARE(box.windowTitle(), QString(" Channel loading information"));
        QCOMPARE(box.findChild<QLabel*>("LB")->text(),
                 QString("Sorry, the current channel is temporary unavailable. "));
        QCOMPARE(box.findChild<QLabel*>("LB2")->text(), QString("Please, try again later."));
        // LB2 carries exactly the same font as LB, not just the same size.
        QCOMPARE(box.findChild<QLabel*>("LB2")->font(), box.findChild<QLabel*>("LB")->font());
        QCOMPARE(box.findChild<QPushButton*>("spSkinSpeedButton1")->text(), QString("OK"));
        // The OK button is the one named spSkinSpeedButton1, centred under the two lines.
        QCOMPARE(box.findChild<QPushButton*>("spSkinSpeedButton1")->geometry(),
                 QRect(105, 50, 113, 25));

        // As in closeKeysDecide, the click is queued so that it runs inside exec()'s loop; the
        // click is what ends exec(), so the slot would hang here if the button did not close the
        // box.
        QTimer::singleShot(0, &box, [&box] {
            QTest::mouseClick(box.findChild<QPushButton*>("spSkinSpeedButton1"), Qt::LeftButton);
        });
        box.exec();
        QVERIFY(!box.isVisible());

        // SetTexts takes the title and the two lines in that order; SetLabelsColour recolours the
        // labels, as the LB2 check shows.
        box.SetTexts(" Info", "Indisponible. ", "Plus tard.");
        box.SetLabelsColour(Qt::black);
        QCOMPARE(box.findChild<QLabel*>("LB2")->text(), QString("Plus tard."));
        QCOMPARE(box.findChild<QLabel*>("LB2")->palette().color(QPalette::WindowText),
                 QColor(Qt::black));
    }

    void aboutHeldAtItsSize() {
        TPelnatroAbout about;
        about.show();
        // The size is the outer one, frame included; the pictures fill what is inside.
        QCOMPARE(about.frameGeometry().size(), QSize(170, 231));
        // Image1 covers the whole client area, so the picture fills the window behind the labels.
        QCOMPARE(about.findChild<QLabel*>("Image1")->geometry(), about.rect());
        // A larger resize and then a smaller setGeometry are both tried; the outer size stays 170
        // by 231 each time, the same size as the kAboutBlue and kAboutBlack pictures in
        // pictures_guitest.
        about.resize(400, 300);
        QCOMPARE(about.frameGeometry().size(), QSize(170, 231));
        about.setGeometry(10, 10, 90, 90);
        QCOMPARE(about.frameGeometry().size(), QSize(170, 231));
        // The labels follow the held width.
        QCOMPARE(about.findChild<QLabel*>("LB1")->geometry(), QRect(2, 15, 160, 13));
        // LB1 starts at x 2 and is 160 wide; About_Version is 156 wide and sits at y 166, near the
        // bottom of the held height.
        QCOMPARE(about.findChild<QLabel*>("About_Version")->geometry(), QRect(2, 166, 156, 13));
        // The box stays on top of other windows and has no close button in its title bar.
        QVERIFY(about.windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!(about.windowFlags() & Qt::WindowCloseButtonHint));
    }

    void aboutTexts() {
        TPelnatroAbout about;
        QCOMPARE(about.windowTitle(), QString("About"));
        // The product line shows one ampersand; a caption set with a doubled one, as
        // SetProductName does below, still shows a single one.
        QCOMPARE(about.findChild<QLabel*>("LB1")->text(), QString("Pelnatro & Radio Stations"));
        // The version line is the version word, two spaces and "v. 4.8"; SetVersionWord below
        // replaces only the word.
        QCOMPARE(about.findChild<QLabel*>("About_Version")->text(), QString("Version  v. 4.8"));
        QCOMPARE(about.findChild<QLabel*>("LB1")->palette().color(QPalette::WindowText),
                 QColor("#215EAF"));
        QCOMPARE(about.findChild<QLabel*>("HelpLink")->palette().color(QPalette::WindowText),
                 QColor("#002F6F"));
        QCOMPARE(about.findChild<QLabel*>("LB1")->font().pixelSize(), 11);
        QVERIFY(about.findChild<QLabel*>("LB1")->font().bold());
        QCOMPARE(about.findChild<QLabel*>("About_Version")->font().pixelSize(), 9);
        QCOMPARE(about.findChild<QLabel*>("HelpLink")->cursor().shape(), Qt::PointingHandCursor);

        // The doubled ampersand is shown as one, the same rule LabelTextFromCaption applies in
        // captionsShowOneAmpersand.
        about.SetProductName("Pelnatro && Radiosender");
        about.SetVersionWord("Fassung");
        // SetHelpLink takes the shown text first and the address second; helpLink() returns the
        // address unchanged.
        about.SetHelpLink("Hilfe", "https://help.example.org/");
        QCOMPARE(about.findChild<QLabel*>("LB1")->text(), QString("Pelnatro & Radiosender"));
        QCOMPARE(about.findChild<QLabel*>("About_Version")->text(), QString("Fassung  v. 4.8"));
        QCOMPARE(about.findChild<QLabel*>("HelpLink")->text(), QString("Hilfe"));
        QCOMPARE(about.helpLink(), QString("https://help.example.org/"));

        QVERIFY(about.findChild<QLabel*>("Image2")->isHidden());
        about.ShowBlackPicture(true);
        QVERIFY(!about.findChild<QLabel*>("Image2")->isHidden());
    }

    void helpLinkUnderlineBand() {
        struct Case {
            int x, y;
            bool underlined;
        };
        // The band these cases trace is x 21 to 139 and y 3 to 10, both inclusive: (20,6) and
        // (140,6) miss by one pixel in x, (80,2) and (80,11) by one in y, and all four corners
        // such as (21,3) and (139,10) are inside.
        const Case cases[] = {
            {21, 3, true},   {139, 10, true}, {80, 6, true},    {20, 6, false},
            {140, 6, false}, {80, 2, false},  {80, 11, false},  {0, 0, false},
            {21, 10, true},  {139, 3, true},  {150, 12, false}, {-1, -1, false},
        };
        TPelnatroAbout about;
        about.SetHelpLink("Help", "http://example.org/");
        for (const Case& c : cases) {
            // HelpLinkMouseMove is called directly with label coordinates, before the box is even
            // shown, and each case sees the underline state left by the case before it.
            about.HelpLinkMouseMove(c.x, c.y);
            QVERIFY2(about.findChild<QLabel*>("HelpLink")->font().underline() == c.underlined,
                     qPrintable(QString("at %1,%2").arg(c.x).arg(c.y)));
        }
        // Driven by real pointer moves over the label, whatever the text's length.
        about.show();
        // Real pointer moves: (100,5) lies inside the band, and (100,13) lies below its bottom row
        // at y 10, so the underline must go.
        QTest::mouseMove(about.findChild<QLabel*>("HelpLink"), QPoint(100, 5));
        QVERIFY(about.findChild<QLabel*>("HelpLink")->font().underline());
        QTest::mouseMove(about.findChild<QLabel*>("HelpLink"), QPoint(100, 13));
        QVERIFY(!about.findChild<QLabel*>("HelpLink")->font().underline());
    }

    void helpLinkOpensOnlyWebLinks() {
        struct Case {
            QString link;
            bool opened;
        };
        // Only the http and https addresses may reach the opener; the file, javascript and empty
        // ones must not.
        const Case cases[] = {
            {"http://help.example.org/tv", true},
            {"https://help.example.org/", true},
            {"file:///etc/passwd", false},
            {"javascript:alert(1)", false},
            {"", false},
        };
        for (const Case& c : cases) {
            // A new box and a new record per case, so an address opened in one case cannot be
            // counted in another.
            TPelnatroAbout about;
            std::vector<QUrl> opened;
            // The opener is replaced by a lambda that records each address, so no browser is
            // started by the test.
            about.SetLinkOpener([&opened](const QUrl& url) { opened.push_back(url); });
            about.SetHelpLink("Help", c.link);
            about.show();
            // (60,6) lies inside the underline band traced in helpLinkUnderlineBand.
            QTest::mouseClick(about.findChild<QLabel*>("HelpLink"), Qt::LeftButton, {},
                              QPoint(60, 6));
            QCOMPARE(opened.size(), c.opened ? size_t{1} : size_t{0});
            if (c.opened) {
                // The opener receives exactly QUrl(link), not a rewritten address.
                QCOMPARE(opened.front(), QUrl(c.link));
            }
        }
    }

    void textsFitTheirLabels() {
        // A text fits when its advance in the label's own font, measured as one line, is no wider
        // than the label.
        const auto fits = [](const QLabel* label) {
            return QFontMetrics(label->font()).horizontalAdvance(label->text()) <= label->width();
        };
        TPelnatroError error;
        QVERIFY(fits(error.findChild<QLabel*>("LB")));
        QVERIFY(fits(error.findChild<QLabel*>("LB2")));
        // The design font is 12 pixels, shared by both lines.
        QCOMPARE(error.findChild<QLabel*>("LB")->font().pixelSize(), 12);
        QCOMPARE(error.findChild<QLabel*>("LB2")->font(), error.findChild<QLabel*>("LB")->font());

        // A longer translation gets a narrower or smaller font, the same for both lines.
        error.SetTexts(" Informationen zum Laden des Senders",
                       "Leider ist der aktuelle Sender vorübergehend nicht verfügbar. ",
                       "Bitte versuchen Sie es später noch einmal.");
        // The German texts are longer; both must still fit, and the two lines must still share one
        // font, whether it was narrowed or made smaller.
        QVERIFY(fits(error.findChild<QLabel*>("LB")));
        QVERIFY(fits(error.findChild<QLabel*>("LB2")));
        QCOMPARE(error.findChild<QLabel*>("LB2")->font(), error.findChild<QLabel*>("LB")->font());
        // A short one goes back to the design font.
        error.SetTexts(" Info", "Indisponible.", "Plus tard.");
        // AnyStretch and 12 pixels: a short text undoes whatever narrowing or shrinking the German
        // texts caused.
        QCOMPARE(error.findChild<QLabel*>("LB")->font().stretch(), int(QFont::AnyStretch));
        QCOMPARE(error.findChild<QLabel*>("LB")->font().pixelSize(), 12);

        TPelnatroAbout about;
        QVERIFY(fits(about.findChild<QLabel*>("LB1")));
        QVERIFY(fits(about.findChild<QLabel*>("About_Version")));
        // The first argument is the shown text, so it is the long address, not the short link,
        // that must fit in HelpLink.
        about.SetHelpLink("http://www.a-rather-long-help-address.example.org/", "http://x.org");
        QVERIFY(fits(about.findChild<QLabel*>("HelpLink")));

        TPelnatroClose close;
        QVERIFY(fits(close.findChild<QLabel*>("LB")));
    }

    void coloursFromBgr() {
        // Worked: in 0xAF5E21 the low byte 0x21 becomes red, 0x5E green and the high byte 0xAF
        // blue, giving #215EAF; the other two cases swap bytes the same way.
        QCOMPARE(ColourFromBgr(0xAF5E21), QColor("#215EAF"));
        QCOMPARE(ColourFromBgr(0x6F2F00), QColor("#002F6F"));
        QCOMPARE(ColourFromBgr(0xCB8956), QColor("#5689CB"));
    }

    void captionsShowOneAmpersand() {
        // A doubled ampersand becomes one and a single one is dropped: "&&&&" gives "&&", a
        // trailing lone "&" vanishes, and an empty caption stays empty.
        QCOMPARE(LabelTextFromCaption("A && B"), QString("A & B"));
        QCOMPARE(LabelTextFromCaption("&File"), QString("File"));
        QCOMPARE(LabelTextFromCaption("&&&&"), QString("&&"));
        QCOMPARE(LabelTextFromCaption("end&"), QString("end"));
        QCOMPARE(LabelTextFromCaption(""), QString(""));
    }
};

// QTEST_MAIN supplies main and the application object; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(DialogsTest)
#include "dialogs_guitest.moc"
