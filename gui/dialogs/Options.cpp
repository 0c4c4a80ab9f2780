#include "gui/dialogs/Options.h"

#include <QFileDialog>
#include <QFont>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTreeWidget>
#include <exception>

#include "core/settings/Settings.h"
#include "core/settings/SettingsKeys.h"
#include "gui/dialogs/DialogParts.h"

namespace pelnatro {

namespace {

constexpr int kTreePanelWidth = 118;
constexpr int kButtonPanelHeight = 50;
// The panel colour of the black look's group boxes.
constexpr QRgb kGroupBoxRgb = 0xE4E4E4;

QString ChooseFolderByDialog(QWidget* parent, const QString& title, const QString& start) {
    return QFileDialog::getExistingDirectory(parent, title, start, QFileDialog::ShowDirsOnly);
}

void SetPanelLook(QWidget* panel, bool blackSkin) {
    panel->setProperty("skinElement", blackSkin ? "groupbox" : "panel");
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window,
                     blackSkin ? QColor::fromRgb(kGroupBoxRgb) : QColor::fromRgb(kBluePanelRgb));
    panel->setPalette(palette);
}

}  // namespace

TPelnatroOptions::TPelnatroOptions(const std::filesystem::path& settingsFolder, QWidget* parent)
    : TPelnatroOptions(std::make_unique<CSettings>(settingsFolder), nullptr, parent) {}

TPelnatroOptions::TPelnatroOptions(CSettings& settings, QWidget* parent)
    : TPelnatroOptions(nullptr, &settings, parent) {}

TPelnatroOptions::TPelnatroOptions(std::unique_ptr<CSettings> own, CSettings* settings,
                                   QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ownSettings_(std::move(own)),
      settings_(settings != nullptr ? settings : ownSettings_.get()),
      chooseFolder_(ChooseFolderByDialog) {
    setObjectName("TPelnatroOptions");
    setWindowTitle("Options");
    setModal(true);
    resize(696, 179);

    spSkinPanel1 = MakePanel(this);
    spSkinPanel1->setObjectName("spSkinPanel1");
    OptionsTree = new QTreeWidget(spSkinPanel1);
    OptionsTree->setObjectName("OptionsTree");
    OptionsTree->setHeaderHidden(true);
    OptionsTree->setRootIsDecorated(false);
    OptionsTree->setIndentation(18);
    QFont treeFont = OptionsTree->font();
    treeFont.setPixelSize(13);
    OptionsTree->setFont(treeFont);
    OptionsTree->addTopLevelItem(new QTreeWidgetItem(QStringList{"Output Folder"}));
    connect(OptionsTree, &QTreeWidget::itemClicked, this, &TPelnatroOptions::OptionsTreeClick);

    spSkinPanel2 = MakePanel(this);
    spSkinPanel2->setObjectName("spSkinPanel2");
    OKButton = new QPushButton("OK", spSkinPanel2);
    OKButton->setObjectName("OKButton");
    OKButton->setGeometry(332, 13, 93, 25);
    OKButton->setDefault(true);
    CANCELButton = new QPushButton("CANCEL", spSkinPanel2);
    CANCELButton->setObjectName("CANCELButton");
    CANCELButton->setGeometry(438, 13, 93, 25);
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
    connect(CANCELButton, &QPushButton::clicked, this, &TPelnatroOptions::CANCELButtonClick);

    ControlPanel1 = MakePanel(this);
    ControlPanel1->setObjectName("ControlPanel1");
    RecordFolder = new QLineEdit(ControlPanel1);
    RecordFolder->setObjectName("RecordFolder");
    RecordFolder->setGeometry(5, 10, 378, 18);
    QPalette editPalette = RecordFolder->palette();
    editPalette.setColor(QPalette::Text, Qt::black);
    RecordFolder->setPalette(editPalette);
    BrowseSB = new QPushButton("...", ControlPanel1);
    BrowseSB->setObjectName("BrowseSB");
    BrowseSB->setGeometry(397, 7, 25, 18);
    BrowseSB->setToolTip("Browse");
    BrowseSB->setAutoDefault(false);
    connect(BrowseSB, &QPushButton::clicked, this, &TPelnatroOptions::BrowseSBClick);

    SetLook(ColourFromBgr(kBlueTextBgr), false);
    FormResize();
}

TPelnatroOptions::~TPelnatroOptions() = default;

void TPelnatroOptions::SetTexts(const OptionsTexts& texts) {
    OKButton->setText(texts.okButton);
    CANCELButton->setText(texts.cancelButton);
    OptionsTree->topLevelItem(0)->setText(0, texts.outFolder);
    BrowseSB->setToolTip(texts.browseHint);
}

void TPelnatroOptions::SetLook(const QColor& treeTextColour, bool blackSkin) {
    QPalette palette = OptionsTree->palette();
    palette.setColor(QPalette::Text, treeTextColour);
    OptionsTree->setPalette(palette);
    SetPanelLook(ControlPanel1, blackSkin);
    SetPanelLook(spSkinPanel2, blackSkin);
}

void TPelnatroOptions::SetRecordFolder(const QString& folder) {
    RecordFolder->setText(folder);
}

std::string TPelnatroOptions::RecordFolderText() const {
    return RecordFolder->text().toStdString();
}

void TPelnatroOptions::SetFolderChooser(FolderChooser chooser) {
    chooseFolder_ = std::move(chooser);
}

void TPelnatroOptions::BrowseSBClick() {
    const QString folder = chooseFolder_(this, "Select folder", RecordFolder->text());
    if (!folder.isEmpty()) {
        RecordFolder->setText(folder);
    }
}

std::string TPelnatroOptions::OKButtonClick() {
    const std::string folder = RecordFolderText();
    try {
        settings_->WriteValue(kRecorderKey, folder);
    } catch (const std::exception&) {
        // The folder is still taken for this run.
    }
    accept();
    return folder;
}

void TPelnatroOptions::CANCELButtonClick() {
    reject();
}

void TPelnatroOptions::FormResize() {
    const int w = width();
    const int h = height();
    spSkinPanel2->setGeometry(0, h - kButtonPanelHeight, w, kButtonPanelHeight);
    spSkinPanel1->setGeometry(0, 0, kTreePanelWidth, h - kButtonPanelHeight);
    OptionsTree->setGeometry(0, 0, spSkinPanel1->width(), spSkinPanel1->height());
    ControlPanel1->setGeometry(kTreePanelWidth, 0, w - kTreePanelWidth, h - kButtonPanelHeight);
    OKButton->move(w - 240, OKButton->y());
    CANCELButton->move(w - 120, CANCELButton->y());
    ControlPanel1Resize();
}

void TPelnatroOptions::ControlPanel1Resize() {
    const int w = ControlPanel1->width();
    RecordFolder->resize(w - 45, RecordFolder->height());
    BrowseSB->move(w - 35, BrowseSB->y());
}

void TPelnatroOptions::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    FormResize();
}

void TPelnatroOptions::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    CentreOnScreen(this);
}

}  // namespace pelnatro
