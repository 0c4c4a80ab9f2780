/*
 * Adds type-to-search to the channel list: a ChannelSearchProxy sits between the model and the
 * view, the search bar shows above the list while a search is open, and each text change filters
 * through the proxy. Before the first search text the selected row and scroll place are
 * remembered, and when the text becomes empty they are restored, unless a row was chosen in the
 * meantime or the list changed. applying_ marks selection changes made by the search itself, so
 * only other changes count as a choice. area_ is the list's whole place, which PlaceList splits
 * between bar and list while the search is open.
 */
#include "gui/window/ChannelFinder.h"

#include <QItemSelectionModel>
#include <QScrollBar>
#include <QShortcut>
#include <algorithm>

#include "core/settings/TextTable.h"
#include "gui/window/ChannelListModel.h"
#include "gui/window/ChannelListView.h"
#include "gui/window/ChannelSearchBar.h"
#include "gui/window/ChannelSearchProxy.h"

namespace pelnatro {

ChannelFinder::ChannelFinder(ChannelListView& list, ChannelListModel& model, ChannelSearchBar& bar,
                             FavouritesShown favouritesShown, Lookup lookup, QWidget& window)
    : QObject(&window),
      list_(list),
      bar_(bar),
      proxy_(new ChannelSearchProxy(model, this)),
      favouritesShown_(std::move(favouritesShown)),
      lookup_(std::move(lookup)) {
    // The view shows proxy rows from here on; ChannelListView::ModelRow turns a proxy index into a
    // model row.
    list_.setModel(proxy_);
    list_.SetEmptyText([this] { return EmptyText(); });
    connect(&list_, &ChannelListView::textTyped, this, [this](const QString& text) { Open(text); });
    connect(&list_, &ChannelListView::escapePressed, this, &ChannelFinder::Close);
    connect(&bar_, &QLineEdit::textChanged, this, &ChannelFinder::TextChanged);
    connect(&bar_, &ChannelSearchBar::closeRequested, this, &ChannelFinder::Close);
    connect(&bar_, &ChannelSearchBar::listRequested, this, &ChannelFinder::GoToList);
    connect(&bar_, &ChannelSearchBar::playRequested, this, [this] {
        GoToList();
        if (list_.SelectedRow() >= 0) {
            emit PlayRequested();
        }
    });
    // A window-wide shortcut, so Ctrl+F works wherever the focus is in the window.
    auto* find = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), &window);
    find->setContext(Qt::WindowShortcut);
    connect(find, &QShortcut::activated, this, [this] { Open(); });
    // Whatever changes the selection during a search but the search itself is a choice;
    // a new list makes the place remembered meaningless.
    connect(list_.selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (open_ && !applying_) {
            chosen_ = true;
        }
    });
    auto listChanged = [this] {
        if (proxy_->Searching()) {
            remembered_ = false;
        }
    };
    // Only a change of list during a search discards the remembered place; outside a search
    // nothing is remembered.
    connect(&model, &QAbstractItemModel::modelReset, this, listChanged);
    connect(&model, &QAbstractItemModel::rowsRemoved, this, listChanged);
}

ChannelFinder::~ChannelFinder() = default;

void ChannelFinder::Open(const QString& typed) {
    if (!open_) {
        open_ = true;
        chosen_ = false;
        bar_.show();
        // Lays out the stored area again so the bar gets its room above the list.
        PlaceList(area_);
    }
    bar_.setFocus();
    if (typed.isEmpty()) {
        // Opening again without typed text selects the bar's text, so the next key replaces it.
        bar_.selectAll();
    } else {
        // A key typed on the list is added after the bar's current text.
        bar_.end(false);
        bar_.insert(typed);
    }
}

void ChannelFinder::Close() {
    if (!open_) {
        return;
    }
    // The list takes its whole place first: the scroll place is restored in it.
    open_ = false;
    bar_.hide();
    PlaceList(area_);
    bar_.clear();  // shows the whole list
    list_.setFocus();
}

void ChannelFinder::PlaceList(const QRect& area) {
    area_ = area;
    if (!open_) {
        list_.setGeometry(area);
        return;
    }
    const int top = ChannelSearchBar::kHeight + ChannelSearchBar::kGap;
    bar_.setGeometry(area.x(), area.y(), area.width(), ChannelSearchBar::kHeight);
    // The list height never goes below 0, even for an area shorter than the bar and its gap.
    list_.setGeometry(area.x(), area.y() + top, area.width(), std::max(0, area.height() - top));
}

QString ChannelFinder::EmptyText() const {
    auto text = [this](const texts::UiText& row) {
        std::string shown;
        try {
            // A lookup that throws or gives an empty text falls back to the built-in English text.
            shown = lookup_ ? lookup_(row.key) : std::string();
        } catch (const std::exception&) {
            // The built-in text serves.
        }
        return QString::fromStdString(shown.empty() ? std::string(row.text) : shown);
    };
    if (proxy_->Searching()) {
        return text(texts::kNoSearchMatch)
            .replace(QStringLiteral("%1"), QString::fromStdString(proxy_->SearchText()));
    }
    // Without a favouritesShown_ callback, the empty list counts as a filtered one.
    return text(favouritesShown_ && favouritesShown_() ? texts::kNoFavourites
                                                       : texts::kNoFilterMatch);
}

void ChannelFinder::TextChanged(const QString& text) {
    // Clearing the text ends the search instead of filtering by an empty string.
    if (text.isEmpty()) {
        ShowWholeList();
        return;
    }
    // Only the first non-empty text remembers the whole list's place; later texts already search.
    if (!proxy_->Searching()) {
        RememberWholeList();
    }
    const int selected = list_.SelectedRow();
    // Set so the selection changes caused by filtering do not mark a choice.
    applying_ = true;
    proxy_->SetSearchText(text.toStdString());
    // The selected row stays selected while it is found.
    list_.SelectRow(selected);
    // When the selected row was filtered out, nothing is selected and the list starts from its
    // top.
    if (list_.SelectedRow() < 0) {
        list_.scrollToTop();
    }
    applying_ = false;
}

void ChannelFinder::RememberWholeList() {
    savedRow_ = list_.SelectedRow();
    savedScroll_ = list_.verticalScrollBar()->value();
    remembered_ = true;
    chosen_ = false;
}

void ChannelFinder::ShowWholeList() {
    if (!proxy_->Searching()) {
        return;
    }
    const int selected = list_.SelectedRow();
    applying_ = true;
    proxy_->SetSearchText(std::string());
    list_.doItemsLayout();  // the scroll range of the whole list, before the place is set
    // The remembered place returns only when it still belongs to this list and nothing was chosen;
    // otherwise the current selection is kept in the whole list.
    if (remembered_ && !chosen_) {
        list_.SelectRow(savedRow_);
        list_.verticalScrollBar()->setValue(savedScroll_);
    } else {
        list_.SelectRow(selected);
    }
    applying_ = false;
    // Cleared so the next search starts with no choice recorded.
    chosen_ = false;
}

void ChannelFinder::GoToList() {
    list_.setFocus();
    // With nothing selected, the first row shown is selected, so a play request from the bar has a
    // row whenever the search found any.
    if (list_.SelectedRow() < 0 && proxy_->rowCount() > 0) {
        list_.SelectRow(ChannelListView::ModelRow(proxy_->index(0, 0)));
    }
}

}  // namespace pelnatro
