#pragma once
// Finding a channel in the list: typing on the list or Ctrl+F opens the search line, the
// list then shows only the rows whose name holds the typed text, and Escape or an empty
// line brings the whole list back with its selection and scroll place. Also says why the
// list is empty when it is.

#include <QObject>
#include <QRect>
#include <functional>
#include <string>
#include <string_view>

class QWidget;

namespace pelnatro {

class ChannelListModel;
class ChannelListView;
class ChannelSearchBar;
class ChannelSearchProxy;

class ChannelFinder : public QObject {
    Q_OBJECT
public:
    // The localized text of a key, "" when there is none (the built-in text is used then).
    using Lookup = std::function<std::string(std::string_view key)>;
    // True while the list shows the favourites.
    using FavouritesShown = std::function<bool()>;

    // Puts the search between list and model and takes the list's typing, the line's keys
    // and Ctrl+F in window.
    ChannelFinder(ChannelListView& list, ChannelListModel& model, ChannelSearchBar& bar,
                  FavouritesShown favouritesShown, Lookup lookup, QWidget& window);
    ~ChannelFinder() override;

    // Opens the search line (when closed) and gives it the focus; typed is added at its
    // end, and with nothing typed its text is selected.
    void Open(const QString& typed = QString());
    // Closes the line and shows the whole list: the selection and scroll place from before
    // the search, or the row chosen during it.
    void Close();
    bool IsOpen() const { return open_; }
    // Lays the list out in area; the open search line takes the top of it.
    void PlaceList(const QRect& area);
    // What the empty list says: no search match, no favourites, or no filter match.
    QString EmptyText() const;
    // The rows the list shows.
    ChannelSearchProxy& Proxy() const { return *proxy_; }

signals:
    // Enter in the search line: the focus went on to the rows found, with the one selected
    // (the first found when none was), which is to play. Not sent when nothing was found.
    void PlayRequested();

private:
    void TextChanged(const QString& text);
    void RememberWholeList();
    void ShowWholeList();
    void GoToList();

    ChannelListView& list_;
    ChannelSearchBar& bar_;
    ChannelSearchProxy* proxy_ = nullptr;
    FavouritesShown favouritesShown_;
    Lookup lookup_;
    QRect area_;
    bool open_ = false;
    // The whole list's selected row and scroll place when the search began, while valid.
    int savedRow_ = -1;
    int savedScroll_ = 0;
    bool remembered_ = false;
    // A row was chosen (or the list changed) during the search: it stays chosen after it.
    bool chosen_ = false;
    // The finder itself is changing the rows or the selection.
    bool applying_ = false;
};

}  // namespace pelnatro
