/*
 * Paints each channel row in layers: first the style's own item background with the text and icon
 * removed, then the mark picture, the number column, the logo column and last the name. The width
 * of the logo column is kept in mutable state for each model. Watch ties it to the model being
 * painted and sets it back to 0 when that model is reset, and the first non-null logo fixes it at
 * twice that logo's height. sizeHint gives every row the same set height.
 */
#include "gui/window/ChannelListDelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>

#include "gui/window/ChannelListView.h"

namespace pelnatro {

ChannelListDelegate::ChannelListDelegate(MarkOf markOf, QObject* parent)
    : QStyledItemDelegate(parent), markOf_(std::move(markOf)) {}

void ChannelListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    // The style draws only the background and the selection highlight. The text is kept so it can
    // be drawn at the fixed offset, and the icon is dropped so the style leaves no room for it.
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
    // The mark is looked up by model row, not view row, so marks stay on the right channels while
    // a search shows only some rows. An index outside marks_ draws nothing.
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
        // The column is as wide as numberDigits_ zeros in the row's font. For example, 3 digits
        // gives the width of "000", and the name then starts a further two spaces' width to the
        // right.
        const int width = option.fontMetrics.horizontalAdvance(QString(numberDigits_, u'0'));
        painter->drawText(
            QRect(rect.left() + textLeft, rect.top() + kTextTop, width, rect.height() - kTextTop),
            Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine,
            numberOf_(ChannelListView::ModelRow(index)));
        textLeft += width + option.fontMetrics.horizontalAdvance(u' ') * 2;
    }
    if (logoOf_) {
        Watch(index.model());
        const QPixmap logo = logoOf_(ChannelListView::ModelRow(index));
        if (!logo.isNull() && logoColumn_ == 0) {
            // The first logo of the list: the rows painted before it start their names further
            // left, so the list is painted again.
            logoColumn_ = 2 * logo.height();
            if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget)) {
                QMetaObject::invokeMethod(view->viewport(), qOverload<>(&QWidget::update),
                                          Qt::QueuedConnection);
            }
        }
        if (logoColumn_ > 0) {
            if (!logo.isNull()) {
                // Centred in the column; a wider one shows its left part.
                const int width = std::min(logo.width(), logoColumn_);
                painter->drawPixmap(
                    QRect(rect.left() + textLeft + (logoColumn_ - width) / 2,
                          rect.top() + (rect.height() - logo.height()) / 2, width, logo.height()),
                    logo, QRect(0, 0, width, logo.height()));
            }
            // Rows without a logo still skip the column plus 3 pixels, so all names in the list
            // line up.
            textLeft += logoColumn_ + 3;
        }
    }
    const QRect textRect(rect.left() + textLeft, rect.top() + kTextTop, rect.width() - textLeft,
                         rect.height() - kTextTop);
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    painter->restore();
}

void ChannelListDelegate::Watch(const QAbstractItemModel* model) const {
    if (model == watched_) {
        return;
    }
    // Moving to another model drops the old reset connection and starts with no column, so a logo
    // width from one list never carries over to another.
    QObject::disconnect(resetWatch_);
    watched_ = model;
    logoColumn_ = 0;
    if (model != nullptr) {
        // connect needs a non-const receiver, so this const method casts. The lambda clears only
        // the column and keeps watched_, so later paints of the same model do not connect again.
        auto* self = const_cast<ChannelListDelegate*>(this);
        resetWatch_ = connect(model, &QAbstractItemModel::modelReset, self,
                              [self] { self->logoColumn_ = 0; });
    }
}

QSize ChannelListDelegate::sizeHint(const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Only the height is set here; the width stays the one the base class works out.
    size.setHeight(itemHeight_);
    return size;
}

}  // namespace pelnatro
