/*
 * Reads the list row that a channel drag carries under kChannelRowMimeType, and gives a black
 * widget that accepts only such drags and emits channelDropped with the row.
 */
#include "gui/window/ChannelDropArea.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPalette>

#include "gui/window/ChannelListView.h"

namespace pelnatro {

std::optional<int> DraggedChannelRow(const QMimeData* data) {
    if (data == nullptr || !data->hasFormat(kChannelRowMimeType)) {
        return std::nullopt;
    }
    bool ok = false;
    // The payload is the row as text; anything that does not parse as an integer yields no row.
    const int row = data->data(kChannelRowMimeType).toInt(&ok);
    return ok ? std::optional<int>(row) : std::nullopt;
}

ChannelDropArea::ChannelDropArea(QWidget* parent) : QWidget(parent) {
    setAcceptDrops(true);
    setAttribute(Qt::WA_StyledBackground);
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
}

void ChannelDropArea::dragEnterEvent(QDragEnterEvent* event) {
    // Drags without a channel row are left unaccepted, so no drop is offered for them.
    if (event->mimeData()->hasFormat(kChannelRowMimeType)) {
        event->acceptProposedAction();
    }
}

void ChannelDropArea::dragMoveEvent(QDragMoveEvent* event) {
    if (event->mimeData()->hasFormat(kChannelRowMimeType)) {
        event->acceptProposedAction();
    }
}

void ChannelDropArea::dropEvent(QDropEvent* event) {
    // The row is read again here, since having the format does not guarantee the payload parses.
    const std::optional<int> row = DraggedChannelRow(event->mimeData());
    if (!row) {
        return;
    }
    event->acceptProposedAction();
    emit channelDropped(*row);
}

}  // namespace pelnatro
