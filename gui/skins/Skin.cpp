/*
 * Builds one style sheet for the whole application from a skin's colour table, sets it on the
 * application, and records in an application property which skin was applied. SkinStyleSheet turns
 * each colour into a hex name or a top-to-bottom gradient and joins one rule per line. ApplySkin
 * is the only function here that writes the property. CurrentSkin and EnsureSkin read it back, so
 * a skin counts as applied only once ApplySkin has run. SkinStage1 applies the black look at
 * start-up from the stored setting, and SkinGlyphs picks the button picture indices that match a
 * skin.
 */
#include "gui/skins/Skin.h"

#include <QApplication>
#include <QIcon>
#include <QPalette>
#include <QStringList>
#include <QWidget>

#include "resources/Pictures.h"

namespace pelnatro {

namespace {

// The application property that holds the skin applied last.
constexpr char kSkinProperty[] = "pelnatroSkin";

// QColor::name() gives the "#rrggbb" form and drops the alpha byte, so 0xFF215EAF becomes
// "#215eaf". The opaque 0xFF in the tables never reaches the sheet.
QString Css(QRgb rgb) {
    return QColor::fromRgb(rgb).name();
}

// The gradient runs from (0,0) to (0,1), which makes it vertical: top is at the widget's upper
// edge and bottom at its lower edge. Callers swap the two colours to turn it upside down, as the
// pressed-button rule does.
QString Gradient(QRgb top, QRgb bottom) {
    return QStringLiteral("qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2)")
        .arg(Css(top), Css(bottom));
}

}  // namespace

// Works on a copy of the widget's palette and changes only its WindowText role. Every other role
// the widget already had is kept when the copy is set back.
void SetTextColour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

// Only Skin::Black selects the black table; every other value falls back to the blue table.
const SkinColours& ColoursOf(Skin skin) {
    return skin == Skin::Black ? kBlackColours : kBlueColours;
}

// The colours come only from c, and skin only chooses the drop-down arrow picture, so a caller
// could pair one look's colours with the other look's arrow. Most rules select widgets by object
// name (#Panel, #RB1, #WindowNotice and so on), so they reach only widgets given those names.
QString SkinStyleSheet(const SkinColours& c, Skin skin) {
    const QString arrow = QString::fromLatin1(skin == Skin::Black ? pictures::kComboArrowBlack
                                                                  : pictures::kComboArrowBlue);
    QStringList rules;
    // Windows and panels.
    rules << QStringLiteral("QDialog, QDialog #Panel { background: %1; }").arg(Css(c.dialog));
    rules << QStringLiteral("#Panel2 { background: %1; }").arg(Css(c.panel));
    // Both tables set video to opaque black, so the player area is black in either look.
    rules << QStringLiteral("#WMP, #Panel1 { background: %1; }").arg(Css(c.video));
    // The header is a gradient framed by the edge colour: white to light blue in the blue look,
    // and light grey to silver in the black look.
    rules << QStringLiteral(
                 "#spSkinPanel1 { background: %1; border: 1px solid %2;"
                 " border-radius: 3px; }")
                 .arg(Gradient(c.headerTop, c.headerBottom), Css(c.edge));
    // The list mode boxes.
    rules << QStringLiteral("#RB1, #RB2 { color: %1; spacing: 3px; }").arg(Css(c.modeText));
    rules << QStringLiteral("#RB3 { color: %1; spacing: 3px; }").arg(Css(c.text));
    // This rule is more specific than the two rules above it, so disabled boxes take the disabled
    // colour instead of their mode or text colour.
    rules << QStringLiteral("#RB1:disabled, #RB2:disabled, #RB3:disabled { color: %1; }")
                 .arg(Css(c.disabledText));
    // Their round marks drawn in the skin's colours (the desktop style draws them for a
    // light window, white discs on the black panel): a ring in the panel's text colour on
    // the field colour, the chosen one with a dot of that colour.
    rules << QStringLiteral(
                 "#RB1::indicator, #RB2::indicator, #RB3::indicator { width: 10px; height: 10px;"
                 " border: 1px solid %1; border-radius: 6px; background: %2; }")
                 .arg(Css(c.text), Css(c.field));
    // The indicator is 10px plus a 1px border on each side, 12px in all, so a 6px radius makes it
    // a circle. In the checked state the radial stops paint the text colour out to 0.55 of the
    // radius, blend to the field colour by 0.65, and keep the field colour to the edge. The result
    // is a dot about 5.5px across inside the ring.
    rules << QStringLiteral(
                 "#RB1::indicator:checked, #RB2::indicator:checked, #RB3::indicator:checked"
                 " { background: qradialgradient(cx:0.5, cy:0.5, radius:0.5, fx:0.5, fy:0.5,"
                 " stop:0 %1, stop:0.55 %1, stop:0.65 %2, stop:1 %2); }")
                 .arg(Css(c.text), Css(c.field));
    // Only the ring's colour changes when a box is disabled; the fill stays the field colour.
    rules << QStringLiteral(
                 "#RB1::indicator:disabled, #RB2::indicator:disabled, #RB3::indicator:disabled"
                 " { border-color: %1; }")
                 .arg(Css(c.disabledText));
    // Drop-down boxes and their lists: the highlighted item in the selection colours.
    rules << QStringLiteral(
                 "QComboBox { color: %1; background: %2; border: 1px solid %3;"
                 " border-radius: 2px; padding: 0 4px; }")
                 .arg(Css(c.fieldText), Css(c.field), Css(c.edge));
    // A disabled drop-down takes the panel colour, so it blends into the side panel instead of
    // showing as a white field.
    rules << QStringLiteral("QComboBox:disabled { color: %1; background: %2; }")
                 .arg(Css(c.disabledText), Css(c.panel));
    // The arrow button is a 16px strip at the top right inside the padding. It is set off by a
    // single left edge line and drawn in the button gradient, so it matches the other buttons.
    rules << QStringLiteral(
                 "QComboBox::drop-down { subcontrol-origin: padding;"
                 " subcontrol-position: top right; width: 16px; border: none;"
                 " border-left: 1px solid %1; background: %2; }")
                 .arg(Css(c.edge), Gradient(c.buttonTop, c.buttonBottom));
    // The url is whatever string the pictures constant holds for this skin, and the arrow is drawn
    // 9px square.
    rules << QStringLiteral("QComboBox::down-arrow { image: url(%1); width: 9px; height: 9px; }")
                 .arg(arrow);
    // The drop-down's pop-up list repeats the field colours and takes the selection colours for
    // the chosen row. outline: 0 stops a focus rectangle from being drawn around that row.
    rules << QStringLiteral(
                 "QComboBox QAbstractItemView { color: %1; background: %2;"
                 " border: 1px solid %3; outline: 0;"
                 " selection-color: %4; selection-background-color: %5; }")
                 .arg(Css(c.fieldText), Css(c.field), Css(c.edge), Css(c.selectionText),
                      Css(c.selection));
    rules << QStringLiteral(
        "QComboBox QAbstractItemView::item { min-height: 18px; padding: 0 3px;"
        " }");
    // Hover uses the same colours as selection, so the item under the pointer looks exactly like
    // the chosen one.
    rules << QStringLiteral(
                 "QComboBox QAbstractItemView::item:selected, QComboBox"
                 " QAbstractItemView::item:hover { color: %1; background: %2; }")
                 .arg(Css(c.selectionText), Css(c.selection));
    // The channel list, edit fields and trees.
    rules << QStringLiteral(
                 "#ChannelList { color: %1; background: %2; border: 1px solid %3;"
                 " selection-color: %4; selection-background-color: %5; }")
                 .arg(Css(c.fieldText), Css(c.field), Css(c.edge), Css(c.selectionText),
                      Css(c.selection));
    // Edit fields and trees share the channel list's colours, but they are matched by widget class
    // instead of object name.
    rules << QStringLiteral(
                 "QLineEdit, QTreeView { color: %1; background: %2; border: 1px solid %3;"
                 " selection-color: %4; selection-background-color: %5; }")
                 .arg(Css(c.fieldText), Css(c.field), Css(c.edge), Css(c.selectionText),
                      Css(c.selection));
    // Scroll bars: a framed handle on the panel colour, no arrow buttons.
    rules << QStringLiteral(
                 "QScrollBar:vertical { background: %1; width: 12px; margin: 0;"
                 " border: none; border-left: 1px solid %2; }")
                 .arg(Css(c.panel), Css(c.edge));
    rules << QStringLiteral(
                 "QScrollBar:horizontal { background: %1; height: 12px; margin: 0;"
                 " border: none; border-top: 1px solid %2; }")
                 .arg(Css(c.panel), Css(c.edge));
    // The 1px margin leaves the panel colour visible around the handle; the handle's own border
    // and gradient make it look like a small button.
    rules << QStringLiteral(
                 "QScrollBar::handle { margin: 1px; border: 1px solid %1;"
                 " border-radius: 3px; background: %2; }")
                 .arg(Css(c.edge), Gradient(c.buttonTop, c.buttonBottom));
    // Keeps the handle at least 24px long, however much content the bar scrolls.
    rules << QStringLiteral(
        "QScrollBar::handle:vertical { min-height: 24px; }"
        " QScrollBar::handle:horizontal { min-width: 24px; }");
    rules << QStringLiteral("QScrollBar::handle:hover { background: %1; }").arg(Css(c.buttonHover));
    // Zero-size add-line and sub-line remove the arrow buttons. A transparent page background lets
    // the bar's panel colour show through the track on both sides of the handle.
    rules << QStringLiteral(
        "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0;"
        " border: none; } QScrollBar::add-page, QScrollBar::sub-page"
        " { background: none; }");
    // Buttons: the side panel's tool buttons, the player's bar and the dialogs' buttons.
    rules << QStringLiteral(
                 "QToolButton, QPushButton { color: %1; border: 1px solid %2;"
                 " border-radius: 3px; background: %3; padding: 2px 6px; }")
                 .arg(Css(c.buttonText), Css(c.edge), Gradient(c.buttonTop, c.buttonBottom));
    // Focus counts as hover for push buttons only, so the button with keyboard focus is lit even
    // when the pointer is elsewhere.
    rules << QStringLiteral(
                 "QToolButton:hover, QPushButton:hover, QPushButton:focus"
                 " { background: %1; }")
                 .arg(Css(c.buttonHover));
    // Pressed and checked buttons reuse the button gradient reversed, dark at the top, so they
    // look sunk; a checked tool button keeps that look.
    rules << QStringLiteral(
                 "QToolButton:pressed, QToolButton:checked, QPushButton:pressed"
                 " { background: %1; }")
                 .arg(Gradient(c.buttonBottom, c.buttonTop));
    rules << QStringLiteral("QToolButton:disabled, QPushButton:disabled { color: %1; }")
                 .arg(Css(c.disabledText));
    // Sliders of the player's bar.
    rules << QStringLiteral(
                 "QSlider::groove:horizontal { height: 4px; border-radius: 2px;"
                 " background: %1; }")
                 .arg(Css(c.groove));
    // The part of the groove before the handle is filled with the selection colour, which shows
    // the slider's value as a coloured bar.
    rules << QStringLiteral("QSlider::sub-page:horizontal { border-radius: 2px; background: %1; }")
                 .arg(Css(c.selection));
    // The -4px vertical margin lets the 10px handle stand out past the 4px groove above and below
    // it; the 5px radius on a 10px width makes it round.
    rules << QStringLiteral(
                 "QSlider::handle:horizontal { width: 10px; margin: -4px 0;"
                 " border-radius: 5px; border: 1px solid %1; background: %2; }")
                 .arg(Css(c.edge), Gradient(c.buttonTop, c.buttonBottom));
    // The window's own notice, in the tool tips' colours.
    rules << QStringLiteral(
                 "#WindowNotice { background: %1; border: 1px solid %2; border-radius: 3px; }"
                 " #WindowNotice QLabel, #WindowNotice QToolButton { color: %3; background:"
                 " transparent; border: none; padding: 0 2px; }")
                 .arg(Css(c.tip), Css(c.edge), Css(c.tipText));
    // Menus and tool tips.
    rules << QStringLiteral(
                 "QMenu { color: %1; background: %2; border: 1px solid %3;"
                 " padding: 2px; }")
                 .arg(Css(c.menuText), Css(c.menu), Css(c.edge));
    // No colour is set here, so menu items keep the QMenu text colour until they are selected or
    // disabled.
    rules << QStringLiteral("QMenu::item { padding: 4px 18px 4px 24px; background: transparent; }");
    rules << QStringLiteral("QMenu::item:selected { color: %1; background: %2; }")
                 .arg(Css(c.selectionText), Css(c.selection));
    rules << QStringLiteral("QMenu::item:disabled { color: %1; }").arg(Css(c.disabledText));
    rules << QStringLiteral("QMenu::separator { height: 1px; background: %1; margin: 3px 6px; }")
                 .arg(Css(c.edge));
    rules << QStringLiteral(
                 "QToolTip { color: %1; background: %2; border: 1px solid %3;"
                 " padding: 2px; }")
                 .arg(Css(c.tipText), Css(c.tip), Css(c.edge));
    // Rules are separated by newlines. Where two rules are equally specific, the one added later
    // wins, so the order of the appends above matters.
    return rules.join(QLatin1Char('\n'));
}

// Registers the pictures before setting the sheet whose drop-down rule names one of them. The skin
// is then stored as an int in the application property for CurrentSkin and EnsureSkin. qApp is
// dereferenced without a check, so a QApplication must exist.
void ApplySkin(Skin skin) {
    pictures::Register();
    qApp->setStyleSheet(SkinStyleSheet(ColoursOf(skin), skin));
    qApp->setProperty(kSkinProperty, static_cast<int>(skin));
}

Skin CurrentSkin() {
    // With no application, or with the property never set, stored is invalid and the result is
    // Blue. Only a stored value equal to Black's 1 yields Black.
    const QVariant stored = qApp != nullptr ? qApp->property(kSkinProperty) : QVariant();
    return stored.isValid() && stored.toInt() == static_cast<int>(Skin::Black) ? Skin::Black
                                                                               : Skin::Blue;
}

void EnsureSkin() {
    // Needs a QApplication, since qApp is dereferenced here. A skin applied earlier, such as black
    // from SkinStage1, is left as it is; blue is applied only when no skin has been applied yet.
    if (!qApp->property(kSkinProperty).isValid()) {
        ApplySkin(Skin::Blue);
    }
}

Skin SkinOfSetting(const std::string& storedSkin) {
    // Only the exact string "1" means black, so "01", " 1" and "" all give Blue.
    return storedSkin == "1" ? Skin::Black : Skin::Blue;
}

bool SkinStage1(const std::string& storedSkin) {
    // For any setting other than "1" nothing is applied and no icon is set. The application then
    // has no sheet until EnsureSkin or ApplySkin runs.
    if (SkinOfSetting(storedSkin) != Skin::Black) {
        return false;
    }
    ApplySkin(Skin::Black);
    QApplication::setWindowIcon(QIcon(QString::fromLatin1(pictures::kIconBlack)));
    return true;
}

// Each blue picture sits at an even index and its black twin one higher, and recording moves SB5
// from 8 to 10. For example, Black while recording gives {1, 3, 5, 7, 11}, and Blue while idle
// gives {0, 2, 4, 6, 8}.
std::array<int, 5> SkinGlyphs(Skin skin, bool recording) {
    const int black = skin == Skin::Black ? 1 : 0;
    return {0 + black, 2 + black, 4 + black, 6 + black, (recording ? 10 : 8) + black};
}

}  // namespace pelnatro
