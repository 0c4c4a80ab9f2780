#pragma once
// TPelnatroOptions: the options dialog, where the user chooses the folder new recordings
// go to. OK stores the folder in settings.xml under "Recorder"; CANCEL stores nothing.

#include <QColor>
#include <QDialog>
#include <QString>
#include <filesystem>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace pelnatro {

class CSettings;
class UiLook;

// The dialog's texts that follow the language (the localizer's keys in brackets).
struct OptionsTexts {
    QString okButton = QStringLiteral("OK");              // "OkButton"
    QString cancelButton = QStringLiteral("CANCEL");      // "CancelButton"
    QString outFolder = QStringLiteral("Output Folder");  // "OutFolder"
    QString browseHint = QStringLiteral("Browse");        // "BrowseSBHint"
};

class TPelnatroOptions : public QDialog {
    Q_OBJECT

public:
    // Asks for a folder: parent, title and the folder to start in; "" when cancelled.
    using FolderChooser =
        std::function<QString(QWidget* parent, const QString& title, const QString& start)>;

    // The dialog with a settings store of its own over settingsFolder/settings.xml.
    // Throws what the store's constructor throws (a settings file that cannot be read).
    explicit TPelnatroOptions(const std::filesystem::path& settingsFolder,
                              QWidget* parent = nullptr);
    // The dialog storing into settings, the store its caller keeps (which must outlive it),
    // so that the caller's later saves keep what the dialog stored.
    explicit TPelnatroOptions(CSettings& settings, QWidget* parent = nullptr);
    // The same dialog following look's language and skin (look must outlive it).
    TPelnatroOptions(CSettings& settings, const UiLook& look, QWidget* parent = nullptr);
    ~TPelnatroOptions() override;

    // The texts that follow the language; the tree's panel widens when its item needs it.
    void SetTexts(const OptionsTexts& texts);
    // The tree's text colour, and whether the panels take the black look.
    void SetLook(const QColor& treeTextColour, bool blackSkin);
    // The folder shown in the edit.
    void SetRecordFolder(const QString& folder);
    // The folder as the edit holds it, UTF-8.
    std::string RecordFolderText() const;
    // Replaces the folder chooser (a folder dialog titled "Select folder" by default).
    void SetFolderChooser(FolderChooser chooser);

    // Runs the folder chooser; a folder the user confirms goes into the edit when files can
    // be made in it (or in the nearest folder above it that is there). Otherwise the edit
    // keeps its folder and FolderNote says why.
    void BrowseSBClick();
    // Stores the edit's folder under "Recorder" (a failure to store is swallowed), closes
    // the dialog as accepted and returns the folder, UTF-8, taken as typed.
    std::string OKButtonClick();
    // Closes the dialog as rejected; nothing is stored.
    void CANCELButtonClick();
    // Keeps the buttons at the right: OK at width - 240, CANCEL at width - 120.
    void FormResize();
    // Stretches the edit to the panel's width - 45 and keeps BrowseSB at width - 35.
    void ControlPanel1Resize();
    // Clicking the tree's node does nothing.
    void OptionsTreeClick() {}
    // Adds a section below the folder line: an item of the tree and panel (taken over),
    // height pixels high; the dialog grows by as much.
    void AddSection(const QString& title, QWidget* panel, int height);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private slots:
    // Puts look's texts (the localizer's while it has a file, else the built-in ones) and
    // its skin on the dialog.
    void FollowLook();

private:
    QWidget* spSkinPanel1 = nullptr;
    QTreeWidget* OptionsTree = nullptr;
    QWidget* spSkinPanel2 = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CANCELButton = nullptr;
    QWidget* ControlPanel1 = nullptr;
    QLineEdit* RecordFolder = nullptr;
    QPushButton* BrowseSB = nullptr;
    QLabel* FolderNote = nullptr;  // why a chosen folder was refused; hidden otherwise

    TPelnatroOptions(std::unique_ptr<CSettings> own, CSettings* settings, QWidget* parent);
    // The tree as wide as its widest item needs, at least its design width.
    void FitTree();

    std::unique_ptr<CSettings> ownSettings_;  // for the dialog over a folder
    CSettings* settings_;
    int treePanelWidth_;  // the design width, or what the item needs
    FolderChooser chooseFolder_;
    QWidget* section_ = nullptr;
    const UiLook* look_ = nullptr;
};

}  // namespace pelnatro
