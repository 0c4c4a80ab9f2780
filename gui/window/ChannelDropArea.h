#pragma once
// A black area that takes channel rows dragged from the channel list (the player area and
// the loading panel over it).

#include <QWidget>

namespace pelnatro {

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
