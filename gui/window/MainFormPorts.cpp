/*
 * Forwards the window's operations to its parts. Row selection goes to the list, and names, mode
 * and texts come from the browser and its model; captions, hints and message texts go through the
 * localizer. The record button's icon, tooltip and accessible texts are set together from the
 * recording flag and the current skin.
 */
#include "gui/window/MainFormPorts.h"

#include <cstdio>

#include <QMessageBox>
#include <QToolButton>

#include "core/settings/Applocalizer.h"
#include "core/settings/TextTable.h"
#include "gui/QtText.h"
#include "gui/dialogs/Errotbox.h"
#include "gui/dialogs/StripAnimation.h"
#include "gui/skins/Skin.h"
#include "gui/window/ChannelBrowser.h"
#include "gui/window/ChannelListModel.h"
#include "gui/window/ChannelListView.h"
#include "gui/window/WindowLanguage.h"
#include "resources/Pictures.h"

namespace pelnatro {

namespace {

// Record button glyphs: idle and recording, blue skin; the black skin's follow each.
constexpr int kRecordGlyph = 8;
constexpr int kStopGlyph = 10;

}  // namespace

int MainFormPorts::SelectedRow() const {
    return parts_.list->SelectedRow();
}

void MainFormPorts::SelectRow(int row) {
    parts_.list->SelectRow(row);
}

std::string MainFormPorts::RowName(int row) const {
    return browser_.Model().NameAt(row);
}

void MainFormPorts::RefreshRow(int row) {
    browser_.Model().RefreshRow(row);
}

int MainFormPorts::CheckedModeBox() const {
    return browser_.Mode();
}

const std::string& MainFormPorts::ListedRecords() const {
    return browser_.ListedRecords();
}

const std::string& MainFormPorts::FavouritesText() const {
    return browser_.Favourites().Text();
}

void MainFormPorts::SetCaption(const std::string& caption) {
    SetWindowCaption(*parts_.window, localizer_, caption);
}

void MainFormPorts::ShowLoadingPanel() {
    parts_.loadingPanel->show();
    parts_.loadingPanel->raise();
}

void MainFormPorts::HideLoadingPanel() {
    parts_.loadingPanel->hide();
}

void MainFormPorts::HideBrowserAnimation() {
    parts_.browserAnimation->hide();
}

void MainFormPorts::SetRecordButtonEnabled(bool enabled) {
    parts_.recordButton->setEnabled(enabled);
}

void MainFormPorts::ShowChannelUnavailable() {
    // The box factory is optional and may return null; either way no box means no message.
    if (TPelnatroError* box = parts_.unavailableBox ? parts_.unavailableBox() : nullptr) {
        box->exec();
    }
}

void MainFormPorts::ShowRecordButtonState(bool recording) {
    QToolButton* button = parts_.recordButton;
    // The black skin uses the glyph after each blue one: recording on the black skin gives 10 + 1
    // = 11.
    const int glyph =
        (recording ? kStopGlyph : kRecordGlyph) + (CurrentSkin() == Skin::Black ? 1 : 0);
    button->setIcon(QIcon(pictures::kButtonGlyphs[static_cast<std::size_t>(glyph)]));
    if (recording) {
        button->setToolTip(WindowText(localizer_, texts::kStopText));
    } else {
        // The same hint as applying the texts sets: the language's "SB5Hint", or the
        // built-in one without a localizer file.
        button->setToolTip(localizer_.Loaded() ? Q(localizer_.GetText(texts::kRecordHint.key))
                                               : Q(texts::kRecordHint.text));
    }
    // The accessible name copies the tooltip just set, so it has to follow both branches.
    button->setAccessibleName(button->toolTip());
    button->setAccessibleDescription(
        WindowText(localizer_, recording ? texts::kStopRecordingHelp : texts::kRecordHelp));
    button->update();
}

void MainFormPorts::ShowRecordingFailure(const std::string& reason) {
    // The reason is written to stderr and also shown in a warning box over the window.
    std::fprintf(stderr, "%s\n", reason.c_str());
    QMessageBox::warning(parts_.window, Q(texts::kApplicationTitle), Q(reason));
}

}  // namespace pelnatro
