/*
 * A QListView for the channel list that passes mouse and key input to the window as signals and
 * maps between view rows and model rows, looking through a QAbstractProxyModel when one sits
 * between them. A left press arms a drag. Moving kDragThreshold pixels with the button held then
 * calls dragStarter_ on the selected row, which by default runs a copy drag carrying the row as
 * decimal text. The view also draws the tool tip as escaped, preformatted text, and draws the text
 * from emptyText_ when the shown model has no rows.
 */
#include "gui/window/ChannelListView.h"

#include <QAbstractProxyModel>
#include <QDrag>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>

namespace pelnatro {

ChannelListView::ChannelListView(QWidget* parent) : QListView(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setDragEnabled(false);
    setContextMenuPolicy(Qt::PreventContextMenu);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setMouseTracking(true);
    // The default drag goes through StartDrag, and SetDragStarter can replace it.
    dragStarter_ = [this](int row) { StartDrag(row); };
}

int ChannelListView::ModelRow(const QModelIndex& index) {
    if (!index.isValid()) {
        return -1;
    }
    // Only one level of proxy is undone: mapToSource gives the row in the proxy's direct source
    // model.
    if (const auto* proxy = qobject_cast<const QAbstractProxyModel*>(index.model())) {
        return proxy->mapToSource(index).row();
    }
    return index.row();
}

QModelIndex ChannelListView::ViewIndex(int row) const {
    if (!model() || row < 0) {
        return {};
    }
    if (const auto* proxy = qobject_cast<const QAbstractProxyModel*>(model())) {
        // A row that the proxy filters out maps to an invalid index.
        return proxy->sourceModel() ? proxy->mapFromSource(proxy->sourceModel()->index(row, 0))
                                    : QModelIndex();
    }
    return model()->index(row, 0);
}

int ChannelListView::RowAt(const QPoint& point) const {
    return ModelRow(indexAt(point));
}

int ChannelListView::SelectedRow() const {
    if (!selectionModel()) {
        return -1;
    }
    // With single selection there is at most one selected index, and the first one is taken.
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : ModelRow(selected.front());
}

void ChannelListView::SelectRow(int row) {
    if (!model() || !selectionModel()) {
        return;
    }
    const QModelIndex index = ViewIndex(row);
    if (!index.isValid()) {
        selectionModel()->clear();
        return;
    }
    // ClearAndSelect through setCurrentIndex also moves the current row, so the arrow keys go on
    // from the row chosen here.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index);
}

void ChannelListView::mousePressEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    // Right presses skip the base class, so they neither select a row nor move the current one;
    // only the signal reports them.
    if (event->button() == Qt::LeftButton) {
        QListView::mousePressEvent(event);
        pressPoint_ = point;
        dragArmed_ = true;
    } else if (event->button() != Qt::RightButton) {
        QListView::mousePressEvent(event);
    }
    emit mousePressed(event->button(), point);
}

void ChannelListView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    // While a drag is armed, moves with the left button held never reach the base class, so
    // dragging does not move the selection. For example, a press at (10,10) starts the drag at
    // (10,35) or at (35,10).
    if (dragArmed_ && (event->buttons() & Qt::LeftButton)) {
        const QPoint moved = point - pressPoint_;
        if (std::abs(moved.x()) >= kDragThreshold || std::abs(moved.y()) >= kDragThreshold) {
            // Disarming first means one press starts at most one drag.
            dragArmed_ = false;
            const int row = SelectedRow();
            if (row >= 0 && dragStarter_) {
                dragStarter_(row);
            }
        }
    } else if (event->buttons() == Qt::NoButton) {
        QListView::mouseMoveEvent(event);
    }
    emit mouseMoved(point);
}

void ChannelListView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        dragArmed_ = false;
    }
    QListView::mouseReleaseEvent(event);
}

void ChannelListView::mouseDoubleClickEvent(QMouseEvent* event) {
    // The base class handles the click first. The signal then carries the model row under the
    // pointer, which need not be the selected row.
    QListView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton) {
        const int row = RowAt(event->position().toPoint());
        if (row >= 0) {
            emit rowDoubleClicked(row);
        }
    }
}

bool ChannelListView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        // The hint is the list's tool tip, shown as plain lines whatever characters the
        // description holds.
        const auto* help = static_cast<QHelpEvent*>(event);
        // Returning true in both branches keeps the base class from showing the tool tip itself.
        if (toolTip().isEmpty()) {
            QToolTip::hideText();
        } else {
            QToolTip::showText(help->globalPos(),
                               QStringLiteral("<p style='white-space:pre'>") +
                                   toolTip().toHtmlEscaped() + QStringLiteral("</p>"),
                               viewport());
        }
        return true;
    }
    return QListView::viewportEvent(event);
}

QPoint ChannelListView::MenuPoint() {
    const QModelIndex index = ViewIndex(SelectedRow());
    if (!index.isValid()) {
        return viewport()->mapToGlobal(QPoint(0, 0));
    }
    scrollTo(index);
    const QRect rect = visualRect(index);
    // The point is at the row's left edge and halfway down the row, in global coordinates.
    return viewport()->mapToGlobal(QPoint(rect.left(), rect.top() + rect.height() / 2));
}

void ChannelListView::keyPressEvent(QKeyEvent* event) {
    // The keypad flag is dropped so that keypad keys count as having no modifier.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Menu ||
        (event->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier)) {
        emit menuKeyPressed();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape && modifiers == Qt::NoModifier) {
        // Escape is only reported here; it still falls through to the base class below.
        emit escapePressed();
    }
    const QString text = event->text();
    const bool commandKey = modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool printable = !text.isEmpty() && std::all_of(text.begin(), text.end(),
                                                          [](QChar c) { return c.isPrint(); });
    // Text made only of blanks, such as a single space, is not taken as typing and goes on to the
    // base class.
    if (!commandKey && printable && !text.trimmed().isEmpty()) {
        emit textTyped(text);
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

void ChannelListView::paintEvent(QPaintEvent* event) {
    QListView::paintEvent(event);
    // model() is the model the view shows, so while a proxy is set, a filter with no matching rows
    // also brings up the text.
    if (!model() || model()->rowCount() > 0 || !emptyText_) {
        return;
    }
    const QString text = emptyText_();
    if (text.isEmpty()) {
        return;
    }
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::PlaceholderText));
    // For example, with a margin of 8, a 200 by 100 viewport gives the text a 184 by 84 area.
    const QRect area = viewport()->rect().adjusted(kEmptyTextMargin, kEmptyTextMargin,
                                                   -kEmptyTextMargin, -kEmptyTextMargin);
    painter.drawText(area, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text);
}

void ChannelListView::StartDrag(int row) {
    // The mime data passes to the drag, and the drag is parented to the view. exec returns once
    // the drop is done or cancelled.
    auto* mime = new QMimeData;
    mime->setData(kChannelRowMimeType, QByteArray::number(row));
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->exec(Qt::CopyAction);
}

}  // namespace pelnatro
