#pragma once
// The rows the channel list shows: every row of the channel list model, or while a text is
// searched only the rows whose name holds it. Rows keep their order; the names are folded
// once per list of names, when a search first needs them.

#include <QAbstractProxyModel>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pelnatro {

class ChannelListModel;
class ChannelSearch;

class ChannelSearchProxy : public QAbstractProxyModel {
    Q_OBJECT
public:
    explicit ChannelSearchProxy(ChannelListModel& source, QObject* parent = nullptr);
    ~ChannelSearchProxy() override;

    // Further rows a search shows besides those whose name matches (source rows, in any
    // order), given the text as typed: the rows whose programme on now or next matches.
    using ExtraMatches = std::function<std::vector<int>(const std::string& text)>;

    // Shows the rows whose name holds text (UTF-8, as typed); an empty text shows every row.
    void SetSearchText(const std::string& text);
    // Where further matches come from (none by default).
    void SetExtraMatches(ExtraMatches extra) { extra_ = std::move(extra); }
    // The text searched now ("" for none).
    const std::string& SearchText() const { return text_; }
    // True while a text narrows the rows.
    bool Searching() const { return shown_.has_value(); }

    QModelIndex index(int row, int column,
                      const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;

private:
    // The source rows that match text_, folding the source's names first when they changed.
    std::vector<int> Match();
    void SourceAboutToBeReset();
    void SourceReset();
    void SourceRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last);
    void SourceRowsRemoved(const QModelIndex& parent, int first, int last);
    void SourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                           const QList<int>& roles);

    ChannelListModel& source_;
    std::string text_;
    // The shown source rows, ascending, while searching; none for every row.
    std::optional<std::vector<int>> shown_;
    // The names folded last, and what they were folded from.
    std::shared_ptr<const std::vector<std::string>> foldedNames_;
    std::unique_ptr<ChannelSearch> search_;
    ExtraMatches extra_;
    // The shown rows a removal of source rows takes away (first and last, or -1).
    int removedFirst_ = -1;
    int removedLast_ = -1;
};

}  // namespace pelnatro
