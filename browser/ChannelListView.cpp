/*
 * A list view for channels that keeps QListView's own drag and context menu off and reports
 * pointer activity through signals instead. A left press arms a drag at the press point. The move
 * handler then calls dragStarter_ with the selected row once the pointer has gone far enough. The
 * default starter, set in the constructor, is StartDrag, and SetDragStarter can replace it. Tool
 * tips are drawn here from the view's own tool tip text rather than from the items.
 */
#include "browser/ChannelListView.h"

#include <QDrag>
#include <QHelpEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QToolTip>

namespace pelnatro {

ChannelListView::ChannelListView(QWidget* parent) : QListView(parent) {
    // With SingleSelection there is at most one selected index, which SelectedRow relies on when
    // it takes the first one.
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    // The built-in drag stays off so that the only drag is the threshold drag started from
    // mouseMoveEvent.
    setDragEnabled(false);
    // No context menu event is sent; a right click reaches listeners only through mousePressed.
    setContextMenuPolicy(Qt::PreventContextMenu);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without tracking, move events arrive only while a button is held, and mouseMoved would miss
    // hovering.
    viewport()->setMouseTracking(true);
    dragStarter_ = [this](int row) { StartDrag(row); };
}

int ChannelListView::RowAt(const QPoint& point) const {
    const QModelIndex index = indexAt(point);
    return index.isValid() ? index.row() : -1;
}

int ChannelListView::SelectedRow() const {
    // A view with no model set has no selection model, so this returns -1 then.
    if (!selectionModel()) {
        return -1;
    }
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.front().row();
}

void ChannelListView::SelectRow(int row) {
    if (!model() || !selectionModel()) {
        return;
    }
    // For -1 or a row past the end the index is invalid, which is how such rows clear the
    // selection.
    const QModelIndex index = model()->index(row, 0);
    if (!index.isValid()) {
        selectionModel()->clear();
        return;
    }
    // ClearAndSelect makes the row both current and the only selected one, and scrollTo brings it
    // into view.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index);
}

void ChannelListView::mousePressEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        // The base runs first, so the clicked row is already selected when a later move reads
        // SelectedRow for the drag.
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
    // Moves with a button held never reach the base, so dragging the pointer does not sweep the
    // selection to other rows. For example, a press at (10,10) starts the drag at (10,35), where
    // dy is 25, but not at (30,34).
    if (dragArmed_ && (event->buttons() & Qt::LeftButton)) {
        const QPoint moved = point - pressPoint_;
        if (std::abs(moved.x()) >= kDragThreshold || std::abs(moved.y()) >= kDragThreshold) {
            // The drag is disarmed before the starter runs, so one press starts at most one drag,
            // even if moves arrive while the drag runs.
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
        // An empty tip hides any tip still shown; returning true keeps the base from showing an
        // item tip.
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

void ChannelListView::StartDrag(int row) {
    auto* mime = new QMimeData;
    // The row is only a number, so a drop target must look it up in the same model.
    mime->setData(kChannelRowMimeType, QByteArray::number(row));
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    // exec runs its own event loop and returns only when the drag ends; the QDrag takes ownership
    // of the mime data.
    drag->exec(Qt::CopyAction);
}

}  // namespace pelnatro
