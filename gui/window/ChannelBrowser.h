#pragma once
// What the channel list shows: the list mode (TV, radio or favourites), the three filters
// with their items, the listed records and the rows. The window shows what this holds and
// hands its users' picks to it; the rules are the core's (ChannelListBuilder, StartLists,
// FavouritesStore).

#include <QObject>
#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/catalogue/SharedText.h"
#include "core/channels/FavouritesStore.h"
#include "core/channels/StartLists.h"
#include "core/playback/PlaybackState.h"

namespace pelnatro {

class ChannelListModel;
class LocaleCollator;

// The three filter boxes, in the order a pick resets the ones after it.
enum class ChannelFilter { Country = 0, Genre = 1, Language = 2 };

class ChannelBrowser : public QObject {
    Q_OBJECT
public:
    // favouritesFile is read at once (what FavouritesStore throws passes out); collator
    // orders the rows and the filter items and must outlive this object.
    ChannelBrowser(const std::filesystem::path& favouritesFile, const LocaleCollator& collator,
                   QObject* parent = nullptr);
    ~ChannelBrowser() override;

    // Takes the catalogue text and shows the TV channels with every filter cleared.
    // prepared, when given, holds what PrepareStartLists computed from the same text; what
    // matches is taken from it, once.
    void Start(SharedText catalogueText, std::unique_ptr<StartLists> prepared = nullptr);

    // The list mode shown: kModeTv, kModeRadio or kModeFavourites.
    int Mode() const { return mode_; }
    // Shows mode's list: a TV or radio list with every filter cleared (also when it is
    // shown already), or the favourites, sorted.
    void ShowMode(int mode);

    // A pick in a filter box: the boxes after it go back to their first item and the list
    // and their items are rebuilt. Out-of-range indices pick nothing.
    void SelectFilter(ChannelFilter filter, int index);
    // Whether the rows are ordered by their channel numbers (ChannelNumbers: rows without
    // one after the others) instead of by name alone; off at creation. A change orders the
    // rows shown again, keeping the filters.
    void SetOrderByNumber(bool byNumber);
    bool OrderByNumber() const { return byNumber_; }

    // A filter box's items (stored form; the first is "all") and its picked index.
    const std::vector<std::string>& FilterItems(ChannelFilter filter) const;
    int FilterIndex(ChannelFilter filter) const;

    // The rows shown, in stored form.
    ChannelListModel& Model() const { return *model_; }
    // The records the TV or radio list was built from.
    const std::string& ListedRecords() const { return listedRecords_->Text(); }
    // The records the rows come from: the favourites in their mode, else the listed ones.
    const std::string& RowRecords() const;
    // The same, held for as long as the caller keeps it (the listed records are shared, the
    // favourites copied).
    std::shared_ptr<const std::string> HeldRowRecords() const;

    // The favourites. Each change is written at once: what FavouritesStore throws passes
    // out; a deleted row leaves the list even when the file could not be written.
    const FavouritesStore& Favourites() const { return favourites_; }
    void AddFavourite(int row);
    void DeleteFavourite(int row);
    void DeleteAllFavourites();
    // Reads the favourites file again, after another writer changed it (a sources job moves
    // favourites to their channels' new links); the rows change when a list is shown next.
    // What FavouritesStore throws passes out; the store read before then stays.
    void ReadFavourites();

signals:
    // The mode shown changed (also to the same mode, which clears the filters).
    void ModeShown(int mode);
    // A filter box's items were replaced (its first item is picked).
    void FilterItemsChanged(ChannelFilter filter);
    // A filter box's picked index changed without its items changing.
    void FilterPicked(ChannelFilter filter);
    // A TV or radio list was built, or the rows shown were ordered again: the playing and
    // recording rows may be elsewhere.
    void ListBuilt();

private:
    // The lists without filters, per kind (TV, radio): built once, shared with the list.
    struct UnfilteredList {
        std::shared_ptr<const pelnatro::ListedRecords> records;
        std::shared_ptr<const std::vector<std::string>> names;
    };

    void BuildList();
    void ShowFavourites();
    // names in the order chosen, from the row records shown (RowRecords).
    std::shared_ptr<const std::vector<std::string>> Ordered(
        std::shared_ptr<const std::vector<std::string>> names) const;
    void FillCountries();
    void FillGenres();
    void FillLanguages();
    void SetItems(ChannelFilter filter, std::vector<std::string> items);
    void Pick(ChannelFilter filter, int index);
    const std::string& Picked(ChannelFilter filter) const;

    const LocaleCollator& collator_;
    FavouritesStore favourites_;
    ChannelListModel* model_ = nullptr;
    int mode_ = kModeTv;
    bool byNumber_ = false;
    SharedText catalogueText_;
    std::shared_ptr<const pelnatro::ListedRecords> listedRecords_;
    std::array<UnfilteredList, 2> unfiltered_;
    std::unique_ptr<StartLists> prepared_;
    std::array<std::vector<std::string>, 3> items_;
    std::array<int, 3> picked_{};
};

}  // namespace pelnatro
