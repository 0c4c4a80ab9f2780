#pragma once
// Small builders shared by the code-built dialogs: colours written blue-green-red,
// labels with a pixel-sized font, pictures, and captions in the form notation.

#include <QColor>
#include <QRect>
#include <QString>
#include <initializer_list>

class QLabel;
class QWidget;

namespace pelnatro {

// A colour written as 0xBBGGRR (blue byte highest, red lowest): 0xAF5E21 -> #215EAF.
QColor ColourFromBgr(quint32 bgr);

// The blue text colour of labels (0xAF5E21) and the dark one of the about box (0x6F2F00).
inline constexpr quint32 kBlueTextBgr = 0xAF5E21;
inline constexpr quint32 kAboutTextBgr = 0x6F2F00;

// A label's shown text from a caption in the form notation: "&&" stands for one "&" and
// a single "&" (an accelerator marker) is dropped.
QString LabelTextFromCaption(const QString& caption);

// A plain label at geometry with the default sans family at pixelSize pixels. The text
// does not size the label.
QLabel* MakeLabel(QWidget* parent, const QRect& geometry, int pixelSize, bool bold,
                  const QColor& colour, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop);

// Gives the labels one font in which every label's text fits its width: the design font
// when it fits (the font the label was made with), otherwise the design font narrowed
// (semi-condensed, then condensed) and, if still too wide, smaller down to 7 pixels.
// The design fonts were chosen for narrower faces than the desktop's sans family.
void FitLabelsFont(std::initializer_list<QLabel*> labels);

// Sets a label's text colour.
void SetLabelColour(QLabel* label, const QColor& colour);

// A picture at geometry showing the resource picture stretched to it.
QLabel* MakePicture(QWidget* parent, const QRect& geometry, const char* resource);

// The light panel colour of the blue look.
inline constexpr QRgb kBluePanelRgb = 0xEEF3FA;

// A background panel filling parent (at parent's current size), painted in colour.
QWidget* MakePanel(QWidget* parent, const QColor& colour = QColor::fromRgb(kBluePanelRgb));

// Moves a window so that its frame is centred on the primary screen's available area.
void CentreOnScreen(QWidget* window);

}  // namespace pelnatro
