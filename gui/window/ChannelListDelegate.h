#pragma once
// Draws a channel row: the list's own background, the playing/recording mark at the
// top-left of the row and the name 20 pixels from the left and 2 from the top. Logos stand
// in a column of their own: once a row of the list has shown one, every name starts after
// it, with a logo or without, until the list is filled anew.

#include <QAbstractItemModel>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <functional>
#include <vector>

namespace pelnatro {

class ChannelListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // Gives the mark index of a model row (into the marks), or a negative value for none.
    using MarkOf = std::function<int(int row)>;
    // Gives the picture shown before a model row's name (null for none).
    using LogoOf = std::function<QPixmap(int row)>;
    // Gives the channel number shown before a model row's name and picture ("" for none).
    using NumberOf = std::function<QString(int row)>;

    static constexpr int kDefaultItemHeight = 20;
    static constexpr int kTextLeft = 20;
    static constexpr int kTextTop = 2;

    explicit ChannelListDelegate(MarkOf markOf, QObject* parent = nullptr);

    // The mark pictures, in mark index order.
    void SetMarks(std::vector<QPixmap> marks) { marks_ = std::move(marks); }
    // Where the rows' pictures come from (none by default).
    void SetLogoSource(LogoOf logoOf) { logoOf_ = std::move(logoOf); }
    // Where the rows' numbers come from (none by default).
    void SetNumberSource(NumberOf numberOf) { numberOf_ = std::move(numberOf); }
    // The most digits a row's number has: each number then stands right-aligned in a column
    // that wide, so that the names line up; rows without one leave it empty. 0 (the
    // default) shows no column.
    void SetNumberDigits(int digits) { numberDigits_ = digits; }
    int NumberDigits() const { return numberDigits_; }
    void SetItemHeight(int height) { itemHeight_ = height; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    MarkOf markOf_;
    LogoOf logoOf_;
    NumberOf numberOf_;
    int numberDigits_ = 0;
    std::vector<QPixmap> marks_;
    int itemHeight_ = kDefaultItemHeight;
    // The list whose rows are painted, and the width of its logo column (0 while no row of
    // it has shown a logo); a reset of the list starts it afresh.
    void Watch(const QAbstractItemModel* model) const;
    mutable const QAbstractItemModel* watched_ = nullptr;
    mutable QMetaObject::Connection resetWatch_;
    mutable int logoColumn_ = 0;
};

}  // namespace pelnatro
