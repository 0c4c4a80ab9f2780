#pragma once
// The channel list: a single-selection list whose mouse events the window handles
// (hover description, right-click menu, drag of a row onto the player). Rows are always
// those of the channel list model: while a search shows only some of them, the view maps
// its own rows to the model's here and nowhere else.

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
    // Distance of the empty list's text from the viewport's edges.
    static constexpr int kEmptyTextMargin = 8;
    // Starts the drag of a row; the default runs a QDrag carrying kChannelRowMimeType.
    using DragStarter = std::function<void(int row)>;

    // Says why the list has no rows; drawn in the empty viewport.
    using EmptyText = std::function<QString()>;

    explicit ChannelListView(QWidget* parent = nullptr);

    // The model row an index of the view (or of the model itself) shows, or -1.
    static int ModelRow(const QModelIndex& index);
    // The view's index of a model row; invalid when the row is not shown.
    QModelIndex ViewIndex(int row) const;
    // The existing row at a point of the viewport, or -1.
    int RowAt(const QPoint& point) const;
    // The selected row, or -1.
    int SelectedRow() const;
    // Selects row and scrolls it into view; -1 (or any row that does not exist or is not
    // shown) clears the selection.
    void SelectRow(int row);
    // Where the keyboard opens the menu of the selected row (global): the row's left edge,
    // a little below its top; the viewport's top-left corner when no row is selected.
    QPoint MenuPoint();
    void SetDragStarter(DragStarter starter) { dragStarter_ = std::move(starter); }
    void SetEmptyText(EmptyText text) { emptyText_ = std::move(text); }

signals:
    // The pointer moved over the viewport (list coordinates).
    void mouseMoved(const QPoint& point);
    // A mouse button went down on the viewport (after the left button's own selection).
    void mousePressed(Qt::MouseButton button, const QPoint& point);
    // A row was double-clicked with the left button.
    void rowDoubleClicked(int row);
    // The menu key or Shift+F10 was pressed.
    void menuKeyPressed();
    // Printable text was typed (no Ctrl, Alt or Meta; not blanks alone).
    void textTyped(const QString& text);
    // Escape was pressed (it then goes on as usual).
    void escapePressed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void StartDrag(int row);

    DragStarter dragStarter_;
    EmptyText emptyText_;
    QPoint pressPoint_;
    bool dragArmed_ = false;
};

}  // namespace pelnatro
