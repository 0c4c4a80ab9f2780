/*
 * Shared helpers for the dialogs built in code. MakeLabel stores each label's design font as a
 * dynamic property. FitLabelsFont and DesignFont start from that stored font, so a label shrunk
 * for a long text regains its full size for a shorter one. The other helpers convert texts, strip
 * the caption notation, make pictures and styled panels, and keep a window's outer size fixed and
 * centred.
 */
#include "gui/dialogs/DialogParts.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QScreen>

#include "resources/Pictures.h"

namespace pelnatro {

namespace {

constexpr char kDesignFontProperty[] = "pelnatroDesignFont";
constexpr int kSmallestPixelSize = 7;

bool FitsAll(const QFont& font, std::initializer_list<QLabel*> labels) {
    const QFontMetrics metrics(font);
    for (const QLabel* label : labels) {
        if (metrics.horizontalAdvance(label->text()) > label->width()) {
            return false;
        }
    }
    return true;
}

}  // namespace

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString Translated(std::string_view english) {
    // Copied into a string because translate takes a NUL-terminated source, and a string_view need
    // not end in one.
    const std::string source(english);
    return QCoreApplication::translate("pelnatro", source.c_str());
}

QString LabelTextFromCaption(const QString& caption) {
    QString shown;
    shown.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // Example: "Save && E&xit" becomes "Save & Exit"; a lone trailing "&" is dropped too.
        if (caption[i] == u'&') {
            if (i + 1 < caption.size() && caption[i + 1] == u'&') {
                shown += u'&';
                ++i;
            }
            continue;
        }
        shown += caption[i];
    }
    return shown;
}

QLabel* MakeLabel(QWidget* parent, const QRect& geometry, int pixelSize, bool bold,
                  const QColor& colour, Qt::Alignment alignment) {
    auto* label = new QLabel(parent);
    label->setGeometry(geometry);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    label->setProperty(kDesignFontProperty, font);
    label->setAlignment(alignment);
    label->setTextFormat(Qt::PlainText);
    SetLabelColour(label, colour);
    return label;
}

QFont DesignFont(const QLabel* label) {
    const QVariant design = label->property(kDesignFontProperty);
    return design.isValid() ? design.value<QFont>() : label->font();
}

void FitLabelsFont(std::initializer_list<QLabel*> labels) {
    if (labels.size() == 0) {
        return;
    }
    const QLabel* first = *labels.begin();
    const QVariant design = first->property(kDesignFontProperty);
    // All labels are measured with the first label's design font, and all get the result, so they
    // share one font.
    QFont font = design.isValid() ? design.value<QFont>() : first->font();
    if (!FitsAll(font, labels)) {
        // The loop leaves the first stretch that fits. If neither fits, Condensed stays and the
        // size then shrinks one pixel at a time, stopping at 7 even if the text is still too wide.
        for (int stretch : {int(QFont::SemiCondensed), int(QFont::Condensed)}) {
            font.setStretch(stretch);
            if (FitsAll(font, labels)) {
                break;
            }
        }
        while (!FitsAll(font, labels) && font.pixelSize() > kSmallestPixelSize) {
            font.setPixelSize(font.pixelSize() - 1);
        }
    }
    for (QLabel* label : labels) {
        label->setFont(font);
    }
}

void SetLabelColour(QLabel* label, const QColor& colour) {
    SetTextColour(label, colour);
}

QLabel* MakePicture(QWidget* parent, const QRect& geometry, const char* resource) {
    pictures::Register();
    auto* picture = new QLabel(parent);
    picture->setGeometry(geometry);
    picture->setScaledContents(true);
    picture->setPixmap(QPixmap(QString::fromLatin1(resource)));
    return picture;
}

QWidget* MakePanel(QWidget* parent) {
    auto* panel = new QWidget(parent);
    panel->setObjectName("Panel");
    panel->setGeometry(0, 0, parent->width(), parent->height());
    panel->setAttribute(Qt::WA_StyledBackground);
    return panel;
}

void HoldFrameSize(QWidget* window, const QSize& outer) {
    // Example: a frame adding 4 pixels of width and 24 of height, with an outer 170 x 231, gives a
    // client of 166 x 207.
    const QSize frame = window->frameGeometry().size() - window->size();
    const QSize client = outer - frame;
    // Set only when the limits differ, so a resize handler that calls back here does not set them
    // again.
    if (window->minimumSize() != client || window->maximumSize() != client) {
        window->setFixedSize(client);
    }
}

void CentreOnScreen(QWidget* window) {
    // Uses the window's own screen when it has one and the primary screen otherwise; with no
    // screen at all the window stays where it is.
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

}  // namespace pelnatro
