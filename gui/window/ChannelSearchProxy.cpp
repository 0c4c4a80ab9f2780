/*
 * A flat one-column proxy over the channel list model that passes every source row through, or,
 * while text_ is set, only the ascending source rows held in shown_. SetSearchText matches and
 * resets the proxy. The source's reset, removal and change signals are mirrored so shown_ stays in
 * step; removal is split across two handlers that share removedFirst_ and removedLast_. Matching
 * reuses one ChannelSearch until the source hands out a different names pointer.
 */
#include "gui/window/ChannelSearchProxy.h"

#include <algorithm>
#include <iterator>

#include "core/channels/ChannelSearch.h"
#include "gui/window/ChannelListModel.h"

namespace pelnatro {

ChannelSearchProxy::ChannelSearchProxy(ChannelListModel& source, QObject* parent)
    : QAbstractProxyModel(parent), source_(source) {
    setSourceModel(&source_);
    connect(&source_, &QAbstractItemModel::modelAboutToBeReset, this,
            &ChannelSearchProxy::SourceAboutToBeReset);
    connect(&source_, &QAbstractItemModel::modelReset, this, &ChannelSearchProxy::SourceReset);
    connect(&source_, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            &ChannelSearchProxy::SourceRowsAboutToBeRemoved);
    connect(&source_, &QAbstractItemModel::rowsRemoved, this,
            &ChannelSearchProxy::SourceRowsRemoved);
    connect(&source_, &QAbstractItemModel::dataChanged, this,
            &ChannelSearchProxy::SourceDataChanged);
}

ChannelSearchProxy::~ChannelSearchProxy() = default;

void ChannelSearchProxy::SetSearchText(const std::string& text) {
    // Clearing a search that is already off only clears the text, so no reset reaches the views.
    if (text.empty() && !Searching()) {
        text_.clear();
        return;
    }
    text_ = text;
    // Matches are computed before beginResetModel; an empty text leaves shown as nullopt, which
    // rowCount and mapToSource read as every source row.
    std::optional<std::vector<int>> shown;
    if (!text_.empty()) {
        shown = Match();
    }
    beginResetModel();
    shown_ = std::move(shown);
    endResetModel();
}

std::vector<int> ChannelSearchProxy::Match() {
    std::shared_ptr<const std::vector<std::string>> names = source_.SharedNames();
    if (!search_ || names != foldedNames_) {
        search_ = std::make_unique<ChannelSearch>(*names);
        foldedNames_ = std::move(names);
    }
    std::vector<int> rows = search_->Matches(text_);
    // Extra rows come in any order, so they are sorted for set_union, which needs both inputs
    // ascending and keeps a shared row once: name rows {2,5} and extra {7,2} give {2,5,7}; rows
    // outside the source are then erased.
    if (extra_) {
        std::vector<int> more = extra_(text_);
        if (!more.empty()) {
            std::sort(more.begin(), more.end());
            std::vector<int> both;
            both.reserve(rows.size() + more.size());
            std::set_union(rows.begin(), rows.end(), more.begin(), more.end(),
                           std::back_inserter(both));
            const int count = source_.rowCount();
            std::erase_if(both, [count](int row) { return row < 0 || row >= count; });
            rows = std::move(both);
        }
    }
    return rows;
}

QModelIndex ChannelSearchProxy::index(int row, int column, const QModelIndex& parent) const {
    if (parent.isValid() || column != 0 || row < 0 || row >= rowCount()) {
        return {};
    }
    return createIndex(row, column);
}

QModelIndex ChannelSearchProxy::parent(const QModelIndex& /*child*/) const {
    return {};
}

int ChannelSearchProxy::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) {
        return 0;
    }
    return shown_ ? static_cast<int>(shown_->size()) : source_.rowCount();
}

int ChannelSearchProxy::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 1;
}

bool ChannelSearchProxy::hasChildren(const QModelIndex& parent) const {
    return !parent.isValid() && rowCount() > 0;
}

QModelIndex ChannelSearchProxy::mapToSource(const QModelIndex& proxyIndex) const {
    if (!proxyIndex.isValid() || proxyIndex.model() != this) {
        return {};
    }
    // Proxy row n is shown_[n]: with shown_ {3,8,12}, proxy row 1 is source row 8.
    const int row =
        shown_ ? (*shown_)[static_cast<std::size_t>(proxyIndex.row())] : proxyIndex.row();
    return source_.index(row, 0);
}

QModelIndex ChannelSearchProxy::mapFromSource(const QModelIndex& sourceIndex) const {
    if (!sourceIndex.isValid() || sourceIndex.model() != &source_) {
        return {};
    }
    if (!shown_) {
        return index(sourceIndex.row(), 0);
    }
    // Because shown_ is ascending a binary search finds the proxy row; a source row not shown maps
    // to an invalid index.
    const auto at = std::lower_bound(shown_->begin(), shown_->end(), sourceIndex.row());
    if (at == shown_->end() || *at != sourceIndex.row()) {
        return {};
    }
    return index(static_cast<int>(at - shown_->begin()), 0);
}

void ChannelSearchProxy::SourceAboutToBeReset() {
    beginResetModel();
}

void ChannelSearchProxy::SourceReset() {
    // A new list (a filter, a mode, the favourites): the search goes on over it.
    shown_.reset();
    if (!text_.empty()) {
        shown_ = Match();
    }
    endResetModel();
}

void ChannelSearchProxy::SourceRowsAboutToBeRemoved(const QModelIndex& /*parent*/, int first,
                                                    int last) {
    // Without a search the removed source rows are the removed proxy rows; otherwise it is the
    // span of shown entries within first..last. For example, shown_ {2,5,9} with source rows 4 to
    // 6 removed gives proxy rows 1 to 1. No entry in range gives -1 and no removal signal.
    if (!shown_) {
        removedFirst_ = first;
        removedLast_ = last;
    } else {
        const auto from = std::lower_bound(shown_->begin(), shown_->end(), first);
        const auto to = std::upper_bound(from, shown_->end(), last);
        removedFirst_ = from == to ? -1 : static_cast<int>(from - shown_->begin());
        removedLast_ = from == to ? -1 : static_cast<int>(to - shown_->begin()) - 1;
    }
    if (removedFirst_ >= 0) {
        beginRemoveRows(QModelIndex(), removedFirst_, removedLast_);
    }
}

void ChannelSearchProxy::SourceRowsRemoved(const QModelIndex& /*parent*/, int first, int last) {
    if (shown_) {
        if (removedFirst_ >= 0) {
            shown_->erase(shown_->begin() + removedFirst_, shown_->begin() + removedLast_ + 1);
        }
        // Shown rows after the removed block shift down by its size: removing 4 to 6 turns 9 into
        // 6.
        const int count = last - first + 1;
        for (int& row : *shown_) {
            if (row > last) {
                row -= count;
            }
        }
    }
    if (removedFirst_ >= 0) {
        endRemoveRows();
    }
    removedFirst_ = removedLast_ = -1;
}

void ChannelSearchProxy::SourceDataChanged(const QModelIndex& topLeft,
                                           const QModelIndex& bottomRight,
                                           const QList<int>& roles) {
    int first = topLeft.row();
    int last = bottomRight.row();
    if (shown_) {
        // Only shown rows inside the changed range are forwarded, as proxy rows; a range touching
        // none is dropped.
        const auto from = std::lower_bound(shown_->begin(), shown_->end(), first);
        const auto to = std::upper_bound(from, shown_->end(), last);
        if (from == to) {
            return;
        }
        first = static_cast<int>(from - shown_->begin());
        last = static_cast<int>(to - shown_->begin()) - 1;
    }
    emit dataChanged(index(first, 0), index(last, 0), roles);
}

}  // namespace pelnatro
