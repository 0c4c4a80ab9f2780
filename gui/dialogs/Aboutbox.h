#pragma once
// TPelnatroAbout: the about box with the product name, the version and the help link.
// A stay-on-top tool window without border icons, held at 170 x 231 with its frame;
// Escape closes it.

#include <QDialog>
#include <QString>

#include "core/settings/TextTable.h"
#include "gui/playback/LinkOpener.h"

class QLabel;

namespace pelnatro {

class UiLook;

class TPelnatroAbout : public QDialog {
    Q_OBJECT

public:
    // The size the box is held at (the skin picture's size).
    static constexpr int kWidth = 170;
    static constexpr int kHeight = 231;

    explicit TPelnatroAbout(QWidget* parent = nullptr);
    // The box following look's language and skin (look must outlive it).
    explicit TPelnatroAbout(const UiLook& look, QWidget* parent = nullptr);

    // Sets the product name (AboutLB1, form notation) or the whole version line
    // (AboutVersion); the other targets are not the box's and are ignored.
    void SetText(texts::TextTarget target, const QString& text);
    // Product name caption in the form notation ("&&" shows as "&"); LB1.
    void SetProductName(const QString& caption);
    // About_Version := versionWord + " " + " v. 4.8" (the built-in word is "Version").
    void SetVersionWord(const QString& versionWord);
    // The help link's shown name and its address (opened only when http or https).
    void SetHelpLink(const QString& name, const QString& link);
    const QString& helpLink() const { return helpLink_; }

    // Shows the black background picture Image2 over Image1, or hides it.
    void ShowBlackPicture(bool black);
    // Text colour of LB1, About_Version and HelpLink.
    void SetLabelsColour(const QColor& colour);

    // Replaces the way links are opened (tests).
    void SetLinkOpener(LinkOpenerFunction opener) { opener_ = std::move(opener); }

    // Lays the labels out for the current width, then holds the size at 170 x 231.
    void FormResize();
    // Underlines the help link while (x, y), relative to the label, is inside the fixed
    // band 21 <= x <= 139, 3 <= y <= 10; plain otherwise.
    void HelpLinkMouseMove(int x, int y);
    // Opens helpLink when it is an http or https URL; anything else is ignored.
    void HelpLinkClick();

protected:
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    // Puts look's language and skin on the box where they changed since it last looked.
    void FollowLook();

private:
    QLabel* Image1 = nullptr;
    QLabel* Image2 = nullptr;
    QLabel* LB1 = nullptr;
    QLabel* About_Version = nullptr;
    QLabel* HelpLink = nullptr;

    const UiLook* look_ = nullptr;
    int languageSeen_ = 0;  // the look's counts the box has followed
    int skinSeen_ = 0;
    QString helpLink_;
    LinkOpenerFunction opener_ = DesktopLinkOpener();
};

}  // namespace pelnatro
