// The options dialog: the recorder folder stored on OK and only then, the folder chooser,
// the texts and the resize rules.

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <regex>
#include <string>

#include "core/settings/Settings.h"
#include "gui/dialogs/Options.h"
#include "support/TestSupport.h"

using namespace pelnatro;
using namespace pelnatro::test;
namespace fs = std::filesystem;

// Each slot works in its own temporary folder, so a settings.xml written by one slot is never read
// by another.
class OptionsTest : public QObject {
    Q_OBJECT

private slots:
    void okStoresTheFolderAsTyped() {
        TempDir dir;
        // The dialog is given only a folder; reading it back later through a new CSettings on that
        // folder shows the value reached the disk, not just memory.
        TPelnatroOptions dialog(dir.path());
        dialog.SetRecordFolder("/home/u/Vidéos/Pelnatro");
        dialog.show();
        QTest::mouseClick(dialog.findChild<QPushButton*>("OKButton"), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
        CSettings settings(dir.path());
        // Stored byte for byte, including the non-ASCII é.
        QCOMPARE(settings.ReadValue("Recorder"), std::string("/home/u/Vidéos/Pelnatro"));
        // Typed, not checked: the folder need not exist.
        QVERIFY(!std::filesystem::exists("/home/u/Vidéos/Pelnatro"));
    }

    // The window's store: what the dialog stored stays through the window's later saves.
    void okStoresIntoTheCallersStore() {
        TempDir dir;
        CSettings windowSettings(dir.path());
        {
            // The dialog writes through the window's own CSettings, and the inner scope destroys
            // it before the window writes, so the checks below show that a later write through the
            // window keeps the folder.
            TPelnatroOptions dialog(windowSettings);
            dialog.SetRecordFolder("/rec/chosen");
            // OKButtonClick returns the folder it stored, here the one just set.
            QCOMPARE(dialog.OKButtonClick(), std::string("/rec/chosen"));
        }
        windowSettings.WriteValue("skin", "1");
        CSettings stored(dir.path());
        QCOMPARE(stored.ReadValue("Recorder"), std::string("/rec/chosen"));
        QCOMPARE(stored.ReadValue("skin"), std::string("1"));
    }

    void okReturnsTheFolderEvenWhenItCannotBeStored() {
        TempDir dir;
        // The settings folder exists while the dialog is built.
        const std::filesystem::path folder = dir / "settings";
        std::filesystem::create_directories(folder);
        TPelnatroOptions dialog(folder);
        // The settings folder is gone: saving fails, and the failure is swallowed.
        std::filesystem::remove_all(folder);
        // A regular file now sits at the settings folder's path, so nothing can be written beneath
        // it.
        WriteFile(folder, "a file now");
        dialog.SetRecordFolder("/rec");
        // The folder is still returned and the dialog still counts as accepted, with no error
        // raised.
        QCOMPARE(dialog.OKButtonClick(), std::string("/rec"));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void anEmptyFolderIsStoredEmpty() {
        TempDir dir;
        TPelnatroOptions dialog(dir.path());
        dialog.SetRecordFolder("");
        QCOMPARE(dialog.OKButtonClick(), std::string());
        const std::string file = ReadFile(dir / "settings.xml");
        // Either empty spelling of the Recorder element passes; the whole file is printed if
        // neither matches.
        QVERIFY2(std::regex_search(file, std::regex("<Recorder ?/>|<Recorder></Recorder>")),
                 file.c_str());
    }

    void cancelStoresNothing() {
        TempDir dir;
        TPelnatroOptions dialog(dir.path());
        // Read after construction, so anything the constructor writes is part of the baseline; the
        // whole file must be unchanged after the cancel.
        const std::string before = ReadFile(dir / "settings.xml");
        dialog.SetRecordFolder("/elsewhere");
        dialog.show();
        QTest::mouseClick(dialog.findChild<QPushButton*>("CANCELButton"), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!dialog.isVisible());
        QCOMPARE(ReadFile(dir / "settings.xml"), before);
    }

    void theChosenFolderLandsInTheEdit() {
        TempDir dir;
        TPelnatroOptions dialog(dir.path());
        dialog.SetRecordFolder("/start");
        QWidget* askedParent = nullptr;
        QString askedTitle;
        QString askedStart;
        // A folder still to be made, in a folder that takes files.
        const QString chosen = QString::fromStdString((dir.path() / "chosen" / "folder").string());
        QString answer = chosen;
        // Replaces the real folder dialog; everything is captured by reference, so clearing answer
        // later changes what the second call returns.
        dialog.SetFolderChooser([&](QWidget* parent, const QString& title, const QString& start) {
            askedParent = parent;
            askedTitle = title;
            askedStart = start;
            return answer;
        });
        QTest::mouseClick(dialog.findChild<QPushButton*>("BrowseSB"), Qt::LeftButton);
        // The chooser is parented to the dialog, titled "Select folder" and opened at the edit's
        // current text.
        QCOMPARE(askedParent, &dialog);
        QCOMPARE(askedTitle, QString("Select folder"));
        QCOMPARE(askedStart, QString("/start"));
        QCOMPARE(dialog.findChild<QLineEdit*>("RecordFolder")->text(), chosen);
        QVERIFY(dialog.findChild<QLabel*>("FolderNote")->isHidden());

        // Cancelling the chooser leaves the edit as it was.
        answer.clear();
        // An empty answer counts as a cancelled chooser.
        QTest::mouseClick(dialog.findChild<QPushButton*>("BrowseSB"), Qt::LeftButton);
        QCOMPARE(dialog.findChild<QLineEdit*>("RecordFolder")->text(), chosen);
        // OK returns the chosen folder, which was left in place by the cancelled second choice.
        QCOMPARE(dialog.OKButtonClick(), chosen.toStdString());
    }

    // A chosen folder that cannot hold recordings is refused then, with the reason, and
    // the edit keeps its folder; a good choice afterwards clears the reason.
    void aFolderThatTakesNoFilesIsRefusedWhenChosen() {
        TempDir dir;
        // A regular file, used below both as a folder and as a parent of one.
        const fs::path file = dir.path() / "file.txt";
        WriteFile(file, "x");
        struct Case {
            QString folder;
            QString reason;
        };
        // Four ways to fail: a folder that takes no files, a missing path beneath it, a regular
        // file, and a path below a regular file; only the text up to the reason is compared, since
        // more detail may follow the "(".
        const Case cases[] = {
            {"/proc", "no file can be created in it ("},
            {"/proc/sub/folder", "no file can be created in it ("},
            {QString::fromStdString(file.string()), "it is not a folder"},
            {QString::fromStdString((file / "below").string()), "it is not a folder"},
        };
        TPelnatroOptions dialog(dir.path());
        dialog.SetRecordFolder("/start");
        dialog.show();
        QString answer;
        dialog.SetFolderChooser([&](QWidget*, const QString&, const QString&) { return answer; });
        for (const Case& c : cases) {
            answer = c.folder;
            // BrowseSBClick is called directly, with the dialog shown so that the note's
            // visibility means something.
            dialog.BrowseSBClick();
            QCOMPARE(dialog.findChild<QLineEdit*>("RecordFolder")->text(), QString("/start"));
            QVERIFY(dialog.findChild<QLabel*>("FolderNote")->isVisible());
            const QString note = dialog.findChild<QLabel*>("FolderNote")->text();
            QVERIFY2(note.startsWith("The folder \"" + c.folder +
                                     "\" cannot hold recordings: " + c.reason),
                     qPrintable(note));
            // The reason is readable: inside the dialog, every line of it.
            QVERIFY(dialog.findChild<QWidget*>("ControlPanel1")
                        ->rect()
                        .contains(dialog.findChild<QLabel*>("FolderNote")->geometry()));
            // heightForWidth at the note's own width is the height its wrapped text needs; being
            // no more than its height means no line is cut off.
            QVERIFY(dialog.findChild<QLabel*>("FolderNote")
                        ->heightForWidth(dialog.findChild<QLabel*>("FolderNote")->width()) <=
                    dialog.findChild<QLabel*>("FolderNote")->height());
        }
        // The temporary folder itself is a good choice.
        answer = QString::fromStdString(dir.path().string());
        dialog.BrowseSBClick();
        QCOMPARE(dialog.findChild<QLineEdit*>("RecordFolder")->text(), answer);
        QVERIFY(dialog.findChild<QLabel*>("FolderNote")->isHidden());
    }

    void textsAndLayout() {
        TempDir dir;
        TPelnatroOptions dialog(dir.path());
        QCOMPARE(dialog.windowTitle(), QString("Options"));
        // The design size, which is also the first size tried in the loop below.
        QCOMPARE(dialog.size(), QSize(696, 179));
        QCOMPARE(dialog.findChild<QTreeWidget*>("OptionsTree")->topLevelItemCount(), 1);
        QCOMPARE(dialog.findChild<QTreeWidget*>("OptionsTree")->topLevelItem(0)->text(0),
                 QString("Output Folder"));
        QCOMPARE(dialog.findChild<QPushButton*>("OKButton")->text(), QString("OK"));
        QCOMPARE(dialog.findChild<QPushButton*>("CANCELButton")->text(), QString("CANCEL"));
        QCOMPARE(dialog.findChild<QPushButton*>("BrowseSB")->text(), QString("..."));
        QCOMPARE(dialog.findChild<QPushButton*>("BrowseSB")->toolTip(), QString("Browse"));

        // SetTexts order: OK caption, cancel caption, tree item, then the browse tooltip; the
        // "..." caption is not among them.
        dialog.SetTexts({"OK", "ABBRECHEN", "Ausgabeordner", "Durchsuchen"});
        QCOMPARE(dialog.findChild<QPushButton*>("CANCELButton")->text(), QString("ABBRECHEN"));
        QCOMPARE(dialog.findChild<QTreeWidget*>("OptionsTree")->topLevelItem(0)->text(0),
                 QString("Ausgabeordner"));
        QCOMPARE(dialog.findChild<QPushButton*>("BrowseSB")->toolTip(), QString("Durchsuchen"));

        // The panels: the tree at the left, the buttons along the bottom, the folder in
        // the rest; the buttons keep to the right and the edit stretches.
        dialog.show();
        // Worked at 696 by 179: panel 578, OK at x 456, cancel at 576, edit 533 wide, BrowseSB at
        // 543, ending 10 pixels inside the panel; 500 by 150 is smaller than the design, so the
        // rules hold when shrinking too.
        for (const QSize size : {QSize(696, 179), QSize(900, 260), QSize(500, 150)}) {
            dialog.resize(size);
            QCOMPARE(dialog.findChild<QWidget*>("spSkinPanel1")->geometry(),
                     QRect(0, 0, 118, size.height() - 50));
            QCOMPARE(dialog.findChild<QWidget*>("spSkinPanel2")->geometry(),
                     QRect(0, size.height() - 50, size.width(), 50));
            QCOMPARE(dialog.findChild<QWidget*>("ControlPanel1")->geometry(),
                     QRect(118, 0, size.width() - 118, size.height() - 50));
            QCOMPARE(dialog.findChild<QPushButton*>("OKButton")->geometry(),
                     QRect(size.width() - 240, 13, 93, 25));
            QCOMPARE(dialog.findChild<QPushButton*>("CANCELButton")->geometry(),
                     QRect(size.width() - 120, 13, 93, 25));
            const int panel = size.width() - 118;
            QCOMPARE(dialog.findChild<QLineEdit*>("RecordFolder")->geometry(),
                     QRect(5, 10, panel - 45, 18));
            QCOMPARE(dialog.findChild<QPushButton*>("BrowseSB")->geometry(),
                     QRect(panel - 35, 7, 25, 18));
        }
    }
};

// An explicit main with a QApplication; qExec runs every private slot, and its result becomes the
// exit code.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    OptionsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "options_guitest.moc"
