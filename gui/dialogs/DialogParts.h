#pragma once
// Small builders shared by the code-built dialogs: labels with a pixel-sized font,
// pictures, panels, and captions in the form notation. Colours come from the skins.

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <initializer_list>

#include <string_view>
#include "gui/skins/Skin.h"

class QLabel;
class QWidget;

namespace pelnatro {

// A UTF-8 text as a QString.
QString FromUtf8(std::string_view text);

// An English text written in the code as the installed translators show it: in the
// window's language once the window has put its translator in (english itself before).
QString Translated(std::string_view english);

// A label's shown text from a caption in the form notation: "&&" stands for one "&" and
// a single "&" (an accelerator marker) is dropped.
QString LabelTextFromCaption(const QString& caption);

// A plain label at geometry with the default sans family at pixelSize pixels. The text
// does not size the label.
QLabel* MakeLabel(QWidget* parent, const QRect& geometry, int pixelSize, bool bold,
                  const QColor& colour, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop);

// The font a label was made with (its current font for a label not made by MakeLabel).
QFont DesignFont(const QLabel* label);

// Gives the labels one font in which every label's text fits its width: the design font
// when it fits (the font the label was made with), otherwise the design font narrowed
// (semi-condensed, then condensed) and, if still too wide, smaller down to 7 pixels.
// The design fonts were chosen for narrower faces than the desktop's sans family.
void FitLabelsFont(std::initializer_list<QLabel*> labels);

// Sets a label's text colour.
void SetLabelColour(QLabel* label, const QColor& colour);

// A picture at geometry showing the resource picture stretched to it.
QLabel* MakePicture(QWidget* parent, const QRect& geometry, const char* resource);

// The dialogs' background in the blue look.
inline constexpr QRgb kBluePanelRgb = kBlueColours.dialog;

// A background panel named "Panel" filling parent (at parent's current size); the skin's
// style sheet paints it in the dialog colour.
QWidget* MakePanel(QWidget* parent);

// Holds a window's outer size (frame included) at outer: its client area is outer less
// the frame, re-done when the window manager's frame becomes known. A window without a
// frame (none known yet, or no window manager) gets outer as its client size.
void HoldFrameSize(QWidget* window, const QSize& outer);

// Moves a window so that its frame is centred on the primary screen's available area.
void CentreOnScreen(QWidget* window);

}  // namespace pelnatro
