#pragma once
// A one-line plain-text label that asks for its whole text's width and, given less, draws
// the text cut with an ellipsis (text() stays whole).

#include <QLabel>

namespace pelnatro {

class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    // A width of one pixel will do: the text is cut to whatever the layout gives.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace pelnatro
