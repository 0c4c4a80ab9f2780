#pragma once
// Resource paths of the program's pictures (drawn by scripts/make-pictures.py, compiled
// in from resources/pelnatro.qrc). Use these names rather than spelling the paths.

#include <array>

namespace pelnatro::pictures {

// Makes the pictures available under ":/pictures/"; cheap to call again. The units that
// show pictures call it themselves.
void Register();

// Application, window and tray icons, 64 x 64: the main window's Image1 (blue) and
// Image8 (black).
inline constexpr char kIconBlue[] = ":/pictures/icon-blue.png";
inline constexpr char kIconBlack[] = ":/pictures/icon-black.png";

// ImageList1: twelve 18 x 18 button glyphs, the even index blue, the odd index black.
// 0/1 full screen (SB1), 2/3 favourites (SB4), 4/5 settings (SB2), 6/7 help (SB3),
// 8/9 record (SB5 idle), 10/11 stop (SB5 while recording).
inline constexpr std::array<const char*, 12> kButtonGlyphs = {
    ":/pictures/glyph-fullscreen-blue.png", ":/pictures/glyph-fullscreen-black.png",
    ":/pictures/glyph-favourites-blue.png", ":/pictures/glyph-favourites-black.png",
    ":/pictures/glyph-settings-blue.png",   ":/pictures/glyph-settings-black.png",
    ":/pictures/glyph-help-blue.png",       ":/pictures/glyph-help-black.png",
    ":/pictures/glyph-record-blue.png",     ":/pictures/glyph-record-black.png",
    ":/pictures/glyph-stop-blue.png",       ":/pictures/glyph-stop-black.png",
};

// ImageList12: the five 16 x 16 list marks, by index: 0 playing (blue), 1 playing
// (black), 2 playing and recording (blue), 3 playing and recording (black), 4 recording.
inline constexpr std::array<const char*, 5> kListMarks = {
    ":/pictures/mark-playing-blue.png",
    ":/pictures/mark-playing-black.png",
    ":/pictures/mark-playing-recording-blue.png",
    ":/pictures/mark-playing-recording-black.png",
    ":/pictures/mark-recording.png",
};

// Side panel: collapse handle Image5 (panel expanded, arrow right) and Image6 (panel
// collapsed, arrow left), 17 x 17, shown stretched at 5 x 11; the panel edge Image3,
// 5 x 16, stretched to the panel's height.
inline constexpr char kHandleExpanded[] = ":/pictures/handle-expanded.png";
inline constexpr char kHandleCollapsed[] = ":/pictures/handle-collapsed.png";
inline constexpr char kPanelEdge[] = ":/pictures/panel-edge.png";

// Animation strips of twelve frames laid out horizontally: the busy spinner (64 x 64 a
// frame, 768 x 64, transparent around the spokes) and the splash (128 x 64 a frame).
inline constexpr char kBusyStrip[] = ":/pictures/busy-strip.png";
inline constexpr char kSplashStrip[] = ":/pictures/splash-strip.png";

// Dialog pictures, 32 x 32, one per skin: a question for the exit confirmation, an
// exclamation for the channel-unavailable box.
inline constexpr char kDialogQuestionBlue[] = ":/pictures/dialog-question-blue.png";
inline constexpr char kDialogQuestionBlack[] = ":/pictures/dialog-question-black.png";
inline constexpr char kDialogInfoBlue[] = ":/pictures/dialog-info-blue.png";
inline constexpr char kDialogInfoBlack[] = ":/pictures/dialog-info-black.png";

// About box backgrounds, 170 x 231, one per skin.
inline constexpr char kAboutBlue[] = ":/pictures/about-blue.png";
inline constexpr char kAboutBlack[] = ":/pictures/about-black.png";

// The drop-down boxes' arrow, 9 x 9, one per skin.
inline constexpr char kComboArrowBlue[] = ":/pictures/combo-arrow-blue.png";
inline constexpr char kComboArrowBlack[] = ":/pictures/combo-arrow-black.png";

// Banner shown until the service sends one, 214 x 65.
inline constexpr char kBannerPlaceholder[] = ":/pictures/banner.png";

}  // namespace pelnatro::pictures
