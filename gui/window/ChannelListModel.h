#pragma once
// The rows of the channel list: channel names in stored form, shown in display form.
// The model holds the names only (shared with whoever built them); records stay in the
// window's texts.

#include <QAbstractListModel>
#include <memory>
#include <string>
#include <vector>

namespace pelnatro {

class ChannelListModel : public QAbstractListModel {
    Q_OBJECT
public:
    // The role that gives a row's name in stored form (the bytes the texts hold).
    static constexpr int kStoredNameRole = Qt::UserRole + 1;

    explicit ChannelListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // DisplayRole: the name in display form; kStoredNameRole: the stored bytes.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Replaces every row.
    void SetNames(std::vector<std::string> names);
    // Replaces every row with names kept elsewhere as well (they are copied on a change).
    void SetNames(std::shared_ptr<const std::vector<std::string>> names);
    // Removes one row; out-of-range rows are ignored.
    void RemoveRow(int row);
    // The rows in stored form.
    const std::vector<std::string>& Names() const { return *names_; }
    // The same rows as shared with whoever built them (one object until the rows change).
    std::shared_ptr<const std::vector<std::string>> SharedNames() const { return names_; }
    // The stored name of row; "" when out of range.
    const std::string& NameAt(int row) const;
    // Asks the view to repaint the given rows (marks changed); negative rows are ignored.
    void RefreshRow(int row);

private:
    std::shared_ptr<const std::vector<std::string>> names_;
};

}  // namespace pelnatro
