#pragma once
// The fonts of the main window. Its colours come from the skins (gui/skins/Skin.h).

#include <QFont>

namespace pelnatro::look {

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

}  // namespace pelnatro::look
