// The blue and black skins: the menu switches, the two start-up stages, and what the
// windows look like in each, on the sample catalogue in a fresh folder.

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <functional>
#include <map>
#include <memory>

#include "core/catalogue/TextFile.h"
#include "core/settings/Settings.h"
#include "gui/dialogs/Aboutbox.h"
#include "gui/dialogs/Closeform.h"
#include "gui/dialogs/Errotbox.h"
#include "gui/playback/TrayIcon.h"
#include "gui/skins/Skin.h"
#include "gui/window/ChannelDropArea.h"
#include "gui/window/ChannelListView.h"
#include "gui/window/FilterComboBox.h"
#include "gui/window/Unit1.h"
#include "resources/Pictures.h"
#include "support/MainFormParts.h"
#include "support/TestSupport.h"

using namespace pelnatro;
namespace fs = std::filesystem;

namespace {

// Renders the icon at 18x18 in ARGB32, so that a button's icon and a glyph resource can be
// compared pixel for pixel.
QImage Picture(const QIcon& icon) {
    return icon.pixmap(18, 18).toImage().convertToFormat(QImage::Format_ARGB32);
}

// index selects an entry in kButtonGlyphs. The tests expect even indices in the blue skin and odd
// ones in black; 10 and 11 appear while recording.
QImage Glyph(int index) {
    return Picture(QIcon(pictures::kButtonGlyphs[static_cast<std::size_t>(index)]));
}

// Grabs the widget off screen and forces the alpha byte to 255, so that the pixel compares equal
// to the opaque colour values in the skin table.
QRgb PixelOf(QWidget* widget, const QPoint& point) {
    return widget->grab().toImage().pixel(point) | 0xFF000000u;
}

// Relative luminance: each channel is linearised from sRGB, then weighted, with green weighted
// most. White gives 1.0 and black gives 0.
double Luminance(QRgb rgb) {
    auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) +
           0.0722 * channel(qBlue(rgb));
}

// The result does not depend on argument order. It runs from 1 for equal colours to 21 for black
// against white: (1 + 0.05) / (0 + 0.05) = 21.
double Contrast(QRgb a, QRgb b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Reads the colour set in the palette, not painted pixels, so the widget does not need to be
// shown.
QColor TextColour(const QWidget* widget) {
    return widget->palette().color(QPalette::WindowText);
}

}  // namespace

class SkinsTest : public QObject {
    Q_OBJECT

private:
    // Start rebuilds the form and the dialogs for each test, and cleanup drops them all.
    std::unique_ptr<test::TempDir> dir_;
    std::unique_ptr<TPelnatroMainForm> form_;
    test::MainFormParts Ui() const { return test::MainFormParts(*form_); }
    std::unique_ptr<TPelnatroAbout> about_;
    std::unique_ptr<TPelnatroError> error_;
    std::unique_ptr<TPelnatroClose> close_;

    // Start-up as the program runs it: stage 1 before the windows, stage 2 after the
    // dialogs are set.
    void Start(const std::string& storedSkin = "") {
        ApplySkin(Skin::Blue);  // the design-time look, whatever a test before left
        // Stage 1 runs before any window exists, as it does in the program.
        SkinStage1(storedSkin);
        form_ = std::make_unique<TPelnatroMainForm>(dir_->path());
        form_->StartBrowser(LoadTextFile(*dir_ / "DataTV.xml"));
        about_ = std::make_unique<TPelnatroAbout>(form_->Look());
        error_ = std::make_unique<TPelnatroError>(form_->Look());
        close_ = std::make_unique<TPelnatroClose>(form_->Look());
        // The dialogs are handed over before stage 2, so that stage 2 can restyle them.
        form_->SetDialogs(about_.get(), error_.get(), close_.get());
        form_->SkinStage2(storedSkin);
    }
    // The stored "skin" value: the tests expect "1" after a switch to black and "0" after a switch
    // back to blue.
    std::string StoredSkin() const { return CSettings(dir_->path()).ReadValue("skin"); }
    void CompareGlyphs(const std::array<int, 5>& expected) {
        // buttons[i] is compared with glyph expected[i], so the expected arrays follow this order;
        // a failure names the button.
        const std::array<QToolButton*, 5> buttons = {Ui().SB1, Ui().SB4, Ui().SB2, Ui().SB3,
                                                     Ui().SB5};
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            QVERIFY2(Picture(buttons[i]->icon()) == Glyph(expected[i]),
                     qPrintable(buttons[i]->objectName()));
        }
    }

private slots:
    void init() {
        dir_ = test::SampleCatalogueFolder();
        // Each test gets a fresh folder holding a copy of Vista.ico, which the black skin's stage
        // 2 loads.
        test::WriteFile(*dir_ / "Vista.ico",
                        test::ReadFile(test::SourceDir() / "resources" / "Vista.ico"));
    }
    void cleanup() {
        // The form goes first, because it was given raw pointers to the three dialogs.
        form_.reset();
        about_.reset();
        error_.reset();
        close_.reset();
        dir_.reset();
    }

    void colourValuesAreWrittenBlueByteHighest() {
        // ColourFromBgr reads a value whose highest byte is blue, as the test name says.
        QCOMPARE(ColourFromBgr(kBlueTextBgr), QColor("#215EAF"));
        QCOMPARE(ColourFromBgr(kNavyBgr), QColor("#000080"));
        QCOMPARE(QColor::fromRgb(kBlueColours.panel), QColor("#DCE8F7"));
    }

    void startWithoutStoredSkinIsBlue() {
        Start();
        QCOMPARE(CurrentSkin(), Skin::Blue);
        QCOMPARE(CurrentSkin(), Skin::Blue);
        // Checking the wrong entry by hand shows that aboutToShow sets both checks from the
        // current skin again.
        Ui().Vista1->setChecked(true);
        Ui().SettingsPopupMenu->aboutToShow();
        QVERIFY(Ui().Classic1->isChecked());
        QVERIFY(!Ui().Vista1->isChecked());
        // The built-in colours: blue labels, the about box's dark blue, not navy.
        QCOMPARE(TextColour(Ui().ChannelsHeader), ColourFromBgr(kBlueTextBgr));
        QCOMPARE(TextColour(about_->findChild<QLabel*>("LB1")), ColourFromBgr(kBlueTextBgr));
        QCOMPARE(TextColour(about_->findChild<QLabel*>("HelpLink")), ColourFromBgr(kAboutTextBgr));
        QVERIFY(!about_->findChild<QLabel*>("Image2")->isVisibleTo(about_.get()));
        // The blue layout of the confirmation dialog, used for comparison with the black cases.
        QCOMPARE(close_->findChild<QPushButton*>("OkButton")->x(), 45);
        QCOMPARE(close_->width(), 252);
        CompareGlyphs({0, 2, 4, 6, 8});
        QCOMPARE(form_->TrayIcon()->data().iconResource, QString(pictures::kIconBlue));
    }

    void blackStoresTheSkinAndChangesEveryPart() {
        Start();
        // Triggering the menu action switches the skin and writes it to the settings in the same
        // step.
        Ui().Vista1->trigger();
        QCOMPARE(StoredSkin(), std::string("1"));
        QCOMPARE(CurrentSkin(), Skin::Black);
        QCOMPARE(qApp->styleSheet(), SkinStyleSheet(kBlackColours, Skin::Black));
        QCOMPARE(CurrentSkin(), Skin::Black);
        QCOMPARE(TextColour(Ui().ChannelsHeader), QColor(Qt::black));
        for (QLabel* label :
             {about_->findChild<QLabel*>("LB1"), about_->findChild<QLabel*>("About_Version"),
              about_->findChild<QLabel*>("HelpLink")}) {
            QCOMPARE(TextColour(label), QColor(Qt::white));
        }
        QVERIFY(about_->findChild<QLabel*>("Image2")->isVisibleTo(about_.get()));
        QCOMPARE(TextColour(error_->findChild<QLabel*>("LB")), QColor(Qt::black));
        QCOMPARE(TextColour(error_->findChild<QLabel*>("LB2")), QColor(Qt::black));
        QVERIFY(error_->findChild<QLabel*>("Image2")->isVisibleTo(error_.get()));
        QCOMPARE(TextColour(close_->findChild<QLabel*>("LB")), QColor(Qt::black));
        QVERIFY(close_->findChild<QLabel*>("Image2")->isVisibleTo(close_.get()));
        // A switch by menu widens the confirmation but leaves its buttons where they were.
        QCOMPARE(close_->width(), 260);
        QCOMPARE(close_->findChild<QPushButton*>("OkButton")->x(), 45);
        QCOMPARE(close_->findChild<QPushButton*>("CancelButton")->x(), 140);
        CompareGlyphs({1, 3, 5, 7, 9});
        QCOMPARE(form_->TrayIcon()->data().iconResource, QString(pictures::kIconBlack));
        QCOMPARE(form_->TrayIcon()->data().toolTip, QString("Pelnatro"));
        Ui().Classic1->setChecked(true);
        Ui().SettingsPopupMenu->aboutToShow();
        QVERIFY(Ui().Vista1->isChecked());
    }

    // After black then blue, the about labels become navy, not the colours from a blue start-up.
    void blackThenBlueMakesTheAboutLabelsNavy() {
        Start();
        Ui().Vista1->trigger();
        Ui().Classic1->trigger();
        QCOMPARE(StoredSkin(), std::string("0"));
        QCOMPARE(CurrentSkin(), Skin::Blue);
        QCOMPARE(qApp->styleSheet(), SkinStyleSheet(kBlueColours, Skin::Blue));
        for (QLabel* label :
             {about_->findChild<QLabel*>("LB1"), about_->findChild<QLabel*>("About_Version"),
              about_->findChild<QLabel*>("HelpLink")}) {
            QCOMPARE(TextColour(label), QColor("#000080"));
        }
        QVERIFY(!about_->findChild<QLabel*>("Image2")->isVisibleTo(about_.get()));
        QCOMPARE(TextColour(error_->findChild<QLabel*>("LB")), ColourFromBgr(kBlueTextBgr));
        QCOMPARE(TextColour(close_->findChild<QLabel*>("LB")), ColourFromBgr(kBlueTextBgr));
        QCOMPARE(TextColour(Ui().ChannelsHeader), ColourFromBgr(kBlueTextBgr));
        QCOMPARE(CurrentSkin(), Skin::Blue);
        CompareGlyphs({0, 2, 4, 6, 8});
        QCOMPARE(form_->TrayIcon()->data().iconResource, QString(pictures::kIconBlue));
    }

    // A skin switch whose save fails tells why and leaves the window in the new skin; the
    // failure does not leave the menu's handler.
    void failedSkinSaveIsReportedAndTheSkinStays() {
        Start();
        const fs::path file = *dir_ / "settings.xml";
        // A directory in place of settings.xml makes the save fail.
        fs::remove(file);
        fs::create_directory(file);  // the settings cannot be written now
        QString message;
        // Reschedules itself until the message box is the active modal widget. The lambda captures
        // its own std::function by reference for this, so closeBox must outlive the timer calls.
        std::function<void()> closeBox = [&message, &closeBox] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) {
                QTimer::singleShot(0, qApp, closeBox);  // not open yet
                return;
            }
            message = box->text();
            box->close();
        };
        QTimer::singleShot(0, qApp, closeBox);
        // The box opens inside the trigger's handler, and its modal loop runs the scheduled
        // closeBox, so trigger returns only after the box is closed.
        Ui().Vista1->trigger();
        QVERIFY2(message.contains("settings.xml"), qPrintable(message));
        QCOMPARE(CurrentSkin(), Skin::Black);
        CompareGlyphs({1, 3, 5, 7, 9});
        Ui().SettingsPopupMenu->aboutToShow();
        QVERIFY(Ui().Vista1->isChecked());
    }

    void theRecordButtonShowsStopWhileRecording() {
        Start();
        // With recording active, the last button shows glyph 11 in black and 10 in blue, instead
        // of 9 and 8.
        form_->Playback().State().recordingActive = true;
        Ui().Vista1->trigger();
        CompareGlyphs({1, 3, 5, 7, 11});
        Ui().Classic1->trigger();
        CompareGlyphs({0, 2, 4, 6, 10});
    }

    void startWithBlackRunsBothStages() {
        Start("1");
        QCOMPARE(CurrentSkin(), Skin::Black);
        QCOMPARE(qApp->styleSheet(), SkinStyleSheet(kBlackColours, Skin::Black));
        QCOMPARE(CurrentSkin(), Skin::Black);
        QCOMPARE(form_->TrayIcon()->data().iconResource, QString(pictures::kIconBlack));
        QCOMPARE(TextColour(Ui().ChannelsHeader), QColor(Qt::black));
        QCOMPARE(TextColour(about_->findChild<QLabel*>("LB1")), QColor(Qt::white));
        QCOMPARE(TextColour(error_->findChild<QLabel*>("LB2")), QColor(Qt::black));
        // These positions differ from those after a menu switch (45 and 140), while the width is
        // the same 260.
        QCOMPARE(close_->findChild<QPushButton*>("OkButton")->x(), 40);
        QCOMPARE(close_->findChild<QPushButton*>("CancelButton")->x(), 135);
        QCOMPARE(close_->width(), 260);
        CompareGlyphs({1, 3, 5, 7, 9});
        // The application's icon is the icon file's: it holds the sizes of Vista.ico.
        const QList<QSize> sizes = QApplication::windowIcon().availableSizes();
        // The application's icon must have both the 16x16 and the 48x48 sizes.
        QVERIFY(sizes.contains(QSize(16, 16)) && sizes.contains(QSize(48, 48)));
        Ui().SettingsPopupMenu->aboutToShow();
        QVERIFY(Ui().Vista1->isChecked());
    }

    void stagesIgnoreEveryValueButOne() {
        // Only exactly "1" selects black: an empty value, "0", "2", "true" and " 1" all leave
        // blue, and SkinStage1 returns false.
        for (const char* stored : {"", "0", "2", "true", " 1"}) {
            ApplySkin(Skin::Blue);
            QVERIFY(!SkinStage1(stored));
            QCOMPARE(CurrentSkin(), Skin::Blue);
        }
        fs::remove(*dir_ / "Vista.ico");
        // With "0", stage 2 does not need Vista.ico, so its absence raises no error.
        Start("0");  // no icon file is needed for the blue skin
        QCOMPARE(CurrentSkin(), Skin::Blue);
        QCOMPARE(close_->findChild<QPushButton*>("OkButton")->x(), 45);
    }

    void stageTwoWithoutTheIconFileRaisesTheFileError() {
        for (const char* broken : {"", "not an icon"}) {
            fs::remove(*dir_ / "Vista.ico");
            // The empty entry leaves the file missing; the other writes a file that is not an
            // icon.
            if (*broken != '\0') {
                test::WriteFile(*dir_ / "Vista.ico", broken);
            }
            ApplySkin(Skin::Blue);
            // Stage 1 accepts "1" without the file; only stage 2 reads it, and it must throw
            // FileError naming that path.
            QVERIFY(SkinStage1("1"));
            form_ = std::make_unique<TPelnatroMainForm>(dir_->path());
            try {
                form_->SkinStage2("1");
                QFAIL("no error");
            } catch (const FileError& failure) {
                QCOMPARE(failure.file(), *dir_ / "Vista.ico");
            }
            form_.reset();
        }
    }

    // One style sheet on the application paints the main window, the dialogs and the
    // menus in the table's colours.
    void oneStyleSheetPaintsEveryWindowKind() {
        Start();
        // The form is made large enough that the sampled points fall inside each widget.
        form_->resize(900, 700);
        for (const Skin skin : {Skin::Black, Skin::Blue}) {
            (skin == Skin::Black ? Ui().Vista1 : Ui().Classic1)->trigger();
            const SkinColours& colours = ColoursOf(skin);
            QCOMPARE(PixelOf(Ui().Panel2, QPoint(150, 40)), colours.panel);
            QCOMPARE(PixelOf(close_.get(), QPoint(240, 90)), colours.dialog);
            QCOMPARE(PixelOf(error_.get(), QPoint(330, 90)), colours.dialog);
            for (QMenu* menu : {Ui().SettingsPopupMenu, Ui().PopupMenu1, Ui().FavoritesPopupMenu,
                                Ui().PopupMenuHelp}) {
                // Polishing and sizing a menu that is never shown lets grab paint it with the
                // application's style sheet.
                menu->ensurePolished();
                menu->adjustSize();
                // The sample is taken 2 px inside the right edge at mid height, away from item
                // text.
                QCOMPARE(PixelOf(menu, QPoint(menu->width() - 2, menu->height() / 2)),
                         colours.menu);
            }
            QCOMPARE(PixelOf(Ui().WMP, QPoint(5, 5)), colours.video);
        }
    }

    // The highlighted item of a drop-down list shows the selection colours, its text
    // readable on them.
    void highlightedDropDownItemIsReadable() {
        Start();
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        for (const Skin skin : {Skin::Blue, Skin::Black}) {
            (skin == Skin::Black ? Ui().Vista1 : Ui().Classic1)->trigger();
            const SkinColours& colours = ColoursOf(skin);
            // The skin table's own selection colours must reach a contrast of 4.5.
            QVERIFY(Contrast(colours.selection, colours.selectionText) >= 4.5);
            FilterComboBox* box = Ui().CntrCb;
            box->showPopup();
            QAbstractItemView* view = box->view();
            QTRY_VERIFY(view->isVisible());
            // Row 1 is made current so that it is drawn highlighted.
            const QModelIndex item = view->model()->index(1, 0);
            view->setCurrentIndex(item);
            const QImage shot = view->viewport()->grab(view->visualRect(item)).toImage();
            // Counts each opaque pixel colour in the item's rectangle; the most frequent colour is
            // taken as the background.
            std::map<QRgb, int> counts;
            for (int y = 0; y < shot.height(); ++y) {
                for (int x = 0; x < shot.width(); ++x) {
                    ++counts[shot.pixel(x, y) | 0xFF000000u];
                }
            }
            const auto background =
                std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                    return a.second < b.second;
                })->first;
            QCOMPARE(QColor(background), QColor(colours.selection));
            // The text shows as the colour with the highest contrast against the background, so
            // the best ratio over all colours must reach 4.5.
            double best = 0;
            for (const auto& [rgb, count] : counts) {
                best = std::max(best, Contrast(rgb, background));
            }
            QVERIFY2(best >= 4.5, qPrintable(QString::number(best)));
            box->hidePopup();
        }
    }

    // The list mode boxes' marks read on the panel in both skins: a ring that stands out
    // from the panel, the field colour inside, and a dot in the chosen one.
    void modeMarksAreReadable() {
        Start();
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        for (const Skin skin : {Skin::Black, Skin::Blue}) {
            // The parts are taken once per skin, after the previous skin's switch.
            const test::MainFormParts ui = Ui();
            (skin == Skin::Black ? ui.Vista1 : ui.Classic1)->trigger();
            const SkinColours& colours = ColoursOf(skin);
            ui.RB2->click();
            QVERIFY(ui.RB2->isChecked() && !ui.RB1->isChecked());
            for (QRadioButton* box : {ui.RB1, ui.RB2, ui.RB3}) {
                QStyleOptionButton option;
                option.initFrom(box);
                const QRect mark =
                    box->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, box);
                const QImage shot = box->grab().toImage();
                const QRgb centre = shot.pixel(mark.center()) | 0xFF000000u;
                double ring = 0;
                // Scans the middle row from the mark's left edge to its centre; the highest
                // contrast against the panel is taken as the ring's.
                for (int x = mark.left(); x < mark.center().x(); ++x) {
                    ring = std::max(ring, Contrast(shot.pixel(x, mark.center().y()) | 0xFF000000u,
                                                   colours.panel));
                }
                const QString what = box->objectName() + (skin == Skin::Black ? " black" : " blue");
                QVERIFY2(ring >= 3.0, qPrintable(what + " ring " + QString::number(ring)));
                // The checked box must have a dot that differs from the field colour; an unchecked
                // centre must equal the field colour exactly.
                if (box->isChecked()) {
                    QVERIFY2(Contrast(centre, colours.field) >= 3.0, qPrintable(what));
                } else {
                    QCOMPARE(QColor(centre), QColor(colours.field));
                }
            }
        }
    }

    // At its smallest the window keeps the side panel's controls apart and whole.
    void smallestWindowKeepsEveryControlUsable() {
        Start();
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        // A request of 100x100 is raised to the minimum size.
        form_->resize(100, 100);
        QCOMPARE(form_->size(),
                 QSize(TPelnatroMainForm::kMinimumWidth, TPelnatroMainForm::kMinimumHeight));
        // The panel's height follows the resize only after layout, so it is polled.
        QTRY_COMPARE(Ui().Panel2->height(), TPelnatroMainForm::kMinimumHeight);
        const QRect list = Ui().ChannelList->geometry();
        // The list must be at least 60 px high, enough for three 20 px rows.
        QVERIFY(list.height() >= 3 * 20);
        QVERIFY(list.top() > Ui().LngCb->geometry().bottom());
        const std::array<QToolButton*, 4> buttons = {Ui().SB1, Ui().SB4, Ui().SB2, Ui().SB3};
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            const QRect place = buttons[i]->geometry();
            QVERIFY(Ui().Panel2->rect().contains(place));
            // Each button sits inside the panel, below the list, and does not overlap the one
            // before it.
            QVERIFY(place.top() > list.bottom());
            if (i > 0) {
                QVERIFY(!place.intersects(buttons[i - 1]->geometry()));
            }
        }
        QVERIFY(Ui().WMP->width() > 0);
    }

    void collapsedPanelHidesItsControls() {
        Start();
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        // Whether the last button is visible depends on state, so its visibility is remembered and
        // compared after expanding.
        const bool recordShown = Ui().SB5->isVisibleTo(Ui().Panel2);
        form_->Image4Click();
        QCOMPARE(Ui().Panel2->width(), TPelnatroMainForm::kCollapsedPanelWidth);
        for (QWidget* child : Ui().Panel2->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            const bool handle = child == Ui().Image3 || child == Ui().Image4;
            // While collapsed, only Image3 and Image4 stay visible among the panel's direct
            // children.
            QCOMPARE(child->isVisibleTo(Ui().Panel2), handle);
        }
        form_->Image4Click();
        for (QWidget* shown :
             {static_cast<QWidget*>(Ui().CntrCb), static_cast<QWidget*>(Ui().RB1),
              static_cast<QWidget*>(Ui().SB1), static_cast<QWidget*>(Ui().ChannelList),
              static_cast<QWidget*>(Ui().imgBanner)}) {
            QVERIFY2(shown->isVisibleTo(Ui().Panel2), qPrintable(shown->objectName()));
        }
        QCOMPARE(Ui().SB5->isVisibleTo(Ui().Panel2), recordShown);
        // Expanding brings the listed controls back but leaves Image1 hidden.
        QVERIFY(!Ui().Image1->isVisibleTo(Ui().Panel2));
    }

    void singleClickOnTheTrayIconRestoresTheWindow() {
        Start();
        form_->showMinimized();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()) || form_->isMinimized());
        // A single Trigger is enough to restore a minimized window, so that it is visible and no
        // longer minimized.
        form_->TrayIcon()->HandleTrayMessage(QSystemTrayIcon::Trigger, QPoint());
        QVERIFY(form_->isVisible());
        QVERIFY(!form_->isMinimized());
    }
};

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    SkinsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "skins_guitest.moc"
