#include "gui/window/ChannelListDelegate.h"

#include <QApplication>
#include <QPainter>

#include "gui/window/ChannelListView.h"

namespace pelnatro {

ChannelListDelegate::ChannelListDelegate(MarkOf markOf, QObject* parent)
    : QStyledItemDelegate(parent), markOf_(std::move(markOf)) {}

void ChannelListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    const QString text = background.text;
    background.text.clear();
    background.icon = QIcon();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

    const QRect rect = option.rect;
    painter->save();
    painter->setClipRect(rect);
    const int mark = markOf_ ? markOf_(ChannelListView::ModelRow(index)) : -1;
    if (mark >= 0 && mark < static_cast<int>(marks_.size())) {
        painter->drawPixmap(rect.topLeft(), marks_[static_cast<std::size_t>(mark)]);
    }
    const bool selected = option.state & QStyle::State_Selected;
    painter->setPen(option.palette.color(
        option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled,
        selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(option.font);
    int textLeft = kTextLeft;
    if (numberOf_ && numberDigits_ > 0) {
        const int width = option.fontMetrics.horizontalAdvance(QString(numberDigits_, u'0'));
        painter->drawText(
            QRect(rect.left() + textLeft, rect.top() + kTextTop, width, rect.height() - kTextTop),
            Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine,
            numberOf_(ChannelListView::ModelRow(index)));
        textLeft += width + option.fontMetrics.horizontalAdvance(u' ') * 2;
    }
    if (logoOf_) {
        const QPixmap logo = logoOf_(ChannelListView::ModelRow(index));
        if (!logo.isNull()) {
            const int width = std::min(logo.width(), 2 * logo.height());
            painter->drawPixmap(
                QRect(rect.left() + textLeft, rect.top() + (rect.height() - logo.height()) / 2,
                      width, logo.height()),
                logo, QRect(0, 0, width, logo.height()));
            textLeft += width + 3;
        }
    }
    const QRect textRect(rect.left() + textLeft, rect.top() + kTextTop, rect.width() - textLeft,
                         rect.height() - kTextTop);
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    painter->restore();
}

QSize ChannelListDelegate::sizeHint(const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(itemHeight_);
    return size;
}

}  // namespace pelnatro
