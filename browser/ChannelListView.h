#pragma once
// The channel list: a single-selection list whose mouse events the window handles
// (hover description, right-click menu, drag of a row onto the player).

#include <QListView>
#include <functional>

namespace pelnatro {

// The drag payload of a channel row: the row number as decimal text.
inline constexpr char kChannelRowMimeType[] = "application/x-pelnatro-channel-row";

class ChannelListView : public QListView {
    Q_OBJECT
public:
    // A drag starts once the pointer is this far (in x or y) from where the left button
    // went down.
    static constexpr int kDragThreshold = 25;
    // Starts the drag of a row; the default runs a QDrag carrying kChannelRowMimeType.
    using DragStarter = std::function<void(int row)>;

    explicit ChannelListView(QWidget* parent = nullptr);

    // The existing row at a point of the viewport, or -1.
    int RowAt(const QPoint& point) const;
    // The selected row, or -1.
    int SelectedRow() const;
    // Selects row; -1 (or any row that does not exist) clears the selection.
    void SelectRow(int row);
    void SetDragStarter(DragStarter starter) { dragStarter_ = std::move(starter); }

signals:
    // The pointer moved over the viewport (list coordinates).
    void mouseMoved(const QPoint& point);
    // A mouse button went down on the viewport (after the left button's own selection).
    void mousePressed(Qt::MouseButton button, const QPoint& point);
    // A row was double-clicked with the left button.
    void rowDoubleClicked(int row);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void StartDrag(int row);

    DragStarter dragStarter_;
    QPoint pressPoint_;
    bool dragArmed_ = false;
};

}  // namespace pelnatro
