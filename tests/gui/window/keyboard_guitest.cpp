// The window's keys, its "Keyboard shortcuts" box, the volume, mute and last channel kept
// in settings.xml across a restart, and a dead channel leaving nothing behind; the real
// player module plays into null outputs.

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <memory>

#include "app/ProgramHelp.h"
#include "core/channels/RowMarks.h"
#include "core/settings/Settings.h"
#include "core/settings/TextTable.h"
#include "gui/dialogs/ShortcutsBox.h"
#include "gui/playback/KeyboardControl.h"
#include "gui/player/ModuleLoader.h"
#include "gui/player/PlayerArea.h"
#include "gui/window/ChannelDropArea.h"
#include "gui/window/ChannelListModel.h"
#include "gui/window/ChannelListView.h"
#include "gui/window/MainFormControls.h"
#include "gui/window/Unit1.h"
#include "modules/api/MediaPlayer.h"
#include "support/LoopbackServer.h"
#include "support/MainFormParts.h"
#include "support/MainFormSetup.h"
#include "support/TestSupport.h"

using namespace pelnatro;
namespace fs = std::filesystem;

// Qt Test runs each private slot as a test, calling init before it and cleanup after it, so every
// test starts from a fresh copy of the sample catalogue folder and a new window, and settings
// written in one test never reach the next.
class KeyboardTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::TempDir> dir_;
    // Resetting this destroys the window; the restart test reads the stored volume and mute from
    // the folder only after that reset.
    std::unique_ptr<TPelnatroMainForm> form_;
    test::MainFormParts Ui() const { return test::MainFormParts(*form_); }

    // The window must be active before any key is sent, or the keys would land elsewhere; a
    // ModuleError from loading the player fails the test with its message instead of escaping into
    // the test runner.
    void Create() {
        form_ = test::StartedMainForm(dir_->path());
        form_->show();
        form_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
        try {
            form_->LoadPlayer();
        } catch (const ModuleError& error) {
            QFAIL(error.what());
        }
    }
    MediaPlayer* Player() const { return form_->Player().Player(); }
    ChannelListView* List() const { return Ui().ChannelList; }
    // Counts the rows of the whole model, not only those a view shows.
    int Rows() const { return static_cast<int>(form_->Browser().Model().Names().size()); }
    // Opens the settings read-only on each call, so it sees whatever the window has written to the
    // folder up to that moment.
    std::string Stored(std::string_view key) const {
        return CSettings(dir_->path(), SettingsAccess::ReadOnly).ReadValue(key);
    }
    // Focus can take effect only once events are processed, so the key waits until the target
    // really holds it; otherwise the key would go to the widget focused before.
    void Key(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        target->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), target);
        QTest::keyClick(target, key, modifiers);
    }

private slots:
    void init() { dir_ = test::SampleCatalogueFolder(); }
    void cleanup() {
        form_.reset();
        dir_.reset();
    }

    // A name and a link whose real text holds "&amp;" (stored "&amp;amp;") are shown, put
    // in the caption and played decoded once.
    void aNameHoldingAnEntityIsShownAndPlayedAsStored() {
        // Written before Create so the window loads it; "&amp;amp;" in the file decodes once,
        // leaving the text "&amp;" in the name and the link.
        test::WriteFile(*dir_ / "favourites.xml",
                        "<Record><ID>90</ID><name>Tom &amp;amp; Jerry</name>"
                        "<link>http://127.0.0.1:9/live?a=1&amp;amp;b=2</link><description/>"
                        "<typeChannel>0</typeChannel><status>True</status></Record>\r\n");
        Create();
        Ui().RB3->click();
        ChannelListModel& rows = form_->Browser().Model();
        // Row 0 is the single favourite, shown with one decoding only.
        QCOMPARE(rows.data(rows.index(0)).toString(), QString("Tom &amp; Jerry"));
        form_->Playback().PlayRow(0);
        QCOMPARE(Player()->URL(), QString("http://127.0.0.1:9/live?a=1&amp;b=2"));
        QVERIFY2(form_->windowTitle().endsWith(" : Tom &amp; Jerry"),
                 qPrintable(form_->windowTitle()));
    }

    // A channel whose link fails: once it is said, neither the caption, nor its row's mark,
    // nor the player's bar shows it as playing.
    void aDeadChannelLeavesNothingBehind() {
        // The server answers with a 404 and the body "gone", so playing the link fails.
        test::LoopbackServer gone({test::HttpAnswer(404, "text/plain", "gone")});
        test::WriteFile(*dir_ / "favourites.xml",
                        "<Record><ID>91</ID><name>Dead Channel</name><link>" + gone.Url("/dead") +
                            "</link><description/><typeChannel>0</typeChannel>"
                            "<status>True</status></Record>\r\n");
        Create();
        Ui().RB3->click();
        form_->Playback().PlayRow(0);
        QVERIFY(form_->windowTitle().endsWith(" : Dead Channel"));
        QCOMPARE(form_->MarkOf(0), static_cast<int>(kMarkPlaying));
        auto* bar = Player()->findChild<QLabel*>("caption");
        // The caption is set by hand so the test can see the failure clear it.
        form_->Player().SetCaption("Now: Something");
        // Waits up to 30 seconds for the failure to be reported and the playing row to drop to -1.
        QTRY_COMPARE_WITH_TIMEOUT(form_->Playback().State().playingRow, -1, 30000);
        // The title falls back to the favourites caption plus the version suffix, with no channel
        // name after it.
        QCOMPARE(form_->windowTitle().toStdString(),
                 std::string(texts::kCaptionFavourites) + std::string(texts::kVersionSuffix));
        QCOMPARE(form_->MarkOf(0), static_cast<int>(kMarkNone));
        QCOMPARE(bar->text(), QString());
        // The row stays selected: the next key goes on from it.
        QCOMPARE(List()->SelectedRow(), 0);
    }

    // Each key text in the map must parse as exactly one key combination, and a key press built
    // from it must read back as the same text, so every binding names a key the window can
    // recognise.
    void everyKeyOfTheMapIsAKeyTheDesktopSends() {
        for (const KeyBinding& binding : kKeyBindings) {
            const QString text = QString::fromUtf8(binding.key.data(), binding.key.size());
            const QKeySequence sequence =
                QKeySequence::fromString(text, QKeySequence::PortableText);
            QCOMPARE(sequence.count(), 1);
            const QKeyCombination combination = sequence[0];
            QKeyEvent press(QEvent::KeyPress, combination.key(), combination.keyboardModifiers());
            QCOMPARE(KeyboardControl::KeyText(press), text);
        }
        // The keypad Enter carries the keypad modifier, yet it reads as plain "Enter".
        QKeyEvent keypad(QEvent::KeyPress, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(KeyboardControl::KeyText(keypad), QStringLiteral("Enter"));
    }

    void theListPlaysWithItsKeysAndKeepsItsOwn() {
        Create();
        QVERIFY(Rows() >= 3);
        List()->SelectRow(1);
        // Return on the list plays the selected row.
        Key(List(), Qt::Key_Return);
        QCOMPARE(form_->Playback().State().playingRow, 1);
        QCOMPARE(form_->Playback().State().playingName, form_->Browser().Model().NameAt(1));
        QVERIFY(!Player()->URL().isEmpty());

        // Ctrl+Down plays the next row and moves the selection with it.
        Key(List(), Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(form_->Playback().State().playingRow, 2);
        QCOMPARE(List()->SelectedRow(), 2);
        Key(List(), Qt::Key_Up, Qt::ControlModifier);
        Key(List(), Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(form_->Playback().State().playingRow, 0);
        // From row 0, Ctrl+Up wraps to the last row.
        Key(List(), Qt::Key_Up, Qt::ControlModifier);  // round the top
        QCOMPARE(form_->Playback().State().playingRow, Rows() - 1);
        // Backspace: the channel played before, and back again.
        Key(List(), Qt::Key_Backspace);
        QCOMPARE(form_->Playback().State().playingRow, 0);
        Key(List(), Qt::Key_Backspace);
        QCOMPARE(form_->Playback().State().playingRow, Rows() - 1);

        // The list's own keys stay its own: Down moves the selection and plays nothing, a
        // letter searches instead of muting.
        List()->SelectRow(0);
        Key(List(), Qt::Key_Down);
        QCOMPARE(List()->SelectedRow(), 1);
        QCOMPARE(form_->Playback().State().playingRow, Rows() - 1);
        Key(List(), Qt::Key_M);
        QVERIFY(!Player()->Muted());
        // An open drop-down list takes every key.
        Ui().LngCb->showPopup();
        // The open flag is set through events, so it is waited for; while it holds, Ctrl+Down
        // plays nothing and the playing row stays the last one.
        QTRY_VERIFY(form_->Flags().dropDownOpen);
        Key(List(), Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(form_->Playback().State().playingRow, Rows() - 1);
        Ui().LngCb->hidePopup();
        QVERIFY(!form_->Flags().dropDownOpen);
        // A text line keeps its editing keys.
        auto* line = new QLineEdit(Ui().Panel2);
        line->show();
        Key(line, Qt::Key_A);
        Key(line, Qt::Key_Backspace);
        Key(line, Qt::Key_Space);
        // "a" then Backspace removes it and Space types a blank, so the text is a single space
        // only if the window took none of these three keys.
        QCOMPARE(line->text(), QStringLiteral(" "));
        QCOMPARE(form_->Playback().State().playingRow, Rows() - 1);
        // Still playing, so the Space typed in the line did not pause playback.
        QCOMPARE(form_->Controls().PlaybackStatus(), MprisTarget::Status::Playing);
        delete line;
    }

    void thePlayerKeysReachThePlayer() {
        Create();
        List()->SelectRow(0);
        Key(List(), Qt::Key_Return);
        // Space on the list toggles pause, then play.
        Key(List(), Qt::Key_Space);
        QCOMPARE(form_->Controls().PlaybackStatus(), MprisTarget::Status::Paused);
        Key(List(), Qt::Key_Space);
        QCOMPARE(form_->Controls().PlaybackStatus(), MprisTarget::Status::Playing);
        const int volume = Player()->Volume();
        Key(List(), Qt::Key_Right, Qt::ControlModifier);
        // One Ctrl+Right raises the volume by one step; two Ctrl+Left then leave it one step below
        // where it began.
        QCOMPARE(Player()->Volume(), volume + kVolumeStep);
        Key(List(), Qt::Key_Left, Qt::ControlModifier);
        Key(List(), Qt::Key_Left, Qt::ControlModifier);
        QCOMPARE(Player()->Volume(), volume - kVolumeStep);
        // Ctrl+M mutes even on the list, where a plain M starts a search instead.
        Key(List(), Qt::Key_M, Qt::ControlModifier);
        QVERIFY(Player()->Muted());
        // Outside the list the plain letter mutes too.
        Ui().WMP->setFocusPolicy(Qt::StrongFocus);
        Key(Ui().WMP, Qt::Key_M);
        QVERIFY(!Player()->Muted());
    }

    void theShortcutsBoxAndTheHelpListTheKeys() {
        Create();
        QAction* item = form_->Controls().Shortcuts1;
        QVERIFY(Ui().PopupMenuHelp->actions().contains(item));
        QCOMPARE(item->text(), QStringLiteral("Keyboard shortcuts"));
        item->trigger();
        TPelnatroShortcuts* box = form_->Controls().ShortcutsBox();
        QVERIFY(box != nullptr && box->isVisible());
        QCOMPARE(box->windowTitle(), item->text());
        // The box lists the same key help text the program help uses, with no indent and trimmed.
        QCOMPARE(box->findChild<QLabel*>("Keys")->text(),
                 QString::fromStdString(KeyHelpText("")).trimmed());
        box->findChild<QPushButton*>("OkButton")->click();
        QVERIFY(!box->isVisible());

        // Enter in the box closes it and plays nothing in the window behind it, whatever
        // control of the box has the focus.
        List()->SelectRow(1);
        for (QWidget* target : std::initializer_list<QWidget*>{
                 box->findChild<QPushButton*>("OkButton"), box->findChild<QLabel*>("Keys")}) {
            item->trigger();
            QVERIFY(box->isVisible());
            box->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(box));
            // A label takes no focus by default, so it is given strong focus to receive the
            // Return.
            target->setFocusPolicy(Qt::StrongFocus);
            Key(target, Qt::Key_Return);
            QTRY_VERIFY(!box->isVisible());
            // Row 1 is selected, yet nothing plays and the player has no link, so Return never
            // reached the list behind the box.
            QCOMPARE(form_->Playback().State().playingRow, -1);
            QVERIFY(Player()->URL().isEmpty());
        }
        // The command-line help holds the key help indented by two spaces.
        const std::string help = ProgramHelpText("/p", "/d");
        QVERIFY(help.find(KeyHelpText("  ")) != std::string::npos);

        // Switching the language retitles the menu items at once.
        form_->ApplyStartupLanguage("German");
        QCOMPARE(item->text(), QStringLiteral("Tastenkürzel"));
        QCOMPARE(form_->Controls().PlayLastChannel1->text(),
                 QStringLiteral("Letzten Sender beim Start abspielen"));
        form_->ApplyStartupLanguage("French");
        QCOMPARE(form_->Controls().PlayLastChannel1->text(),
                 QStringLiteral("Lire la dernière chaîne au démarrage"));
    }

    void volumeMuteAndTheLastChannelAreKeptAcrossARestart() {
        Create();
        // The option starts off in the sample folder.
        QVERIFY(!form_->Controls().PlayLastChannel1->isChecked());
        Player()->SetVolume(30);
        Player()->SetMuted(true);
        Ui().RB2->click();
        QVERIFY(Rows() >= 2);
        const std::string radio = form_->Browser().Model().NameAt(1);
        List()->SelectRow(1);
        // Double-clicking plays the selected radio row and stores it and its mode straight away,
        // before the window closes.
        form_->ChannelListListBoxDblClick();
        QCOMPARE(Stored(kLastChannelKey), radio);
        QCOMPARE(Stored(kLastChannelModeKey), std::string("2"));
        // Volume and mute are checked only after the window is destroyed.
        form_.reset();
        QCOMPARE(Stored(kVolumeKey), std::string("30"));
        QCOMPARE(Stored(kMutedKey), std::string("1"));

        // Restored into the new player; with "Play last channel at start" off nothing plays.
        Create();
        QCOMPARE(Player()->Volume(), 30);
        QVERIFY(Player()->Muted());
        // With the option off nothing plays, and the list opens on the first mode rather than the
        // stored radio mode.
        QVERIFY(Player()->URL().isEmpty());
        QVERIFY(Ui().RB1->isChecked());
        // Triggering the item turns the option on and stores "1" at once.
        form_->Controls().PlayLastChannel1->trigger();
        QCOMPARE(Stored(kPlayLastChannelKey), std::string("1"));
        Player()->SetMuted(false);
        form_.reset();
        // Unmuting is stored as "0" by the time the window is destroyed.
        QCOMPARE(Stored(kMutedKey), std::string("0"));

        // On: the radio list is shown and the stored channel plays, once the player exists.
        Create();
        // With the option on, the radio mode is restored, the stored channel plays and its row, 1,
        // is selected, with volume 30 and unmuted as last stored.
        QVERIFY(form_->Controls().PlayLastChannel1->isChecked());
        QVERIFY(Ui().RB2->isChecked());
        QCOMPARE(form_->Playback().State().playingName, radio);
        QCOMPARE(form_->Playback().State().playMode, static_cast<int>(kModeRadio));
        QCOMPARE(List()->SelectedRow(), 1);
        QVERIFY(!Player()->URL().isEmpty());
        QVERIFY(!Player()->Muted());
        QCOMPARE(Player()->Volume(), 30);
    }
};

// The application object must exist before any widget; qExec runs every private slot of the test
// object with init and cleanup around each.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    KeyboardTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "keyboard_guitest.moc"
