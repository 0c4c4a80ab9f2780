/*
 * Builds the keyboard-shortcuts box: a vertical layout holding a fixed-pitch label of key help and
 * a centred OK button that accepts the box. ApplyTexts gets the help from KeyHelpText, passing a
 * callback that translates each English phrase, and then shrinks or grows the box to fit. The look
 * constructor reapplies the caption and the help only when the look's language count has moved.
 */
#include "gui/dialogs/ShortcutsBox.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/playback/KeyMap.h"
#include "core/settings/WindowTexts.h"
#include "gui/dialogs/DialogParts.h"
#include "gui/skins/UiLook.h"

namespace pelnatro {

TPelnatroShortcuts::TPelnatroShortcuts(QWidget* parent) : QDialog(parent) {
    setObjectName("PelnatroShortcuts");
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(FromUtf8(texts::kKeyboardShortcuts.text));
    auto* layout = new QVBoxLayout(this);
    Keys = new QLabel(this);
    Keys->setObjectName("Keys");
    // A fixed-pitch system font gives every character the same width.
    Keys->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    Keys->setTextFormat(Qt::PlainText);
    ApplyTexts();
    layout->addWidget(Keys);
    OkButton = new QPushButton(QStringLiteral("OK"), this);
    OkButton->setObjectName("OkButton");
    OkButton->setDefault(true);
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(OkButton, 0, Qt::AlignHCenter);
}

TPelnatroShortcuts::TPelnatroShortcuts(const UiLook& look, QWidget* parent)
    : TPelnatroShortcuts(parent) {
    look_ = &look;
    connect(&look, &UiLook::Changed, this, &TPelnatroShortcuts::FollowLook);
    FollowLook();
}

void TPelnatroShortcuts::FollowLook() {
    // Only the language is followed; skin changes leave the box as it is.
    if (look_->LanguageCount() == languageSeen_) {
        return;
    }
    languageSeen_ = look_->LanguageCount();
    setWindowTitle(look_->Text(texts::kKeyboardShortcuts));
    ApplyTexts();
}

void TPelnatroShortcuts::ApplyTexts() {
    const std::string help =
        KeyHelpText("", [](std::string_view english) { return Translated(english).toStdString(); });
    Keys->setText(QString::fromStdString(help).trimmed());
    // The box is resized after each text change, because the help's length differs between
    // languages.
    adjustSize();
}

}  // namespace pelnatro
