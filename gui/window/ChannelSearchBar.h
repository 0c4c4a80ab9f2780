#pragma once
// The line a channel is searched with, under the list's header. Escape, the Down arrow and
// Enter are its own even where the window has keys of the same name.

#include <QLineEdit>

namespace pelnatro {

class ChannelSearchBar : public QLineEdit {
    Q_OBJECT
public:
    // Height of the line; the list moves down by it (and a gap) while it shows.
    static constexpr int kHeight = 22;
    static constexpr int kGap = 2;

    explicit ChannelSearchBar(QWidget* parent = nullptr);

signals:
    // Escape: the search is to close.
    void closeRequested();
    // The Down arrow: the focus is to go on to the rows found.
    void listRequested();
    // Return or Enter: the row found that is selected, else the first, is to play.
    void playRequested();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    static bool IsOwnKey(const QKeyEvent& key);
};

}  // namespace pelnatro
