#include "gui/window/ChannelDropArea.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPalette>

#include "gui/window/ChannelListView.h"

namespace pelnatro {

ChannelDropArea::ChannelDropArea(QWidget* parent) : QWidget(parent) {
    setAcceptDrops(true);
    setAttribute(Qt::WA_StyledBackground);
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
}

void ChannelDropArea::dragEnterEvent(QDragEnterEvent* event) {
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
    bool ok = false;
    const int row = event->mimeData()->data(kChannelRowMimeType).toInt(&ok);
    if (!ok) {
        return;
    }
    event->acceptProposedAction();
    emit channelDropped(row);
}

}  // namespace pelnatro
