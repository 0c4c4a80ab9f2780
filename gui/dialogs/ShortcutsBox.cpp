#include "gui/dialogs/ShortcutsBox.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/playback/KeyMap.h"

namespace pelnatro {

TPelnatroShortcuts::TPelnatroShortcuts(QWidget* parent) : QDialog(parent) {
    setObjectName("PelnatroShortcuts");
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    Keys = new QLabel(this);
    Keys->setObjectName("Keys");
    Keys->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    Keys->setTextFormat(Qt::PlainText);
    Keys->setText(QString::fromStdString(KeyHelpText("")).trimmed());
    layout->addWidget(Keys);
    OkButton = new QPushButton(QStringLiteral("OK"), this);
    OkButton->setObjectName("OkButton");
    OkButton->setDefault(true);
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(OkButton, 0, Qt::AlignHCenter);
}

void TPelnatroShortcuts::SetCaption(const QString& caption) {
    setWindowTitle(caption);
}

}  // namespace pelnatro
