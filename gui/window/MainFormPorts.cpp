#include "gui/window/MainFormPorts.h"

#include <cstdio>

#include <QMessageBox>
#include <QRadioButton>
#include <QToolButton>

#include "core/settings/Applocalizer.h"
#include "core/settings/TextTable.h"
#include "gui/dialogs/Errotbox.h"
#include "gui/dialogs/StripAnimation.h"
#include "gui/window/ChannelDropArea.h"
#include "gui/window/ChannelListModel.h"
#include "gui/window/ChannelListView.h"
#include "gui/window/Unit1.h"
#include "gui/window/WindowLanguage.h"
#include "resources/Pictures.h"

namespace pelnatro {

namespace {

QString Q(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Record button glyphs: idle and recording, blue skin; the black skin's follow each.
constexpr int kRecordGlyph = 8;
constexpr int kStopGlyph = 10;

}  // namespace

int MainFormPorts::SelectedRow() const {
    return form_.ChannelList->SelectedRow();
}

void MainFormPorts::SelectRow(int row) {
    form_.ChannelList->SelectRow(row);
}

std::string MainFormPorts::RowName(int row) const {
    return form_.ListModel().NameAt(row);
}

void MainFormPorts::RefreshRow(int row) {
    form_.ListModel().RefreshRow(row);
}

int MainFormPorts::CheckedModeBox() const {
    if (form_.RB1->isChecked()) {
        return kModeTv;
    }
    if (form_.RB2->isChecked()) {
        return kModeRadio;
    }
    return form_.RB3->isChecked() ? kModeFavourites : kModeNone;
}

const std::string& MainFormPorts::ListedRecords() const {
    return form_.ListedRecords();
}

const std::string& MainFormPorts::FavouritesText() const {
    return form_.FavouritesText();
}

void MainFormPorts::SetCaption(const std::string& caption) {
    SetWindowCaption(form_, caption);
}

void MainFormPorts::ShowLoadingPanel() {
    form_.Panel1->show();
    form_.Panel1->raise();
}

void MainFormPorts::HideLoadingPanel() {
    form_.Panel1->hide();
}

void MainFormPorts::HideBrowserAnimation() {
    form_.animate_browser->hide();
}

void MainFormPorts::SetRecordButtonEnabled(bool enabled) {
    form_.SB5->setEnabled(enabled);
}

void MainFormPorts::ShowChannelUnavailable() {
    if (form_.ErrorBox() != nullptr) {
        form_.ErrorBox()->exec();
    }
}

void MainFormPorts::ShowRecordButtonState(bool recording) {
    const int glyph = (recording ? kStopGlyph : kRecordGlyph) + (form_.blackSkinActive ? 1 : 0);
    form_.SB5->setIcon(QIcon(pictures::kButtonGlyphs[static_cast<std::size_t>(glyph)]));
    if (recording) {
        form_.SB5->setToolTip(WindowText(form_, texts::kStopText));
    } else {
        // Without a localizer file the hint keeps its built-in text.
        const std::string hint = form_.Localizer().Loaded()
                                     ? form_.Localizer().GetText(texts::kRecordHint.key)
                                     : std::string();
        form_.SB5->setToolTip(hint.empty() ? Q(texts::kRecordHint.text) : Q(hint));
    }
    form_.SB5->update();
}

void MainFormPorts::ShowRecordingFailure(const std::string& reason) {
    std::fprintf(stderr, "%s\n", reason.c_str());
    QMessageBox::warning(&form_, Q(texts::kApplicationTitle), Q(reason));
}

}  // namespace pelnatro
