#pragma once
// The blue look of the main window: colours, fonts and the style sheet in one place, so a
// second skin only has to supply another set.

#include <QColor>
#include <QFont>
#include <QString>
#include <cstdint>

namespace pelnatro::look {

// Colours are kept as the form designer wrote them: blue in the high byte, red in the low.
inline QColor FromBgr(std::uint32_t bgr) {
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

inline constexpr std::uint32_t kLabelText = 0xAF5E21;      // headers and dialog labels
inline constexpr std::uint32_t kControlText = 0xAC5E21;    // filter boxes and the list
inline constexpr std::uint32_t kModeText = 0xCB8956;       // TV and radio boxes
inline constexpr std::uint32_t kPanelBack = 0xF7E8DC;      // side panel
inline constexpr std::uint32_t kPanelEdge = 0xC99A6A;      // lines and frames
inline constexpr std::uint32_t kSelectionBack = 0xE6A85B;  // selected row
inline constexpr std::uint32_t kVideoBack = 0x000000;      // player area and loading panel
inline constexpr std::uint32_t kDisabledText = 0xBDA99A;   // filter boxes while disabled

// Pixel sizes of the fonts; the family is the desktop's default sans serif.
inline constexpr int kFormFontPixels = 11;
inline constexpr int kHeaderFontPixels = 12;

inline QFont PixelFont(int pixels, bool bold = false) {
    QFont font;
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

inline QString Css(std::uint32_t bgr) {
    return FromBgr(bgr).name();
}

// The style sheet of the main window in the blue look.
inline QString BlueStyleSheet() {
    return QStringLiteral(
               "#Panel2 { background: %1; }"
               "#spSkinPanel1 { background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
               " stop:0 #ffffff, stop:1 %1); border: 1px solid %2; border-radius: 3px; }"
               "#ChannelsHeader { color: %3; }"
               "#RB1, #RB2 { color: %4; }"
               "#RB1, #RB2, #RB3 { spacing: 3px; }"
               "#RB3 { color: %3; }"
               "#CntrCb, #GnrCb, #LngCb { color: %5; }"
               "#CntrCb:disabled, #GnrCb:disabled, #LngCb:disabled { color: %8; }"
               "#ChannelList { color: %5; background: #ffffff; border: 1px solid %2;"
               " selection-background-color: %6; selection-color: #ffffff; }"
               // The list's scroll bar in the same look (a plain one would draw its handle in
               // the list's white): a framed handle on the panel colour, no arrow buttons.
               "#ChannelList QScrollBar:vertical { background: %1; width: 12px; margin: 0;"
               " border: none; border-left: 1px solid %2; }"
               "#ChannelList QScrollBar::handle:vertical { min-height: 24px; margin: 1px;"
               " border: 1px solid %2; border-radius: 3px; background: qlineargradient(x1:0,"
               " y1:0, x2:1, y2:0, stop:0 #ffffff, stop:1 %1); }"
               "#ChannelList QScrollBar::handle:vertical:hover { background: #ffffff; }"
               "#ChannelList QScrollBar::add-line:vertical, #ChannelList"
               " QScrollBar::sub-line:vertical { height: 0; border: none; }"
               "#ChannelList QScrollBar::add-page:vertical, #ChannelList"
               " QScrollBar::sub-page:vertical { background: none; }"
               "#SB1, #SB2, #SB3, #SB4, #SB5 { border: 1px solid %2; border-radius: 3px;"
               " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff,"
               " stop:1 %1); }"
               "#SB1:hover, #SB2:hover, #SB3:hover, #SB4:hover, #SB5:hover { background: #ffffff; }"
               "#SB1:pressed, #SB2:pressed, #SB3:pressed, #SB4:pressed, #SB5:pressed"
               " { background: %1; }"
               "#WMP, #Panel1 { background: %7; }")
        .arg(Css(kPanelBack), Css(kPanelEdge), Css(kLabelText), Css(kModeText), Css(kControlText),
             Css(kSelectionBack), Css(kVideoBack), Css(kDisabledText));
}

}  // namespace pelnatro::look
