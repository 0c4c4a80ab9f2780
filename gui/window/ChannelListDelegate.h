#pragma once
// Draws a channel row: the list's own background, the playing/recording mark at the
// top-left of the row and the name 20 pixels from the left and 2 from the top.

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

    static constexpr int kDefaultItemHeight = 20;
    static constexpr int kTextLeft = 20;
    static constexpr int kTextTop = 2;

    explicit ChannelListDelegate(MarkOf markOf, QObject* parent = nullptr);

    // The mark pictures, in mark index order.
    void SetMarks(std::vector<QPixmap> marks) { marks_ = std::move(marks); }
    void SetItemHeight(int height) { itemHeight_ = height; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    MarkOf markOf_;
    std::vector<QPixmap> marks_;
    int itemHeight_ = kDefaultItemHeight;
};

}  // namespace pelnatro
