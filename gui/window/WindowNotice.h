#pragma once
// WindowNotice: a small line laid over the bottom of a control (the channel list) telling
// the user something that needs no answer, such as a catalogue that could not be updated,
// where the desktop has no tray to show a balloon. Its button dismisses it for good.

#include <QFrame>

class QLabel;
class QToolButton;

namespace pelnatro {

class WindowNotice : public QFrame {
    Q_OBJECT
public:
    // Shows text over the bottom of over, in over's parent, and keeps it there as over
    // moves or changes size; details (the cause, say) are the notice's tool tip, dismissHint
    // the close button's.
    WindowNotice(QWidget* over, const QString& text, const QString& details,
                 const QString& dismissHint);

    // Places the notice: over's width, as tall as its text needs (at most over's height).
    void Place();

    QLabel* Text = nullptr;          // the text, wrapped to the control's width
    QToolButton* Dismiss = nullptr;  // closes the notice and deletes it

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* over_;
};

}  // namespace pelnatro
