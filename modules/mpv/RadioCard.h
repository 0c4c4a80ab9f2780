#pragma once
// The picture of a stream without video (a radio station): its name, and the title the
// stream sends (ICY metadata) when it sends one.

#include <QWidget>

class QLabel;

namespace pelnatro {

class RadioCard : public QWidget {
    Q_OBJECT
public:
    // Empty: no name, no title.
    explicit RadioCard(QWidget* parent = nullptr);

    // The station's name; "" leaves its place empty.
    void SetStation(const QString& name);
    // What the stream says it plays now; "" hides it.
    void SetStreamTitle(const QString& title);

    // What the card shows, for tests and screen readers.
    QString Station() const;
    QString StreamTitle() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* station_;
    QLabel* title_;
};

}  // namespace pelnatro
