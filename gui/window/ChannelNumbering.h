#pragma once
// The channel numbers in the list: each row's number before its name (when any row of the
// list has one), the row menu's "Sort by number" (kept in the settings), and digits typed
// on the list going to the row of that number: "1" then "2" within a second goes to 12.
// Letters typed on the list search it as before, and so do digits on a list without numbers.

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <vector>

class QAction;
class QKeyEvent;
class QMenu;

namespace pelnatro {

class CSettings;
class ChannelBrowser;
class ChannelListDelegate;
class ChannelListView;

class ChannelNumbering : public QObject {
    Q_OBJECT
public:
    // The parts must outlive this object.
    struct Parts {
        ChannelListView* list = nullptr;
        ChannelBrowser* browser = nullptr;
        ChannelListDelegate* delegate = nullptr;
        QMenu* rowMenu = nullptr;  // the list's own menu: "Sort by number" goes there
        CSettings* settings = nullptr;
    };
    // How long after a digit the next one adds to the number typed.
    static constexpr qint64 kDigitsJoinMs = 1000;

    // Takes the order kept in the settings, puts its item in the row menu and watches the
    // list's keys.
    explicit ChannelNumbering(Parts parts, QObject* parent = nullptr);

    // The number shown on a model row ("" for none).
    QString NumberOf(int row) const;
    // The model row of the channel numbered number (digits as ChannelNumberText gives them),
    // -1 when none is.
    int RowOfNumber(const QString& number) const;
    // The row menu's item.
    QAction* SortAction() const { return sortAction_; }
    // Puts the item's text in the current language.
    void ApplyTexts();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Reads the rows' numbers again (a new list, a row removed).
    void ReadNumbers();
    // A digit typed on the list; false when the list has no numbers (the search takes it).
    bool TakeDigit(QKeyEvent* key);
    void SetOrder(bool byNumber);

    Parts parts_;
    QAction* sortAction_ = nullptr;
    std::vector<QString> numbers_;  // per model row; empty when no row has a number
    QString typed_;                 // the digits typed so far
    QElapsedTimer sinceDigit_;
};

}  // namespace pelnatro
