#pragma once
// A black area that takes channel rows dragged from the channel list (the player area and
// the loading panel over it).

#include <QWidget>
#include <optional>

class QMimeData;

namespace pelnatro {

// The list row a drag carries, or nothing when it carries no channel row.
std::optional<int> DraggedChannelRow(const QMimeData* data);

class ChannelDropArea : public QWidget {
    Q_OBJECT
public:
    explicit ChannelDropArea(QWidget* parent = nullptr);

signals:
    // A channel row was dropped here.
    void channelDropped(int row);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

}  // namespace pelnatro
