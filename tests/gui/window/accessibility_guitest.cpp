// What a screen reader and a keyboard alone meet, in each of the three languages of the
// shipped localizer file: every control of the main window (with the real player's bar, the
// open search line and a notice) and of every dialog has a name as the accessibility bridge
// reads it, the names follow a language switch, Tab and Shift+Tab reach every control in
// the panel's order and back, and Escape closes each dialog.

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QSignalSpy>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <functional>
#include <memory>

#include "core/settings/Applocalizer.h"
#include "gui/dialogs/Aboutbox.h"
#include "gui/dialogs/Closeform.h"
#include "gui/dialogs/Errotbox.h"
#include "gui/dialogs/ShortcutsBox.h"
#include "gui/guide/GuideController.h"
#include "gui/guide/ScheduleDialog.h"
#include "gui/guide/WindowGuide.h"
#include "gui/player/ModuleLoader.h"
#include "gui/player/PlayerArea.h"
#include "gui/sources/SourcesDialog.h"
#include "gui/sources/SourcesMenuItem.h"
#include "gui/window/ChannelFinder.h"
#include "gui/window/ChannelListModel.h"
#include "gui/window/MainFormControls.h"
#include "gui/window/Unit1.h"
#include "modules/api/MediaPlayer.h"
#include "support/GuideFixture.h"
#include "support/MainFormParts.h"
#include "support/MainFormSetup.h"
#include "support/TestSupport.h"

using namespace pelnatro;

namespace {

// The roles a user acts on; any control Tab reaches counts too.
bool Interactive(QAccessible::Role role) {
    switch (role) {
        case QAccessible::PushButton:
        case QAccessible::CheckBox:
        case QAccessible::RadioButton:
        case QAccessible::ButtonMenu:
        case QAccessible::ButtonDropDown:
        case QAccessible::ComboBox:
        case QAccessible::Slider:
        case QAccessible::SpinBox:
        case QAccessible::EditableText:
        case QAccessible::List:
        case QAccessible::Tree:
        case QAccessible::Table:
        case QAccessible::PageTab:
        case QAccessible::Link:
            return true;
        default:
            return false;
    }
}

bool Tabbable(const QWidget* widget) {
    return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && widget->isEnabled() &&
           widget->isVisible();
}

QString Describe(const QWidget* widget) {
    if (widget == nullptr) {
        return QStringLiteral("nothing");
    }
    return QString("%1 \"%2\"").arg(widget->metaObject()->className(), widget->objectName());
}

// The shown controls of root (root too) that a user acts on and whose accessible name is
// empty.
QStringList Unnamed(QWidget* root) {
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    QStringList unnamed;
    for (QWidget* widget : widgets) {
        if (!widget->isVisible()) {
            continue;
        }
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
        if (face == nullptr || !(Tabbable(widget) || Interactive(face->role()))) {
            continue;
        }
        if (face->text(QAccessible::Name).trimmed().isEmpty()) {
            unnamed << Describe(widget);
        }
    }
    return unnamed;
}

QString NameOf(QWidget* widget) {
    return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
}

// Where Tab (or Shift+Tab) takes the focus in start's window from start until it comes back:
// each control once.
QList<QWidget*> FocusWalk(QWidget* start, Qt::Key key) {
    QWidget* window = start->window();
    start->setFocus(Qt::TabFocusReason);
    QList<QWidget*> walk{window->focusWidget()};
    for (int step = 0; step < 100; ++step) {
        QTest::keyClick(window->focusWidget(), key);
        QWidget* now = window->focusWidget();
        if (now == nullptr || walk.contains(now)) {
            break;
        }
        walk << now;
    }
    return walk;
}

// The shown controls of root Tab should reach.
QList<QWidget*> TabbableIn(QWidget* root) {
    QList<QWidget*> found;
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (Tabbable(widget)) {
            found << widget;
        }
    }
    return found;
}

// Runs check on the modal dialog that opens next (inside its event loop), then presses
// Escape on it; a dialog that stays is failed and closed.
void OnModal(std::function<void(QDialog*)> check, bool* escaped) {
    QTimer::singleShot(10, qApp, [check = std::move(check), escaped]() mutable {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            OnModal(std::move(check), escaped);  // not open yet
            return;
        }
        check(dialog);
        QTest::keyClick(dialog, Qt::Key_Escape);
        *escaped = !dialog->isVisible();
        if (!*escaped) {
            dialog->reject();
        }
    });
}

}  // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::TempDir> dir_;
    std::unique_ptr<TPelnatroMainForm> form_;
    TPelnatroAbout* about_ = nullptr;
    TPelnatroError* error_ = nullptr;
    TPelnatroClose* close_ = nullptr;
    test::MainFormParts Ui() const { return test::MainFormParts(*form_); }
    static QDialog* Shown(QDialog* dialog) {
        dialog->show();
        return dialog;
    }

    // The window as start-up leaves it in language, its player loaded, the guide read and
    // a notice shown.
    void Create(const char* language) {
        dir_ = test::SampleFolderWithGuide();
        form_ = test::StartedMainForm(dir_->path());
        about_ = new TPelnatroAbout(form_->Look(), form_.get());
        error_ = new TPelnatroError(form_->Look(), form_.get());
        close_ = new TPelnatroClose(form_->Look(), form_.get());
        form_->SetDialogs(about_, error_, close_);
        form_->ApplyStartupLanguage(language);
        form_->show();
        form_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
        try {
            form_->LoadPlayer();
        } catch (const ModuleError& error) {
            QFAIL(error.what());
        }
        QSignalSpy finished(&form_->Guide().Controller(), &GuideController::RunFinished);
        form_->StartGuide();
        QVERIFY(finished.wait(20000));
        form_->ShowNotice("The catalogue could not be updated", "details");
        QCoreApplication::processEvents();
    }

    // The text of key in language, from the shipped file.
    static QString Text(const char* language, const char* key) {
        CAppLocalizer localizer(test::ProgramDir(), "en");
        localizer.SelectLanguage(language);
        return QString::fromStdString(localizer.GetText(key));
    }

    // The window's controls have names, the ones named from the localizer in language.
    void VerifyWindowNames(const char* language) {
        QCoreApplication::processEvents();  // a language switch reaches the player queued
        form_->Finder().Open("a");
        QVERIFY(Ui().SearchBar->isVisible());
        QStringList unnamed = Unnamed(form_.get());
        QVERIFY2(unnamed.isEmpty(), qPrintable(language + (": " + unnamed.join(", "))));
        MediaPlayer* player = form_->Player().Player();
        QVERIFY(player != nullptr);
        auto* playPause = player->findChild<QToolButton*>("playPause");
        QVERIFY(playPause != nullptr);
        const std::pair<QWidget*, const char*> named[] = {
            {Ui().ChannelList, "ChannelListName"},
            {Ui().SearchBar, "SearchName"},
            {Ui().SB1, "SB1Hint"},
            {Ui().SB2, "SB2Hint"},
            {Ui().SB5, "SB5Hint"},
            {playPause, "Play"},
            {player->findChild<QSlider*>(), "Volume"},
        };
        for (const auto& [widget, key] : named) {
            QCOMPARE(NameOf(widget), Text(language, key));
        }
        QCOMPARE(QAccessible::queryAccessibleInterface(Ui().SB2)->text(QAccessible::Description),
                 Text(language, "OpensMenu"));
        form_->Finder().Close();
    }

    // Each dialog's controls have names, Tab reaches them all and Escape closes it; one
    // dialog at a time, as a modal one takes the keys from the others.
    void VerifyDialogs(const char* language) {
        struct Opened {
            const char* what;
            std::function<QDialog*()> open;
        };
        const Opened opened[] = {
            {"about box", [this] { return Shown(about_); }},
            {"exit question", [this] { return Shown(close_); }},
            {"channel-unavailable box", [this] { return Shown(error_); }},
            {"key help",
             [this]() -> QDialog* {
                 form_->Controls().Shortcuts1->trigger();
                 return form_->Controls().ShortcutsBox();
             }},
            {"channel sources",
             [this]() -> QDialog* {
                 form_->Sources().Show();
                 return form_->Sources().Dialog();
             }},
            {"schedule",
             [this]() -> QDialog* {
                 const std::vector<std::string> names = form_->Browser().Model().Names();
                 const auto row =
                     std::find(names.begin(), names.end(), "Cinéma Étoile") - names.begin();
                 Ui().ChannelList->SelectRow(static_cast<int>(row));
                 form_->ShowSchedule();
                 return form_->findChild<ScheduleDialog*>("ScheduleDialog");
             }},
        };
        for (const Opened& o : opened) {
            const QString where = QString("%1, %2").arg(language, o.what);
            QDialog* dialog = o.open();
            QVERIFY2(dialog != nullptr && dialog->isVisible(), qPrintable(where));
            const QStringList unnamed = Unnamed(dialog);
            QVERIFY2(unnamed.isEmpty(), qPrintable(where + ": " + unnamed.join(", ")));
            dialog->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(dialog));
            // The about box has no control: a click or Escape closes it.
            const QList<QWidget*> controls = TabbableIn(dialog);
            const QList<QWidget*> walk =
                controls.isEmpty() ? controls : FocusWalk(controls.front(), Qt::Key_Tab);
            for (QWidget* control : controls) {
                QVERIFY2(walk.contains(control),
                         qPrintable(where + ": Tab misses " + Describe(control)));
            }
            QWidget* focus = dialog->focusWidget();
            QTest::keyClick(focus != nullptr ? focus : dialog, Qt::Key_Escape);
            QVERIFY2(!dialog->isVisible(), qPrintable(where + ": Escape left it open"));
        }

        // Options opens modal, with the scheduled recordings as a section.
        bool escaped = false;
        QStringList unnamed{"(never opened)"};
        QString folderName;
        QList<QWidget*> missed;
        OnModal(
            [&](QDialog* options) {
                unnamed = Unnamed(options);
                folderName = NameOf(options->findChild<QWidget*>("RecordFolder"));
                const QList<QWidget*> controls = TabbableIn(options);
                const QList<QWidget*> walk = FocusWalk(controls.front(), Qt::Key_Tab);
                for (QWidget* control : controls) {
                    if (!walk.contains(control)) {
                        missed << control;
                    }
                }
            },
            &escaped);
        Ui().Options1->trigger();
        QVERIFY2(unnamed.isEmpty(),
                 qPrintable(QString(language) + ", options: " + unnamed.join(", ")));
        QCOMPARE(folderName, Text(language, "OutFolder"));
        QVERIFY2(missed.isEmpty(), qPrintable(QString(language) + ", options: Tab misses " +
                                              Describe(missed.value(0))));
        QVERIFY2(escaped, qPrintable(QString(language) + ", options: Escape left it open"));
    }

private slots:
    void cleanup() {
        form_.reset();
        dir_.reset();
    }

    void everyControlHasANameInEachLanguage_data() {
        QTest::addColumn<QString>("start");
        QTest::newRow("English") << "English";
        QTest::newRow("French") << "French";
        QTest::newRow("German") << "German";
    }

    // Started in one language, then switched through the others: the names follow.
    void everyControlHasANameInEachLanguage() {
        QFETCH(QString, start);
        Create(qPrintable(start));
        VerifyWindowNames(qPrintable(start));
        VerifyDialogs(qPrintable(start));
        for (QAction* item : {Ui().English, Ui().French, Ui().German}) {
            if (item->objectName() != start) {
                item->trigger();
                VerifyWindowNames(qPrintable(item->objectName()));
            }
        }
    }

    // Tab goes down the side panel and on through the player's bar, Shift+Tab the same way
    // back, and together they reach every control of the window.
    void tabAndShiftTabReachEveryControlInOrder() {
        Create("English");
        const QList<QWidget*> forward = FocusWalk(Ui().RB1, Qt::Key_Tab);
        QStringList names;
        for (QWidget* widget : forward) {
            names << (widget->objectName().isEmpty() ? NameOf(widget) : widget->objectName());
        }
        for (QWidget* control : TabbableIn(form_.get())) {
            QVERIFY2(forward.contains(control),
                     qPrintable("Tab misses " + Describe(control) + " in " + names.join(", ")));
        }
        // Tab reaches the checked list mode, whose arrows pick another; the record button is
        // off without the recorder.
        QStringList panel;
        const test::MainFormParts ui = Ui();
        const QList<QWidget*> side{ui.RB1,         ui.RB2, ui.RB3, ui.CntrCb, ui.GnrCb, ui.LngCb,
                                   ui.ChannelList, ui.SB5, ui.SB1, ui.SB4,    ui.SB2,   ui.SB3};
        for (QWidget* control : side) {
            if (Tabbable(control)) {
                panel << control->objectName();
            }
        }
        QVERIFY2(panel.size() >= 9, qPrintable(panel.join(", ")));
        QCOMPARE(names.mid(0, panel.size()), panel);
        QVERIFY2(names.indexOf("playPause") > names.indexOf("SB3"), qPrintable(names.join(", ")));

        QList<QWidget*> backward = FocusWalk(Ui().RB1, Qt::Key_Backtab);
        std::reverse(backward.begin() + 1, backward.end());
        QCOMPARE(backward, forward);

        // The arrows on the checked mode pick the next one.
        Ui().RB1->setFocus(Qt::TabFocusReason);
        QTest::keyClick(Ui().RB1, Qt::Key_Right);
        QVERIFY(Ui().RB2->isChecked());
    }

    // A focused button presses with Space (the window's pause key elsewhere); the slider
    // moves with the arrows.
    void theKeysPressTheFocusedControl() {
        Create("English");
        MediaPlayer* player = form_->Player().Player();
        QToolButton* mute = nullptr;
        for (QToolButton* button : player->findChildren<QToolButton*>()) {
            mute = button->isCheckable() ? button : mute;
        }
        QVERIFY(mute != nullptr);
        mute->setFocus(Qt::TabFocusReason);
        QTest::keyClick(mute, Qt::Key_Space);
        QVERIFY(player->Muted());
        QTest::keyClick(mute, Qt::Key_Space);
        QVERIFY(!player->Muted());
        auto* volume = player->findChild<QSlider*>();
        volume->setFocus(Qt::TabFocusReason);
        const int before = player->Volume();
        QTest::keyClick(volume, Qt::Key_Right);
        QVERIFY2(player->Volume() > before, qPrintable(QString::number(player->Volume())));
    }
};

QTEST_MAIN(AccessibilityTest)
#include "accessibility_guitest.moc"
