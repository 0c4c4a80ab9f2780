// Every dialog, the side panel, the window's notice and the programme guide's schedule laid
// out in English, French and German with the shipped localizer file, in both skins: every text fits
// its control, and every control lies inside its window.

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>
#include <algorithm>
#include <ctime>
#include <fstream>
#include <memory>

#include "core/settings/WindowTexts.h"
#include "gui/dialogs/Aboutbox.h"
#include "gui/dialogs/Closeform.h"
#include "gui/dialogs/DialogParts.h"
#include "gui/dialogs/Errotbox.h"
#include "gui/dialogs/Options.h"
#include "gui/dialogs/ShortcutsBox.h"
#include "gui/guide/GuideController.h"
#include "gui/guide/ScheduleDialog.h"
#include "gui/guide/WindowGuide.h"
#include "gui/sources/SourcesMenuItem.h"
#include "gui/window/ChannelBrowser.h"
#include "gui/window/ChannelListModel.h"
#include "gui/window/ChannelListView.h"
#include "gui/window/FilterComboBox.h"
#include "gui/window/MainFormControls.h"
#include "gui/window/Unit1.h"
#include "gui/window/WindowLanguage.h"
#include "gui/window/WindowNotice.h"
#include "support/GuideFixture.h"
#include "support/MainFormParts.h"
#include "support/MainFormSetup.h"
#include "support/TestSupport.h"

using namespace pelnatro;

namespace {

QString Name(const QWidget* widget) {
    return widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                          : widget->objectName();
}

// Why text does not fit a label's contents (one line a line break), or "".
QString LabelMisfit(const QLabel* label) {
    const QRect room = label->contentsRect();
    if (label->wordWrap()) {
        // Asked for the label's whole width: its margins are its own to take off.
        const int needed = label->heightForWidth(label->width());
        return needed > label->height()
                   ? QStringLiteral("needs %1 px high, has %2").arg(needed).arg(label->height())
                   : QString();
    }
    const QFontMetrics metrics(label->font());
    const QStringList lines = label->text().split(u'\n');
    for (const QString& line : lines) {
        if (metrics.horizontalAdvance(line) > room.width()) {
            return QStringLiteral("\"%1\" needs %2 px wide, has %3")
                .arg(line)
                .arg(metrics.horizontalAdvance(line))
                .arg(room.width());
        }
    }
    const int height = static_cast<int>(lines.size()) * metrics.height();
    return height > room.height() + 2
               ? QStringLiteral("needs %1 px high, has %2").arg(height).arg(room.height())
               : QString();
}

// Every text of window that does not fit its control, and every control outside the window.
QStringList Misfits(QWidget* window) {
    QStringList found;
    window->ensurePolished();
    const QRect bounds = window->rect();
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(window) || widget->isWindow()) {
            continue;
        }
        widget->ensurePolished();
        const QString name = Name(window) + "/" + Name(widget);
        QRect place(widget->mapTo(window, QPoint(0, 0)), widget->size());
        if (qobject_cast<const QRadioButton*>(widget) != nullptr) {
            // A mode box draws its mark and text from the left; the rest of it is empty.
            place.setWidth(std::min(place.width(), widget->sizeHint().width()));
        }
        if (!bounds.contains(place)) {
            found << name + QStringLiteral(": outside the window");
        }
        if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            if (!label->text().isEmpty()) {
                const QString misfit = LabelMisfit(label);
                if (!misfit.isEmpty()) {
                    found << name + ": " + misfit;
                }
                // Fitted by a narrower face at most, never by a smaller size.
                if (label->font().pixelSize() < DesignFont(label).pixelSize()) {
                    found << QStringLiteral("%1: \"%2\" shrunk to %3 px")
                                 .arg(name, label->text())
                                 .arg(label->font().pixelSize());
                }
            }
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
            if (!button->text().isEmpty() && button->sizeHint().width() > button->width()) {
                found << QStringLiteral("%1: \"%2\" needs %3 px wide, has %4")
                             .arg(name, button->text())
                             .arg(button->sizeHint().width())
                             .arg(button->width());
            }
        } else if (const auto* tree = qobject_cast<const QTreeWidget*>(widget)) {
            // Each item's text with the view's margins (a focus frame's width each side), in
            // the view or, with several columns, in its column.
            const QFontMetrics metrics(tree->font());
            for (int i = 0; i < tree->topLevelItemCount(); ++i) {
                const QTreeWidgetItem* item = tree->topLevelItem(i);
                for (int column = 0; column < tree->columnCount(); ++column) {
                    const QString text = item->text(column);
                    const int needed =
                        metrics.horizontalAdvance(text) + 6 +
                        (tree->rootIsDecorated() && column == 0 ? tree->indentation() : 0);
                    const int room = tree->columnCount() == 1 ? tree->viewport()->width()
                                                              : tree->columnWidth(column);
                    if (!text.isEmpty() && needed > room && !item->isFirstColumnSpanned()) {
                        found << QStringLiteral("%1: \"%2\" needs %3 px wide, has %4")
                                     .arg(name, text)
                                     .arg(needed)
                                     .arg(room);
                    }
                }
            }
        } else if (const auto* box = qobject_cast<const QComboBox*>(widget)) {
            // The first item's text beside the drop-down button.
            const int needed =
                QFontMetrics(box->font()).horizontalAdvance(box->itemText(0)) + 16 + 10;
            if (needed > box->width()) {
                found << QStringLiteral("%1: \"%2\" needs %3 px wide, has %4")
                             .arg(name, box->itemText(0))
                             .arg(needed)
                             .arg(box->width());
            }
        }
    }
    return found;
}

// Two playlist sources in folder: one to be read, one whose file is gone.
void WritePlaylistSources(const std::filesystem::path& folder) {
    const std::string news = (folder / "news.m3u").string();
    std::ofstream(news) << "#EXTM3U\n#EXTINF:-1,Nachrichten 24\nhttp://h/n24\n";
    std::ofstream(folder / "sources.xml")
        << "<Sources><Source><key>s1</key><name>Nachrichten</name><location>" << news
        << "</location></Source><Source><key>s2</key><name>Sport</name><location>"
        << (folder / "sport.m3u").string() << "</location></Source></Sources>";
}

}  // namespace

class TextFitTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::TempDir> dir_;
    std::unique_ptr<TPelnatroMainForm> form_;
    TPelnatroAbout* about_ = nullptr;
    TPelnatroError* error_ = nullptr;
    TPelnatroClose* close_ = nullptr;

    // The schedule of the channel the guide knows, with a programme recorded and the
    // longest status line; what does not fit.
    QStringList LayOutSchedule() {
        QStringList found;
        const auto& names = form_->Browser().Model().Names();
        const auto at = std::find(names.begin(), names.end(), "Cinéma Étoile");
        if (at == names.end()) {
            return {QStringLiteral("the guide's channel is not listed")};
        }
        test::MainFormParts(*form_).ChannelList->SelectRow(static_cast<int>(at - names.begin()));
        form_->ShowSchedule();
        auto* dialog = form_->findChild<ScheduleDialog*>("ScheduleDialog");
        if (dialog == nullptr || !QTest::qWaitForWindowExposed(dialog)) {
            return {QStringLiteral("the schedule: not shown")};
        }
        QTreeWidget* list = dialog->List();
        // The next programme, past a row naming the next day.
        int next = list->indexOfTopLevelItem(list->currentItem()) + 1;
        while (next < list->topLevelItemCount() &&
               list->topLevelItem(next)->isFirstColumnSpanned()) {
            ++next;
        }
        list->setCurrentItem(list->topLevelItem(next));
        dialog->RecordSelected();
        dialog->RecordSelected();  // the same again: the longest line, that it is set already
        QApplication::processEvents();
        found << Misfits(dialog);
        delete dialog;
        return found;
    }

    // Each window shown in turn, as the program shows it; what does not fit, by window.
    QStringList LayOutEveryWindow() {
        QStringList found = LayOutSchedule();
        for (QDialog* dialog : std::initializer_list<QDialog*>{about_, error_, close_}) {
            dialog->show();
            if (!QTest::qWaitForWindowExposed(dialog)) {
                found << Name(dialog) + QStringLiteral(": not shown");
            }
            found << Misfits(dialog);
            dialog->hide();
        }
        // The options dialog runs modal: looked at while it runs, then closed.
        QTimer::singleShot(0, this, [this, &found] {
            auto* options = qobject_cast<TPelnatroOptions*>(QApplication::activeModalWidget());
            if (options == nullptr) {
                found << QStringLiteral("the options dialog did not open");
                return;
            }
            found << Misfits(options);
            options->reject();
        });
        test::MainFormParts(*form_).Options1->trigger();
        form_->Controls().Shortcuts1->trigger();
        TPelnatroShortcuts* keys = form_->Controls().ShortcutsBox();
        if (!QTest::qWaitForWindowExposed(keys)) {
            found << QStringLiteral("the keyboard shortcuts box: not shown");
        }
        found << Misfits(keys);
        keys->hide();
        QFrame* const panel = test::MainFormParts(*form_).Panel2;
        found << Misfits(panel);
        form_->ShowNotice(WindowText(form_->Localizer(), texts::kUpdateFailed),
                          "cannot reach the catalogue service at "
                          "http://catalogue.example.org:8080/tv/service.asmx: Connection refused");
        QApplication::processEvents();  // its layout
        auto* notice = form_->findChild<WindowNotice*>();
        if (notice == nullptr || !notice->isVisible()) {
            found << QStringLiteral("the notice is not shown");
        }
        found << Misfits(panel);
        delete notice;
        // The sources dialog after a refresh: one source read, one failed.
        form_->Sources().Show();
        SourcesDialog* sources = form_->Sources().Dialog();
        if (!QTest::qWaitForWindowExposed(sources)) {
            found << QStringLiteral("the sources dialog: not shown");
        }
        QSignalSpy finished(sources, &SourcesDialog::JobFinished);
        if (!sources->RefreshAll() || !finished.wait(10000)) {
            found << QStringLiteral("the sources dialog: no refresh");
        }
        QApplication::processEvents();  // the layout of the report
        found << Misfits(sources);
        sources->hide();
        return found;
    }

private slots:
    void init() {
        dir_ = test::SampleFolderWithGuide();
        WritePlaylistSources(dir_->path());
        // A recording set for tomorrow on a channel with a long name: the options dialog
        // lists it.
        const std::time_t tomorrow = std::time(nullptr) / 3600 * 3600 + 86400;
        test::WriteFile(dir_->path() / "settings.xml",
                        "<?xml version=\"1.0\"?>\n<Settings><ScheduledRecordings>" +
                            std::to_string(tomorrow) + "\t" + std::to_string(tomorrow + 3600) +
                            "\tSüdwest Fernsehen Kultur\thttp://h/sw\tAbendfilm"
                            "\n</ScheduledRecordings></Settings>\n");
        form_ = test::StartedMainForm(dir_->path());
        about_ = new TPelnatroAbout(form_->Look(), form_.get());
        error_ = new TPelnatroError(form_->Look(), form_.get());
        close_ = new TPelnatroClose(form_->Look(), form_.get());
        form_->SetDialogs(about_, error_, close_);
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        QSignalSpy read(&form_->Guide().Controller(), &GuideController::RunFinished);
        form_->StartGuide();
        QVERIFY(read.wait(20000));
    }
    void cleanup() {
        form_.reset();
        dir_.reset();
    }

    void everyTextFitsInEveryLanguageAndSkin_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("black");
        for (const char* language : {"English", "French", "German"}) {
            QTest::addRow("%s blue", language) << QString(language) << false;
            QTest::addRow("%s black", language) << QString(language) << true;
        }
    }
    void everyTextFitsInEveryLanguageAndSkin() {
        QFETCH(QString, language);
        QFETCH(bool, black);
        form_->ApplyStartupLanguage(language.toStdString());
        const test::MainFormParts ui(*form_);
        (black ? ui.Vista1 : ui.Classic1)->trigger();
        // The texts are the language's, not the built-in English ones.
        QCOMPARE(close_->findChild<QLabel*>("LB")->text(),
                 language == "German"   ? QString("Möchten Sie das Programm beenden?")
                 : language == "French" ? QString("Voulez-vous quitter ?")
                                        : QString("Do you want to exit?"));
        const QStringList found = LayOutEveryWindow();
        // The results are the language's too.
        const QString result = form_->Sources().Dialog()->LastMessage();
        QVERIFY2(result.contains(language == "German"   ? "Quelle „Sport“"
                                 : language == "French" ? "Source « Sport »"
                                                        : "source \"Sport\""),
                 qPrintable(result));
        QVERIFY2(found.isEmpty(), qPrintable(found.join("\n")));
    }

    // English keeps the sizes it was designed with.
    void englishKeepsTheDesignSizes() {
        form_->ApplyStartupLanguage("English");
        QCOMPARE(close_->size(), QSize(252, 99));
        close_->SetFormWidth(260);
        QCOMPARE(close_->size(), QSize(260, 99));
        QCOMPARE(close_->findChild<QPushButton*>("OkButton")->geometry(), QRect(45, 50, 80, 25));
        QCOMPARE(close_->findChild<QPushButton*>("CancelButton")->geometry(),
                 QRect(140, 50, 80, 25));
        QCOMPARE(error_->size(), QSize(345, 100));
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TextFitTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "text_fit_guitest.moc"
