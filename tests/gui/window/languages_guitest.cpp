// The language menu and start-up's language step, on a real window with its dialogs, real
// localizer files and a real settings file in a fresh folder.

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "core/channels/Collation.h"
#include "core/settings/Applocalizer.h"
#include "core/settings/Settings.h"
#include "gui/dialogs/Aboutbox.h"
#include "gui/dialogs/Closeform.h"
#include "gui/dialogs/Errotbox.h"
#include "gui/dialogs/Options.h"
#include "gui/dialogs/ShortcutsBox.h"
#include "gui/playback/CMediaRecord.h"
#include "gui/player/ModuleLoader.h"
#include "gui/player/PlayerArea.h"
#include "gui/window/ChannelBrowser.h"
#include "gui/window/ChannelListModel.h"
#include "gui/window/FilterComboBox.h"
#include "gui/window/MainFormControls.h"
#include "gui/window/MainFormPorts.h"
#include "gui/window/Unit1.h"
#include "gui/window/WindowLanguage.h"
#include "modules/api/MediaPlayer.h"
#include "support/MainFormParts.h"
#include "support/TestSupport.h"
#include "support/TextEncodings.h"

using namespace pelnatro;
namespace fs = std::filesystem;

namespace {

// The keys in the order the texts are read back from the controls (ShownTexts).
const char* const kKeys[] = {
    "ChannelsHeader", "RB1",           "RB2",          "RB3",     "Skins",    "Blue",
    "Black",          "Options",       "Restore",      "Close",   "About",    "AddToFav",
    "DelFavor",       "DelAllFavor",   "Confirmation", "Exit",    "OkButton", "CancelButton",
    "ChannLoadInfo",  "CurChanUnvail", "TryLater",     "SB1Hint", "SB2Hint",  "SB3Hint",
    "SB4Hint",        "SB5Hint",       "ProductName",  "Version"};

// What the controls show before any language is applied.
const QStringList kBuiltIn{"Channels:",
                           "TV Channels",
                           "Radio Stations",
                           "Favorites",
                           "Skins",
                           "Blue",
                           "Black",
                           "Options",
                           "Restore",
                           "Close",
                           "About",
                           "Add to Favorites",
                           "Delete from Favorites",
                           "Delete ALL from Favorites",
                           " Confirmation",
                           "Do you want to exit?",
                           "OK",
                           "CANCEL",
                           " Channel loading information",
                           "Sorry, the current channel is temporary unavailable. ",
                           "Please, try again later.",
                           "Full screen",
                           "Settings",
                           "Help",
                           "Favorites",
                           "Record",
                           "Pelnatro & Radio Stations",
                           "Version  v. 4.8"};

// A language element whose every text is prefix followed by the key.
std::string LanguageElement(const std::string& language, const std::string& prefix) {
    // Builds one language element holding all 28 keys of kKeys, each text being the prefix
    // followed by the key; with language "French" and prefix "Fé-", the key RB1 becomes
    // <RB1>Fé-RB1</RB1> inside <French>…</French>, so every shown text names the key it came from.
    std::string element = "<" + language + ">";
    for (const char* key : kKeys) {
        element += std::string("<") + key + ">" + prefix + key + "</" + key + ">";
    }
    return element + "</" + language + ">";
}

// The texts of the keys as the controls show them, for a language written by
// LanguageElement (the version line adds its suffix).
QStringList Expected(const QString& prefix) {
    // One expected text per key in kKeys order, so this list lines up index by index with
    // ShownTexts; with prefix "Fé-" the first entry is "Fé-ChannelsHeader".
    QStringList texts;
    for (const char* key : kKeys) {
        texts.append(prefix + key);
    }
    // The last key is Version, and its label shows the language's text followed by the fixed "  v.
    // 4.8", so the last entry becomes "Fé-Version  v. 4.8"; this holds only while Version stays
    // last in kKeys.
    texts.back() += "  v. 4.8";
    return texts;
}

// A UTF-8 localizer with English texts prefixed "En-" and French ones prefixed "Fé-" but no German
// element, so German serves as the language the file lacks; the accented prefix shows that
// non-ASCII text survives the reading.
const std::string kPlainFile = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Localizer>" +
                               LanguageElement("English", "En-") +
                               LanguageElement("French", "Fé-") + "</Localizer>";

// Takes the text of the modal report once it is open (this runs inside its event loop) and
// closes it.
void AcceptReport(QString* reported) {
    // A zero-delay timer fires only once an event loop runs; the call that opens the report blocks
    // in the report's own loop, so this must be armed before that call, and the lambda then runs
    // inside it.
    QTimer::singleShot(0, qApp, [reported] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // qobject_cast gives nullptr both when nothing modal is open and when the modal widget is
        // not a message box; in either case the lambda arms itself again for the next pass of the
        // loop.
        if (box == nullptr) {
            AcceptReport(reported);  // not open yet
            return;
        }
        *reported = box->text();
        // Accepting ends the box's loop, so the call that opened it returns and the test goes on.
        box->accept();
    });
}

}  // namespace

class LanguagesTest : public QObject {
    Q_OBJECT

private:
    // A fresh folder per test, made in init and removed in cleanup after the window.
    std::unique_ptr<test::TempDir> dir_;
    // The window under test; Create replaces it, and the dialog pointers below are valid only
    // while it lives.
    std::unique_ptr<TPelnatroMainForm> form_;
    test::MainFormParts Ui() const { return test::MainFormParts(*form_); }
    // The three dialogs are made with the window as their Qt parent, so destroying the window
    // deletes them; each Create sets these pointers again, and they must not be used once form_ is
    // reset.
    TPelnatroAbout* about_ = nullptr;
    TPelnatroError* error_ = nullptr;
    TPelnatroClose* close_ = nullptr;

    // Both localizer files, so that the user's language does not matter.
    void WriteLocalizer(const std::string& bytes) {
        // Each call overwrites both files with the same bytes, so a later call fully replaces what
        // an earlier one wrote.
        test::WriteFile(*dir_ / "Localizer_eng.xml", bytes);
        test::WriteFile(*dir_ / "Localizer_rus.xml", bytes);
    }
    void Create() {
        // The old window, and with it the dialogs it parents, is destroyed before the next one is
        // built on the same folder, so two windows never use the folder's settings at once.
        form_.reset();
        form_ = std::make_unique<TPelnatroMainForm>(dir_->path());
        about_ = new TPelnatroAbout(form_->Look(), form_.get());
        error_ = new TPelnatroError(form_->Look(), form_.get());
        close_ = new TPelnatroClose(form_->Look(), form_.get());
        // Handing the dialogs over lets a language switch reach them: nine of the 28 texts
        // ShownTexts reads come from these three dialogs.
        form_->SetDialogs(about_, error_, close_);
    }
    // The 28 texts as the window and its dialogs show them, in the order of kKeys.
    QStringList ShownTexts() const {
        const test::MainFormParts ui(*form_);
        // Position i here must hold the text for kKeys[i]: Skins is the Skin1 menu's title, Blue
        // and Black go to Classic1 and Vista1, Confirmation to CancelButton come from the close
        // dialog, ChannLoadInfo to TryLater from the error dialog, SB1Hint to SB5Hint are tool
        // tips and the last two come from the about box.
        return {ui.ChannelsHeader->text(),
                ui.RB1->text(),
                ui.RB2->text(),
                ui.RB3->text(),
                ui.Skin1->title(),
                ui.Classic1->text(),
                ui.Vista1->text(),
                ui.Options1->text(),
                ui.Activate1->text(),
                ui.Close1->text(),
                ui.About1->text(),
                ui.AddtoFavourites1->text(),
                ui.DeletefromFavourites1->text(),
                ui.DeleteALLfromFavourites1->text(),
                close_->windowTitle(),
                close_->findChild<QLabel*>("LB")->text(),
                close_->findChild<QPushButton*>("OkButton")->text(),
                close_->findChild<QPushButton*>("CancelButton")->text(),
                error_->windowTitle(),
                error_->findChild<QLabel*>("LB")->text(),
                error_->findChild<QLabel*>("LB2")->text(),
                ui.SB1->toolTip(),
                ui.SB2->toolTip(),
                ui.SB3->toolTip(),
                ui.SB4->toolTip(),
                ui.SB5->toolTip(),
                about_->findChild<QLabel*>("LB1")->text(),
                about_->findChild<QLabel*>("About_Version")->text()};
    }
    QAction* Checked() const {
        // Returns the first checked item in the order English, French, German, or nullptr when
        // none of them is checked.
        for (QAction* item : {Ui().English, Ui().French, Ui().German}) {
            if (item->isChecked()) {
                return item;
            }
        }
        return nullptr;
    }
    std::string StoredLanguage() const {
        // Reads "Language" through a separate read-only settings object on the folder, so the test
        // sees what was stored, apart from the window's own state.
        return CSettings(dir_->path(), SettingsAccess::ReadOnly).ReadValue("Language");
    }
    void VerifyLanguageMenuUnchanged() {
        // The menu's own words are compared with their English forms; the tests calling this apply
        // languages from kPlainFile, which has no entries for them.
        QCOMPARE(Ui().Languages1->title(), QString("Languages"));
        QCOMPARE(Ui().English->text(), QString("English"));
        QCOMPARE(Ui().French->text(), QString("French"));
        QCOMPARE(Ui().German->text(), QString("German"));
    }

private slots:
    // Each test starts from its own copy of the sample catalogue folder.
    void init() { dir_ = test::SampleCatalogueFolder(); }
    void cleanup() {
        // The window is destroyed before the folder it was built on.
        form_.reset();
        dir_.reset();
    }

    // The record button's hint after a stop is the language's "SB5Hint", as applying the
    // texts sets it (empty when the language has none); the built-in one only without a
    // localizer file.
    void recordHintAfterAStopIsTheOneTheTextsSet() {
        // One round per localizer situation; hint is the record button's expected tool tip once
        // recording stops.
        struct Case {
            const char* file;  // the localizer file; nullptr for none
            QString hint;
        };
        const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Localizer><English>";
        // Three rounds: a file whose English lacks SB5Hint gives an empty hint, one with SB5Hint
        // gives its text, and no file at all leaves the built-in "Record".
        const Case cases[] = {
            {"<RB1>TV</RB1>", QString()},
            {"<SB5Hint>Aufnahme</SB5Hint>", QString("Aufnahme")},
            {nullptr, QString("Record")},
        };
        for (const Case& c : cases) {
            // Both files are removed at the start of each round, so a file written for an earlier
            // round cannot reach the no-file round; fs::remove returns false without error for a
            // file that is not there.
            fs::remove(*dir_ / "Localizer_eng.xml");
            fs::remove(*dir_ / "Localizer_rus.xml");
            if (c.file != nullptr) {
                WriteLocalizer(head + c.file + "</English></Localizer>");
            }
            Create();
            form_->ApplyStartupLanguage("English");
            // The window's tool tip is checked only in the rounds that write a file.
            if (c.file != nullptr) {
                QCOMPARE(Ui().SB5->toolTip(), c.hint);
            }
            // A second localizer and a MainFormPorts built here on the same folder, with only the
            // record button filled in, check the hint the ports set themselves, apart from the
            // window.
            CAppLocalizer localizer(dir_->path(), "en");
            LocaleCollator collator("");
            ChannelBrowser browser(*dir_ / "favourites.xml", collator);
            QToolButton button;
            MainFormPorts::Parts parts;
            parts.recordButton = &button;
            MainFormPorts ports(std::move(parts), browser, localizer);
            // While recording the tool tip is "Stop" whatever the file holds; only the stopped
            // state takes the localizer's SB5Hint, as c.hint gives.
            ports.ShowRecordButtonState(true);
            QCOMPARE(button.toolTip(), QString("Stop"));
            ports.ShowRecordButtonState(false);
            QCOMPARE(button.toolTip(), c.hint);
        }
    }

    void choosingFrenchSetsEveryTextChecksAndStoresIt() {
        WriteLocalizer(kPlainFile);
        Create();
        // Building the window applies no language: the controls keep the built-in texts though a
        // file is present, yet English is already checked and stored.
        QCOMPARE(ShownTexts(), kBuiltIn);
        QCOMPARE(Checked(), Ui().English);
        QCOMPARE(StoredLanguage(), std::string("English"));

        // One trigger applies all 28 texts, moves the check and writes the setting.
        Ui().French->trigger();
        QCOMPARE(ShownTexts(), Expected("Fé-"));
        QCOMPARE(Checked(), Ui().French);
        QCOMPARE(StoredLanguage(), std::string("French"));
        VerifyLanguageMenuUnchanged();

        // A language the file lacks empties every text but the version's suffix.
        Ui().German->trigger();
        // German is absent from kPlainFile: 28 empty texts except the version label, which keeps
        // its fixed suffix.
        QStringList empty(kBuiltIn.size(), QString());
        empty.back() = "  v. 4.8";
        QCOMPARE(ShownTexts(), empty);
        QCOMPARE(Checked(), Ui().German);
        QCOMPARE(StoredLanguage(), std::string("German"));
    }

    void theShippedFileGivesEachLanguageItsTexts() {
        // The program's own localizer is copied under both names; a few texts per language stand
        // for the rest.
        WriteLocalizer(test::ReadFile(test::ProgramDir() / "Localizer_eng.xml"));
        Create();
        Ui().German->trigger();
        QCOMPARE(Ui().RB1->text(), QString("Fernsehsender"));
        QCOMPARE(about_->findChild<QLabel*>("LB1")->text(), QString("Pelnatro TV- & Radiosender"));
        Ui().French->trigger();
        QCOMPARE(close_->findChild<QPushButton*>("CancelButton")->text(), QString("ANNULER"));
        QCOMPARE(Ui().SB5->toolTip(), QString("Enregistrer"));
        Ui().English->trigger();
        QCOMPARE(error_->findChild<QLabel*>("LB2")->text(), QString("Please try again later."));
    }

    // Qt's own dialogs (an input box's buttons, the file dialog) and the dates follow the
    // window's language, whatever the desktop's is.
    void theToolkitsDialogsAndDatesFollowTheLanguage() {
        WriteLocalizer(test::ReadFile(test::ProgramDir() / "Localizer_eng.xml"));
        Create();
        // A fixed day whose long form is compared with what a QLocale of the expected language
        // gives, so no date text is written into the test.
        const QDate day(2026, 12, 15);
        struct Case {
            QAction* item;
            QLocale::Language language;
            const char* cancel;
            const char* fileName;
        };
        const Case cases[] = {
            {Ui().French, QLocale::French, "&Annuler", "Nom de fichier :"},
            {Ui().German, QLocale::German, "&Abbrechen", "Dateiname:"},
            {Ui().English, QLocale::English, "Cancel", "File &name:"},
        };
        for (const Case& c : cases) {
            c.item->trigger();
            // Switching the language also sets the application's default QLocale, which Qt's own
            // dialogs and date formats read.
            QCOMPARE(QLocale().language(), c.language);
            QCOMPARE(QLocale().toString(day, QLocale::LongFormat),
                     QLocale(c.language).toString(day, QLocale::LongFormat));
            QInputDialog input;
            input.show();  // lays its buttons out
            QPushButton* cancel =
                input.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel);
            // Mnemonic ampersands are removed on both sides, since the translations place them
            // differently, as "&Annuler" against a bare "Cancel".
            QCOMPARE(cancel->text().remove('&'), QString(c.cancel).remove('&'));
            QFileDialog files;
            // Qt's widget-based file dialog is forced, since only it has QLabel children to read
            // here.
            files.setOption(QFileDialog::DontUseNativeDialog);
            QStringList labels;
            for (const QLabel* label : files.findChildren<QLabel*>()) {
                labels << label->text().remove('&');
            }
            // On failure the message lists every label found, joined by '|'.
            QVERIFY2(labels.contains(QString(c.fileName).remove('&')),
                     qPrintable(labels.join('|')));
        }
    }

    // Beyond the table: the filter boxes' first items, the language menu, the caption's
    // mode word, the about box's caption, the key help, and the English sentences of the
    // dialogs, the recorder and the player's bar; English shows exactly the built-in texts.
    void everyShownTextFollowsTheLanguage() {
        WriteLocalizer(test::ReadFile(test::ProgramDir() / "Localizer_eng.xml"));
        Create();
        // The key help is opened through its menu item before ShortcutsBox is asked for the box
        // read below.
        form_->Controls().Shortcuts1->trigger();
        TPelnatroShortcuts* keys = form_->Controls().ShortcutsBox();
        // The caption is given with the English mode word "Radio Stations"; the expected German
        // and French captions show that word replaced by the language's own.
        SetWindowCaption(*form_, form_->Localizer(),
                         "  Pelnatro Radio Stations v. 4.8 : Radio Nord");
        // The listed names before any switch, to show later that a switch and a mode click leave
        // the channel list as it was.
        const std::vector<std::string> listed = form_->Browser().Model().Names();
        CMediaRecord recorder(QStringLiteral("true"));
        QString recorderMessage;
        connect(&recorder, &CMediaRecord::Failed, this,
                [&recorderMessage](const QString& reason) { recorderMessage = reason; });
        // Each call builds a new options dialog, so its title is made in the current language, and
        // starts the recorder again, so its failure message is made anew.
        const auto shown = [&] {
            TPelnatroOptions options(dir_->path(), form_.get());
            recorder.StartRecording();  // nothing plays; the failure comes queued
            // Delivers the recorder's queued Failed signal, which fills recorderMessage before the
            // list is built.
            QCoreApplication::processEvents();
            const test::MainFormParts ui(*form_);
            return QStringList{ui.CntrCb->itemText(0),
                               ui.GnrCb->itemText(0),
                               ui.LngCb->itemText(0),
                               ui.Languages1->title(),
                               ui.English->text(),
                               ui.French->text(),
                               ui.German->text(),
                               form_->windowTitle(),
                               about_->windowTitle(),
                               keys->findChild<QLabel*>("Keys")->text().split('\n').first().mid(20),
                               options.windowTitle(),
                               recorderMessage};
        };
        const QStringList english{"All countries",
                                  "All genres",
                                  "All languages",
                                  "Languages",
                                  "English",
                                  "French",
                                  "German",
                                  "  Pelnatro Radio Stations v. 4.8 : Radio Nord",
                                  "About",
                                  "play the selected channel",
                                  "Options",
                                  "Cannot record: nothing is playing, so there is no stream to "
                                  "record."};
        // Before any switch, the shipped file's English gives exactly these texts.
        QCOMPARE(shown(), english);

        Ui().German->trigger();
        QCOMPARE(shown(), (QStringList{"Alle Länder", "Alle Genres", "Alle Sprachen", "Sprachen",
                                       "Englisch", "Französisch", "Deutsch",
                                       "  Pelnatro Radiosender v. 4.8 : Radio Nord", "Über",
                                       "den ausgewählten Sender abspielen", "Optionen",
                                       "Aufnahme nicht möglich: Es wird nichts abgespielt, also "
                                       "gibt es keinen Stream zum Aufnehmen."}));
        // The shown first items are not the filters: the lists stay as they were.
        Ui().RB1->click();
        // Same names as the snapshot: the translated first item "Alle Länder" still means every
        // country, not a country of that name.
        QCOMPARE(form_->Browser().Model().Names(), listed);
        QCOMPARE(Ui().CntrCb->currentText(), QString("Alle Länder"));

        Ui().French->trigger();
        SetWindowCaption(*form_, form_->Localizer(), "  Pelnatro Favorites v. 4.8 : Alpen TV");
        // Only some French texts are compared exactly; the recorder's message is checked by its
        // opening words.
        const QStringList french = shown();
        QCOMPARE(french.mid(0, 4), (QStringList{"Tous les pays", "Tous les genres",
                                                "Toutes les langues", "Langues"}));
        QCOMPARE(french[7], QString("  Pelnatro Favoris v. 4.8 : Alpen TV"));
        QCOMPARE(french[10], QString("Options"));
        QVERIFY2(french[11].startsWith("Enregistrement impossible"), qPrintable(french[11]));

        Ui().English->trigger();
        // The caption is set back to its English form, since the last one was given while French
        // was active.
        SetWindowCaption(*form_, form_->Localizer(),
                         "  Pelnatro Radio Stations v. 4.8 : Radio Nord");
        QCOMPARE(shown(), english);
    }

    // The player's bar, made once, follows each switch; a page that cannot be shown and a
    // recorded stream that ended say so in the language of the moment; English shows
    // exactly the built-in texts.
    void thePlayersTextsFollowEachSwitch() {
        WriteLocalizer(test::ReadFile(test::ProgramDir() / "Localizer_eng.xml"));
        Create();
        // A player made from the program folder with no parent; shown reads its tool buttons and
        // slider.
        const std::unique_ptr<MediaPlayer> player(CreateMediaPlayer(test::ProgramDir(), nullptr));
        QWidget host;
        auto* area = new QWidget(&host);
        // Show fails in a folder without modules, so ViewFailure holds the message compared below.
        PlayerArea web(dir_->path(), area);  // no modules in this folder
        // A recorder that ends at once with nothing written, as a stream that ends does.
        CMediaRecord recorder(QStringLiteral("true"));
        recorder.SetMediaItem("http://127.0.0.1:9/radio");
        // The output file lies in a recordings subfolder of the test folder; path is its name as
        // the messages quote it.
        const fs::path file = *dir_ / "recordings" / "radio.mp3";
        recorder.SetOutputFile(file.string());
        QString ended;
        connect(&recorder, &CMediaRecord::Failed, this,
                [&ended](const QString& reason) { ended = reason; });
        const QString path = QString::fromStdString(file.string());
        const QString module = QString::fromStdString((*dir_ / kWebViewModule).string());
        const auto shown = [&] {
            QCoreApplication::processEvents();  // the switch reaches the widgets queued
            QStringList texts;
            // Every tool button's tip in child order, "Play", "Stop", "Mute" and "Full screen" in
            // English, followed by the volume slider's.
            for (const QToolButton* button : player->findChildren<QToolButton*>()) {
                texts << button->toolTip();
            }
            texts << player->findChild<QSlider*>()->toolTip();
            web.Show();
            const QStringList failure = web.ViewFailure().split("\n\n");
            texts
                << failure.first()
                << QString(failure.last()).replace(module, "<file>").section(": ", 0, 0).trimmed();
            // Cleared first so each call waits for a message made in the current language; the
            // wait lasts up to ten seconds, and if nothing comes a fixed sentence takes its place
            // so QCOMPARE shows the difference.
            ended.clear();
            recorder.StartRecording();
            texts << (QTest::qWaitFor([&ended] { return !ended.isEmpty(); }, 10000)
                          ? ended
                          : QStringLiteral("(the recorder said nothing)"));
            return texts;
        };
        const QStringList english{
            "Play",
            "Stop",
            "Mute",
            "Full screen",
            "Volume",
            "The web page cannot be shown.",
            "The web view module <file> could not be loaded",
            "The stream http://127.0.0.1:9/radio has ended before anything was recorded into \"" +
                path + "\"."};
        // Before any switch, English gives exactly the built-in texts.
        QCOMPARE(shown(), english);

        Ui().German->trigger();
        QCOMPARE(shown(),
                 (QStringList{"Abspielen", "Stopp", "Stumm", "Vollbild", "Lautstärke",
                              "Die Webseite kann nicht angezeigt werden.",
                              "Das Modul „Webansicht“ (<file>) konnte nicht geladen werden",
                              "Der Stream http://127.0.0.1:9/radio ist zu Ende, bevor etwas in „" +
                                  path + "“ aufgenommen wurde."}));
        Ui().French->trigger();
        QCOMPARE(shown(),
                 (QStringList{"Lecture", "Arrêter", "Couper le son", "Plein écran", "Volume",
                              "La page web ne peut pas être affichée.",
                              "Le module « affichage web » (<file>) n'a pas pu être chargé",
                              "Le flux http://127.0.0.1:9/radio s'est terminé avant que "
                              "quoi que ce soit n'ait été enregistré dans « " +
                                  path + " »."}));
        // Back in English the list matches the first one, so the widgets made once follow every
        // switch.
        Ui().English->trigger();
        QCOMPARE(shown(), english);
    }

    void withoutALocalizerFileTheMenuOnlyChecksAndStores() {
        // No localizer file is written for this test.
        Create();
        // Without a file the menu checks and stores German while every text stays built-in.
        Ui().German->trigger();
        QCOMPARE(ShownTexts(), kBuiltIn);
        QCOMPARE(Checked(), Ui().German);
        QCOMPARE(StoredLanguage(), std::string("German"));

        // The next start: the language step stops at selecting the language.
        Create();
        form_->ApplyStartupLanguage(StoredLanguage());
        QCOMPARE(ShownTexts(), kBuiltIn);
        // The check lands on English here, not on the stored German.
        QCOMPARE(Checked(), Ui().English);
    }

    void startUpWithAnUnknownLanguageEmptiesTheTextsAndChecksGerman() {
        WriteLocalizer(kPlainFile);
        Create();
        // Spanish is in neither the file nor the menu.
        form_->ApplyStartupLanguage("Spanish");
        // The same emptied texts as for a language the file lacks, while German gets the check.
        QStringList empty(kBuiltIn.size(), QString());
        empty.back() = "  v. 4.8";
        QCOMPARE(ShownTexts(), empty);
        QCOMPARE(Checked(), Ui().German);
        QCOMPARE(StoredLanguage(), std::string("English"));  // start-up stores nothing
        VerifyLanguageMenuUnchanged();
    }

    void startUpReadsTheFileInItsEncoding_data() {
        // Each row holds a whole file's bytes, which the test writes under both names.
        QTest::addColumn<QByteArray>("bytes");
        // The declaration names UTF-16 to match the bytes ToUtf16 produces; only a French element
        // is written.
        const std::string utf16 = "<?xml version=\"1.0\" encoding=\"UTF-16\"?><Localizer>" +
                                  LanguageElement("French", "Fé-") + "</Localizer>";
        QTest::newRow("UTF-16LE") << QByteArray::fromStdString(
            test::ToUtf16(utf16, test::Utf16Form::LittleEndianBom));
        QTest::newRow("UTF-16BE") << QByteArray::fromStdString(
            test::ToUtf16(utf16, test::Utf16Form::BigEndianBom));
        // The three bytes of the UTF-8 byte order mark in front of kPlainFile.
        QTest::newRow("UTF-8 with BOM") << QByteArray::fromStdString("\xEF\xBB\xBF" + kPlainFile);
    }
    void startUpReadsTheFileInItsEncoding() {
        // Every encoding must yield the same French texts and check as the plain UTF-8 file.
        QFETCH(QByteArray, bytes);
        WriteLocalizer(bytes.toStdString());
        Create();
        form_->ApplyStartupLanguage("French");
        QCOMPARE(ShownTexts(), Expected("Fé-"));
        QCOMPARE(Checked(), Ui().French);
    }

    // A key holding elements fails the switch at its row: the rows before it change, the
    // check and the stored language stay, and the failure is shown.
    void aFailingTextStopsTheSwitchAndIsReported() {
        // The French Skins text is replaced by one holding a child element; Skins is the fifth
        // key, so the four rows before it apply before the switch fails.
        std::string file = kPlainFile;
        const std::string skins = "<Skins>Fé-Skins</Skins>";
        file.replace(file.find(skins), skins.size(), "<Skins><b>x</b></Skins>");
        WriteLocalizer(file);
        Create();
        QString reported;
        // Armed before the trigger, since the trigger does not return while the report is open.
        AcceptReport(&reported);
        Ui().French->trigger();
        QVERIFY2(reported.contains("Skins"), qPrintable(reported));
        QStringList expected = kBuiltIn;
        // Rows 0 to 3 (ChannelsHeader and RB1 to RB3) show French; the rest stay built-in.
        for (int i = 0; i < 4; ++i) {
            expected[i] = Expected("Fé-")[i];
        }
        QCOMPARE(ShownTexts(), expected);
        QCOMPARE(Checked(), Ui().English);
        QCOMPARE(StoredLanguage(), std::string("English"));
    }
};

int main(int argc, char** argv) {
    // Widgets need a QApplication before any test runs; qExec runs each private slot with init
    // before it and cleanup after it.
    QApplication application(argc, argv);
    LanguagesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "languages_guitest.moc"
