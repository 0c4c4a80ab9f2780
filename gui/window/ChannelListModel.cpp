/*
 * Serves channel names from one shared vector that is never changed in place. rowCount and data
 * read it, and each change swaps in a whole new vector between the matching begin and end
 * notifications, so a vector handed out by SharedNames keeps its contents. Rows out of range give
 * an empty result.
 */
#include "gui/window/ChannelListModel.h"

#include "core/catalogue/DisplayText.h"

namespace pelnatro {

namespace {
// A static empty string, so NameAt can still return a reference for rows out of range.
const std::string kNoName;
}

ChannelListModel::ChannelListModel(QObject* parent)
    : QAbstractListModel(parent), names_(std::make_shared<const std::vector<std::string>>()) {}

int ChannelListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: only the invisible root has rows.
    return parent.isValid() ? 0 : static_cast<int>(names_->size());
}

QVariant ChannelListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(names_->size())) {
        return {};
    }
    const std::string& name = (*names_)[static_cast<std::size_t>(index.row())];
    switch (role) {
        case Qt::DisplayRole:
            // The display text is worked out from the stored name on each call.
            return QString::fromStdString(DisplayForm(name));
        case kStoredNameRole:
            return QByteArray::fromStdString(name);
        default:
            return {};
    }
}

void ChannelListModel::SetNames(std::vector<std::string> names) {
    SetNames(std::make_shared<const std::vector<std::string>>(std::move(names)));
}

void ChannelListModel::SetNames(std::shared_ptr<const std::vector<std::string>> names) {
    beginResetModel();
    // A null pointer counts as an empty list, so names_ is never null.
    names_ = names ? std::move(names) : std::make_shared<const std::vector<std::string>>();
    endResetModel();
}

void ChannelListModel::RemoveRow(int row) {
    if (row < 0 || row >= static_cast<int>(names_->size())) {
        return;
    }
    // The rows are copied before the erase, so holders of the old shared vector keep all their
    // rows. names_ itself is swapped only between beginRemoveRows and endRemoveRows.
    auto names = std::make_shared<std::vector<std::string>>(*names_);
    names->erase(names->begin() + row);
    beginRemoveRows(QModelIndex(), row, row);
    names_ = std::move(names);
    endRemoveRows();
}

const std::string& ChannelListModel::NameAt(int row) const {
    if (row < 0 || row >= static_cast<int>(names_->size())) {
        return kNoName;
    }
    return (*names_)[static_cast<std::size_t>(row)];
}

void ChannelListModel::RefreshRow(int row) {
    if (row < 0 || row >= static_cast<int>(names_->size())) {
        return;
    }
    // A dataChanged for the one index makes the view repaint that row.
    const QModelIndex at = index(row);
    emit dataChanged(at, at);
}

}  // namespace pelnatro
