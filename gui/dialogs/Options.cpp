/*
 * Holds the options dialog. A section tree sits on the left, a folder line with a browse button
 * and a refusal note on the right, and an OK/CANCEL panel below. The three public constructors
 * lead into the private one, which either owns a CSettings or borrows the caller's. Layout is
 * worked out in FormResize, which ends in ControlPanel1Resize. It runs on every resize, after text
 * changes through FitTree, and when the note shows or hides. Browsing accepts a folder only after
 * CheckFolderTakesFiles passes. OK writes the edit's text under kRecorderKey and accepts the
 * dialog.
 */
#include "gui/dialogs/Options.h"

#include <QFileDialog>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTreeWidget>
#include <algorithm>
#include <exception>

#include "core/settings/FolderCheck.h"
#include "core/settings/Settings.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/WindowTexts.h"
#include "gui/dialogs/DialogParts.h"
#include "gui/skins/UiLook.h"

namespace pelnatro {

namespace {

// The tree panel's design width, which FitTree keeps as its minimum.
constexpr int kTreePanelWidth = 118;
constexpr int kButtonPanelHeight = 50;
// The room of the refused folder's note when a section lies below it (two lines).
constexpr int kNoteHeight = 36;
// Where a section below the folder line starts while the note is hidden.
constexpr int kSectionTop = 36;
// The panel colour of the black look's group boxes.
constexpr QRgb kGroupBoxRgb = 0xE4E4E4;
// The refusal's text colour: a dark red that reads on both looks' light panels.
constexpr QRgb kRefusalRgb = 0xA8141E;

// Why a folder cannot hold recordings, in the current language.
QString RefusalReason(const FolderCheck& check) {
    // None gives an empty reason. NoFiles falls out of the switch to the last line, which appends
    // the check's cause in brackets, e.g. "<no-files text> (disk full)".
    switch (check.problem) {
        case FolderProblem::None:
            return {};
        case FolderProblem::Missing:
            return Translated(texts::kFolderMissing.text);
        case FolderProblem::NotAFolder:
            return Translated(texts::kFolderNotAFolder.text);
        case FolderProblem::NoPermission:
            return Translated(texts::kFolderNoPermission.text);
        case FolderProblem::ReadOnly:
            return Translated(texts::kFolderReadOnly.text);
        case FolderProblem::Full:
            return Translated(texts::kFolderFull.text);
        case FolderProblem::NoFiles:
            break;
    }
    return Translated(texts::kFolderNoFiles.text) + " (" + QString::fromStdString(check.cause) +
           ")";
}

QString ChooseFolderByDialog(QWidget* parent, const QString& title, const QString& start) {
    return QFileDialog::getExistingDirectory(parent, title, start, QFileDialog::ShowDirsOnly);
}

void SetPanelLook(QWidget* panel, bool blackSkin) {
    // Sets a "skinElement" dynamic property ("groupbox" or "panel") and the panel's Window colour,
    // so the property and the palette always change together.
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

// settings_ can use ownSettings_.get() here because ownSettings_ is declared before settings_, so
// it is moved in first. A borrowed store wins when one is passed; otherwise the owned one is used.
TPelnatroOptions::TPelnatroOptions(std::unique_ptr<CSettings> own, CSettings* settings,
                                   QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ownSettings_(std::move(own)),
      settings_(settings != nullptr ? settings : ownSettings_.get()),
      treePanelWidth_(kTreePanelWidth),
      chooseFolder_(ChooseFolderByDialog) {
    setObjectName("TPelnatroOptions");
    setWindowTitle(Translated(texts::kOptions.text));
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
    // The single folder item must exist before SetTexts, which renames topLevelItem(0).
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
    // A click drops the folder that OKButtonClick returns; only direct callers see it.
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
    // With auto-default off, focus on the "..." button does not make it the default, so Enter
    // still means OK.
    BrowseSB->setAutoDefault(false);
    connect(BrowseSB, &QPushButton::clicked, this, &TPelnatroOptions::BrowseSBClick);
    FolderNote = new QLabel(ControlPanel1);
    FolderNote->setObjectName("FolderNote");
    FolderNote->setWordWrap(true);
    FolderNote->setTextFormat(Qt::PlainText);
    FolderNote->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The note is coloured once here and stays hidden until a folder is refused.
    SetLabelColour(FolderNote, QColor::fromRgb(kRefusalRgb));
    FolderNote->hide();

    // What a screen reader says: the folder line is named by its section, the "..." button
    // by its hint; Tab goes from the sections to the folder, then to the buttons.
    OptionsTree->setAccessibleName(windowTitle());
    // The built-in texts, through FitTree, also set the tree width and run the first layout.
    SetTexts(OptionsTexts{});
    setTabOrder(OptionsTree, RecordFolder);
    setTabOrder(RecordFolder, BrowseSB);
    setTabOrder(BrowseSB, OKButton);
    setTabOrder(OKButton, CANCELButton);

    SetLook(ColourFromBgr(kBlueTextBgr), false);
    // Lays out at the initial 696x179 size, e.g. the button panel at y 129, 50 pixels high.
    FormResize();
}

TPelnatroOptions::TPelnatroOptions(CSettings& settings, const UiLook& look, QWidget* parent)
    : TPelnatroOptions(settings, parent) {
    look_ = &look;
    connect(&look, &UiLook::Changed, this, &TPelnatroOptions::FollowLook);
    FollowLook();
}

TPelnatroOptions::~TPelnatroOptions() = default;

// Unlike the error box, no counts are compared here: every Changed signal reapplies all four texts
// and the skin.
void TPelnatroOptions::FollowLook() {
    OptionsTexts texts;
    texts.okButton = look_->LoadedText(texts::kOkButton);
    texts.cancelButton = look_->LoadedText(texts::kCancelButton);
    texts.outFolder = look_->LoadedText(texts::kOutFolder);
    texts.browseHint = look_->LoadedText(texts::kBrowseHint);
    SetTexts(texts);
    const bool black = look_->CurrentSkin() == Skin::Black;
    SetLook(black ? QColor(Qt::black) : ColourFromBgr(kBlueTextBgr), black);
}

void TPelnatroOptions::SetTexts(const OptionsTexts& texts) {
    OKButton->setText(texts.okButton);
    CANCELButton->setText(texts.cancelButton);
    OptionsTree->topLevelItem(0)->setText(0, texts.outFolder);
    BrowseSB->setToolTip(texts.browseHint);
    BrowseSB->setAccessibleName(texts.browseHint);
    RecordFolder->setAccessibleName(texts.outFolder);
    FitTree();
}

void TPelnatroOptions::FitTree() {
    // The widest item's text, its margins and the tree's frame.
    const QFontMetrics metrics(OptionsTree->font());
    // Example: an item text 130 pixels wide with a 1-pixel frame needs 130 + 6 + 2 + 4 = 142,
    // which beats 118, so the panel becomes 142 wide. Short texts keep 118.
    int needed = kTreePanelWidth;
    for (int i = 0; i < OptionsTree->topLevelItemCount(); ++i) {
        needed = std::max(needed, metrics.horizontalAdvance(OptionsTree->topLevelItem(i)->text(0)) +
                                      6 + 2 * OptionsTree->frameWidth() + 4);
    }
    treePanelWidth_ = needed;
    FormResize();
}

void TPelnatroOptions::SetLook(const QColor& treeTextColour, bool blackSkin) {
    // Only the tree's text colour and the right and bottom panels take the skin. The tree's own
    // panel is left as it is.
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
    // QString::toStdString gives UTF-8.
    return RecordFolder->text().toStdString();
}

void TPelnatroOptions::SetFolderChooser(FolderChooser chooser) {
    chooseFolder_ = std::move(chooser);
}

void TPelnatroOptions::BrowseSBClick() {
    // The chooser starts in the edit's current folder. An empty result means the user cancelled,
    // and nothing changes.
    const QString folder =
        chooseFolder_(this, Translated(texts::kSelectFolder.text), RecordFolder->text());
    if (folder.isEmpty()) {
        return;
    }
    const FolderCheck check = CheckFolderTakesFiles(folder.toStdString());
    if (check.problem != FolderProblem::None) {
        // kFolderRefused's %1 takes the folder and %2 the reason. The edit keeps its old text.
        FolderNote->setText(
            Translated(texts::kFolderRefused.text).arg(folder, RefusalReason(check)));
        FolderNote->show();
        // The re-layout is needed because the section's top depends on whether the note is
        // visible.
        ControlPanel1Resize();
        return;
    }
    // A good folder clears any earlier refusal before it goes into the edit.
    FolderNote->hide();
    ControlPanel1Resize();
    RecordFolder->setText(folder);
}

std::string TPelnatroOptions::OKButtonClick() {
    const std::string folder = RecordFolderText();
    try {
        // The folder is stored as typed, with no folder check. Only std::exception is caught, so
        // the dialog is accepted whether or not the write succeeded.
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
    // Example at 696x179: the tree panel is 118x129, the control panel starts at x 118 and is 578
    // wide, OK sits at x 456 and CANCEL at x 576.
    const int w = width();
    const int h = height();
    spSkinPanel2->setGeometry(0, h - kButtonPanelHeight, w, kButtonPanelHeight);
    spSkinPanel1->setGeometry(0, 0, treePanelWidth_, h - kButtonPanelHeight);
    OptionsTree->setGeometry(0, 0, spSkinPanel1->width(), spSkinPanel1->height());
    ControlPanel1->setGeometry(treePanelWidth_, 0, w - treePanelWidth_, h - kButtonPanelHeight);
    OKButton->move(w - 240, OKButton->y());
    CANCELButton->move(w - 120, CANCELButton->y());
    ControlPanel1Resize();
}

void TPelnatroOptions::ControlPanel1Resize() {
    const int w = ControlPanel1->width();
    // For a 578-wide panel, the edit becomes 533 wide and the button moves to x 543.
    RecordFolder->resize(w - 45, RecordFolder->height());
    BrowseSB->move(w - 35, BrowseSB->y());
    // QRect::bottom() is top + height - 1, so an edit at y 10 that is 18 high gives a bottom of 27
    // and a note top of 35.
    const int noteTop = RecordFolder->geometry().bottom() + 8;
    const int bottom = ControlPanel1->height() - 4;
    // With a section below, the note takes two lines' room above it while it shows.
    const int noteBottom = section_ != nullptr ? std::min(bottom, noteTop + kNoteHeight) : bottom;
    FolderNote->setGeometry(RecordFolder->x(), noteTop, w - 15, std::max(0, noteBottom - noteTop));
    if (section_ != nullptr) {
        // isVisibleTo(this) rather than isVisible, so the placement is right even before the
        // dialog itself is shown. Example: with the note visible the section starts at 75,
        // otherwise at 36.
        const int top = FolderNote->isVisibleTo(this) ? noteBottom + 4 : kSectionTop;
        section_->setGeometry(5, top, w - 10, std::max(0, bottom - top));
    }
}

void TPelnatroOptions::AddSection(const QString& title, QWidget* panel, int height) {
    OptionsTree->addTopLevelItem(new QTreeWidgetItem(QStringList{title}));
    // Only the latest panel is kept in section_ and laid out.
    section_ = panel;
    panel->setParent(ControlPanel1);
    panel->show();
    // The section's controls come after the folder's, before the buttons.
    QWidget* previous = BrowseSB;
    for (QWidget* control : panel->findChildren<QWidget*>()) {
        // findChildren returns all descendants; only those that accept Tab focus are chained after
        // BrowseSB.
        if ((control->focusPolicy() & Qt::TabFocus) != 0) {
            setTabOrder(previous, control);
            previous = control;
        }
    }
    // The height parameter hides the height() method, hence this->height(). The resize fires
    // resizeEvent, which places the new section, and FitTree then widens the tree for the new
    // title if needed.
    resize(width(), this->height() + height);
    FitTree();
}

void TPelnatroOptions::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Every resize of the dialog recomputes all panel and control geometry.
    FormResize();
}

void TPelnatroOptions::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    CentreOnScreen(this);
}

}  // namespace pelnatro
