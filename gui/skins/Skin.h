#pragma once
// The two looks of the program, blue and black. Each is one table of colours from which
// one style sheet for the whole application is made; applying a skin sets that sheet on
// the application, so every window, menu, tool tip and bar changes at once.

#include <QColor>
#include <QString>
#include <array>
#include <cstdint>
#include <string>

class QWidget;

namespace pelnatro {

enum class Skin { Blue = 0, Black = 1 };

// A colour written as 0xBBGGRR (blue byte highest, red lowest): 0xAF5E21 -> #215EAF.
constexpr QRgb RgbFromBgr(std::uint32_t bgr) {
    return 0xFF000000u | ((bgr & 0xFFu) << 16) | (bgr & 0xFF00u) | ((bgr >> 16) & 0xFFu);
}

// The same as a QColor.
inline QColor ColourFromBgr(std::uint32_t bgr) {
    return QColor::fromRgb(RgbFromBgr(bgr));
}

// Text colours the windows set on their labels themselves, as the designer wrote them:
// the blue text of headers and dialog labels, navy, and the about box's built-in dark blue.
inline constexpr std::uint32_t kBlueTextBgr = 0xAF5E21;
inline constexpr std::uint32_t kNavyBgr = 0x800000;
inline constexpr std::uint32_t kAboutTextBgr = 0x6F2F00;

// Sets the colour a label or another plain widget draws its text in.
void SetTextColour(QWidget* widget, const QColor& colour);

// The colours of one look.
struct SkinColours {
    QRgb video;          // player area and loading panel
    QRgb panel;          // side panel of the main window
    QRgb edge;           // frames, lines and separators
    QRgb headerTop;      // the list header bar, a gradient from top to bottom
    QRgb headerBottom;   //
    QRgb modeText;       // the TV and radio boxes
    QRgb text;           // other texts on the side panel
    QRgb field;          // filter boxes, list and edit fields
    QRgb fieldText;      // their text
    QRgb disabledText;   // texts of disabled controls
    QRgb selection;      // selected row and highlighted item
    QRgb selectionText;  // their text
    QRgb buttonTop;      // buttons, a gradient from top to bottom
    QRgb buttonBottom;   //
    QRgb buttonHover;    // a button under the pointer
    QRgb buttonText;     // button captions
    QRgb dialog;         // background of the small dialogs
    QRgb menu;           // menus
    QRgb menuText;       //
    QRgb tip;            // tool tips
    QRgb tipText;        //
    QRgb groove;         // sliders' grooves
};

// The blue look: blue texts on light blue panels.
inline constexpr SkinColours kBlueColours{
    .video = 0xFF000000u,
    .panel = RgbFromBgr(0xF7E8DC),
    .edge = RgbFromBgr(0xC99A6A),
    .headerTop = 0xFFFFFFFFu,
    .headerBottom = RgbFromBgr(0xF7E8DC),
    .modeText = RgbFromBgr(0xCB8956),
    .text = RgbFromBgr(kBlueTextBgr),
    .field = 0xFFFFFFFFu,
    .fieldText = RgbFromBgr(0xAC5E21),
    .disabledText = RgbFromBgr(0xBDA99A),
    .selection = RgbFromBgr(kBlueTextBgr),
    .selectionText = 0xFFFFFFFFu,
    .buttonTop = 0xFFFFFFFFu,
    .buttonBottom = RgbFromBgr(0xF7E8DC),
    .buttonHover = 0xFFFFFFFFu,
    .buttonText = RgbFromBgr(kBlueTextBgr),
    .dialog = 0xFFEEF3FAu,
    .menu = 0xFFF7FAFEu,
    .menuText = RgbFromBgr(kBlueTextBgr),
    .tip = 0xFFFFFFFFu,
    .tipText = RgbFromBgr(kBlueTextBgr),
    .groove = 0xFFB8CCE4u,
};

// The black look: light texts on charcoal panels; the header bar and the small dialogs
// are silver, so the black label texts the windows set read well on them.
inline constexpr SkinColours kBlackColours{
    .video = 0xFF000000u,
    .panel = 0xFF2A2A2Au,
    .edge = 0xFF5E5E5Eu,
    .headerTop = 0xFFF4F4F4u,
    .headerBottom = 0xFFBDBDBDu,
    .modeText = 0xFFC8C8C8u,
    .text = 0xFFF0F0F0u,
    .field = 0xFF1E1E1Eu,
    .fieldText = 0xFFEAEAEAu,
    .disabledText = 0xFF7A7A7Au,
    .selection = 0xFF6B6B6Bu,
    .selectionText = 0xFFFFFFFFu,
    .buttonTop = 0xFF555555u,
    .buttonBottom = 0xFF262626u,
    .buttonHover = 0xFF6A6A6Au,
    .buttonText = 0xFFF0F0F0u,
    .dialog = 0xFFE4E4E4u,
    .menu = 0xFF2A2A2Au,
    .menuText = 0xFFEAEAEAu,
    .tip = 0xFF1E1E1Eu,
    .tipText = 0xFFF0F0F0u,
    .groove = 0xFF4A4A4Au,
};

// The table of a skin.
const SkinColours& ColoursOf(Skin skin);

// The application's style sheet drawn from colours; skin names the pictures (the arrow of
// the drop-downs) of the same look.
QString SkinStyleSheet(const SkinColours& colours, Skin skin);

// Makes skin the current skin: sets its style sheet on the application (every window,
// dialog, menu and tool tip follows at once). Needs a QApplication.
void ApplySkin(Skin skin);

// The skin applied last; blue until one has been applied.
Skin CurrentSkin();

// Applies the blue look unless a skin has been applied already (windows call it when
// they are made, so that they never show without a look).
void EnsureSkin();

// The skin a stored settings value means: "1" is black, anything else blue.
Skin SkinOfSetting(const std::string& storedSkin);

// The first start-up stage, before the windows are made: when storedSkin is "1", applies
// the black skin and makes the black icon the application's icon. Returns whether it did.
bool SkinStage1(const std::string& storedSkin);

// Indices into the button glyphs for SB1, SB4, SB2, SB3 and SB5 in this order: the even
// (blue) picture or the odd (black) one, SB5 showing stop while a recording runs.
std::array<int, 5> SkinGlyphs(Skin skin, bool recording);

}  // namespace pelnatro
