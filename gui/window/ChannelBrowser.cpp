/*
 * Keeps the state behind the channel list: the mode, the items and picked index of three filter
 * boxes, the listed records and the model's rows. Start stores the catalogue text and an optional
 * StartLists computed beforehand; BuildList and the three Fill methods take prepared pieces only
 * when their inputs match, and Start drops the rest, so later rebuilds compute from the catalogue
 * text. The boxes form the chain Country, Genre, Language: a pick resets every later box to index
 * 0, rebuilds the list and refills only the later boxes from the new listed records. The
 * unfiltered TV and radio lists are cached; favourites mode bypasses the builder and lists
 * FavouritesStore's names.
 */
#include "gui/window/ChannelBrowser.h"

#include <exception>
#include <utility>

#include "core/channels/ChannelListBuilder.h"
#include "core/channels/ChannelNumbers.h"
#include "core/channels/Collation.h"
#include "gui/window/ChannelListModel.h"

namespace pelnatro {

namespace {

// Maps a filter to its index in items_ and picked_; relies on the enum values 0, 1 and 2.
std::size_t Slot(ChannelFilter filter) {
    return static_cast<std::size_t>(filter);
}

}  // namespace

// Each box starts with only its "all" item, picked at index 0, and listedRecords_ holds an empty
// list, so ListedRecords and RowRecords work before Start.
ChannelBrowser::ChannelBrowser(const std::filesystem::path& favouritesFile,
                               const LocaleCollator& collator, QObject* parent)
    : QObject(parent),
      collator_(collator),
      favourites_(favouritesFile),
      model_(new ChannelListModel(this)),
      listedRecords_(std::make_shared<const pelnatro::ListedRecords>()),
      items_{std::vector<std::string>{std::string(kAllCountries)},
             std::vector<std::string>{std::string(kAllGenres)},
             std::vector<std::string>{std::string(kAllLanguages)}} {}

ChannelBrowser::~ChannelBrowser() = default;

void ChannelBrowser::Start(SharedText catalogueText, std::unique_ptr<StartLists> prepared) {
    catalogueText_ = std::move(catalogueText);
    prepared_ = std::move(prepared);
    // The cached unfiltered lists were built from the previous catalogue text, so they are
    // dropped.
    unfiltered_ = {};
    mode_ = kModeTv;
    SetItems(ChannelFilter::Language, {std::string(kAllLanguages)});
    // Every box goes back to index 0 without FilterPicked; the Fill calls below emit
    // FilterItemsChanged for each box.
    picked_ = {};
    // BuildList must run before the Fill calls: prepared genres and languages are taken only while
    // listedRecords_ is the prepared list that BuildList installed.
    BuildList();
    FillLanguages();
    FillCountries();
    FillGenres();
    // Whatever was not taken is dropped, so no later build reuses pieces made for other inputs.
    prepared_.reset();
}

void ChannelBrowser::ShowMode(int mode) {
    // Any value other than radio or favourites shows TV.
    mode_ = mode == kModeRadio || mode == kModeFavourites ? mode : kModeTv;
    emit ModeShown(mode_);
    if (mode_ == kModeFavourites) {
        ShowFavourites();
        return;
    }
    for (ChannelFilter filter :
         {ChannelFilter::Country, ChannelFilter::Genre, ChannelFilter::Language}) {
        // Pick emits FilterPicked only for a box not already at index 0; with every box at "all",
        // BuildList then uses the cached unfiltered list.
        Pick(filter, 0);
    }
    BuildList();
    FillCountries();
    FillGenres();
    FillLanguages();
}

void ChannelBrowser::SelectFilter(ChannelFilter filter, int index) {
    // The index is checked against the box's current items, so a stale index from the view picks
    // nothing.
    if (index < 0 || index >= static_cast<int>(items_[Slot(filter)].size())) {
        return;
    }
    Pick(filter, index);
    // The boxes after the picked one go back to "all" and are refilled over the new list.
    switch (filter) {
        case ChannelFilter::Country:
            Pick(ChannelFilter::Genre, 0);
            Pick(ChannelFilter::Language, 0);
            BuildList();
            FillGenres();
            FillLanguages();
            break;
        case ChannelFilter::Genre:
            Pick(ChannelFilter::Language, 0);
            BuildList();
            FillLanguages();
            break;
        case ChannelFilter::Language:
            BuildList();
            break;
    }
}

void ChannelBrowser::SetOrderByNumber(bool byNumber) {
    if (byNumber_ == byNumber) {
        return;
    }
    byNumber_ = byNumber;
    if (mode_ == kModeFavourites) {
        ShowFavourites();
        // ShowFavourites does not emit ListBuilt itself, unlike BuildList.
        emit ListBuilt();
    } else if (!catalogueText_.empty()) {
        BuildList();
    }
}

void ChannelBrowser::ShowFavourites() {
    std::vector<std::string> names = favourites_.Names();
    // Names are first sorted by the collator; Ordered then reorders them by number when that
    // ordering is on.
    SortNames(names, collator_);
    // mode_ is already favourites here, so Ordered reads the numbers from the favourites' records.
    model_->SetNames(Ordered(std::make_shared<const std::vector<std::string>>(std::move(names))));
}

std::shared_ptr<const std::vector<std::string>> ChannelBrowser::Ordered(
    std::shared_ptr<const std::vector<std::string>> names) const {
    // Returns the given list itself when ordering by name or when there is no list.
    if (!byNumber_ || !names) {
        return names;
    }
    const std::vector<std::string> numbers = RowNumbers(RowRecords(), *names);
    // When no numbers come back the names keep the order they had.
    if (numbers.empty()) {
        return names;
    }
    auto ordered = std::make_shared<std::vector<std::string>>();
    ordered->reserve(names->size());
    // NumberOrder yields indices into names, so each position of the new list copies the name at
    // one index.
    for (std::size_t at : NumberOrder(numbers)) {
        ordered->push_back((*names)[at]);
    }
    return ordered;
}

const std::vector<std::string>& ChannelBrowser::FilterItems(ChannelFilter filter) const {
    return items_[Slot(filter)];
}

int ChannelBrowser::FilterIndex(ChannelFilter filter) const {
    return picked_[Slot(filter)];
}

const std::string& ChannelBrowser::RowRecords() const {
    return mode_ == kModeFavourites ? favourites_.Text() : listedRecords_->Text();
}

std::shared_ptr<const std::string> ChannelBrowser::HeldRowRecords() const {
    if (mode_ == kModeFavourites) {
        // The favourites' text belongs to the store, which each change rewrites, so the caller
        // gets a copy.
        return std::make_shared<const std::string>(favourites_.Text());
    }
    // Shares the list's ownership.
    return std::shared_ptr<const std::string>(listedRecords_, &listedRecords_->Text());
}

void ChannelBrowser::AddFavourite(int row) {
    if (row >= 0) {
        favourites_.AddToFavourites(model_->NameAt(row), listedRecords_->Text());
    }
}

void ChannelBrowser::DeleteFavourite(int row) {
    if (row < 0) {
        return;
    }
    std::exception_ptr failure;
    try {
        favourites_.DeleteFromFavourites(model_->NameAt(row));
    } catch (...) {
        failure = std::current_exception();
    }
    // The row goes even when the file could not be written: the list shows the favourites
    // held in memory.
    model_->RemoveRow(row);
    if (failure) {
        // The row has already been removed, and the store's failure still reaches the caller.
        std::rethrow_exception(failure);
    }
}

void ChannelBrowser::DeleteAllFavourites() {
    std::exception_ptr failure;
    try {
        favourites_.DeleteAll();
    } catch (...) {
        failure = std::current_exception();
    }
    // The rows are cleared even when DeleteAll threw, as in DeleteFavourite.
    model_->SetNames(std::vector<std::string>());
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void ChannelBrowser::ReadFavourites() {
    // The new store is built in full before the assignment, so a read that throws leaves
    // favourites_ untouched.
    favourites_ = FavouritesStore(favourites_.File());
}

void ChannelBrowser::SetItems(ChannelFilter filter, std::vector<std::string> items) {
    items_[Slot(filter)] = std::move(items);
    // New items always start with their first item picked.
    picked_[Slot(filter)] = 0;
    emit FilterItemsChanged(filter);
}

void ChannelBrowser::Pick(ChannelFilter filter, int index) {
    // Emits only on a real change, so resetting a box already at 0 stays quiet.
    if (picked_[Slot(filter)] != index) {
        picked_[Slot(filter)] = index;
        emit FilterPicked(filter);
    }
}

const std::string& ChannelBrowser::Picked(ChannelFilter filter) const {
    // An index outside the items yields this static empty string, so the returned reference stays
    // valid.
    static const std::string none;
    const std::vector<std::string>& items = items_[Slot(filter)];
    const int index = picked_[Slot(filter)];
    return index >= 0 && index < static_cast<int>(items.size())
               ? items[static_cast<std::size_t>(index)]
               : none;
}

void ChannelBrowser::BuildList() {
    const ChannelFilters filters{Picked(ChannelFilter::Country), Picked(ChannelFilter::Genre),
                                 Picked(ChannelFilter::Language)};
    const ChannelKind kind = mode_ == kModeRadio ? ChannelKind::Radio : ChannelKind::Tv;
    const bool unfiltered = filters.country == kAllCountries && filters.genre == kAllGenres &&
                            filters.language == kAllLanguages;
    // Index 0 holds the TV cache and index 1 the radio cache.
    UnfilteredList& kept = unfiltered_[kind == ChannelKind::Radio ? 1 : 0];
    // A build is needed for any filtered list and for an unfiltered list not yet cached.
    if (!unfiltered || !kept.records) {
        // The catalogue text never changes after start-up, so neither do the lists
        // without filters: those are built once.
        UnfilteredList list;
        // The prepared list serves only when its kind and filters equal the ones asked for now.
        if (prepared_ && prepared_->kind == kind && prepared_->filters == filters) {
            list = {prepared_->listedRecords, prepared_->names};
        } else {
            auto built =
                pelnatro::BuildChannelList(catalogueText_.view(), kind, filters, collator_);
            list = {std::make_shared<const pelnatro::ListedRecords>(std::move(built.listedRecords)),
                    std::make_shared<const std::vector<std::string>>(std::move(built.names))};
        }
        // Filtered lists are not cached: they are installed and shown at once.
        if (!unfiltered) {
            listedRecords_ = std::move(list.records);
            model_->SetNames(Ordered(std::move(list.names)));
            emit ListBuilt();
            return;
        }
        kept = std::move(list);
    }
    // The cached list is shared, not copied; the model gets the names reordered by number when
    // that ordering is on.
    listedRecords_ = kept.records;
    model_->SetNames(Ordered(kept.names));
    emit ListBuilt();
}

// The prepared pieces are taken once each, and only for the inputs they were made from.
void ChannelBrowser::FillCountries() {
    if (prepared_ && !prepared_->countries.empty()) {
        // std::exchange empties the prepared countries, so a later FillCountries finds them empty
        // and computes them itself.
        SetItems(ChannelFilter::Country, std::exchange(prepared_->countries, {}));
        return;
    }
    SetItems(ChannelFilter::Country, pelnatro::FillCountries(catalogueText_.view()));
}

void ChannelBrowser::FillGenres() {
    const std::string& country = Picked(ChannelFilter::Country);
    // Prepared genres fit only the exact prepared list, compared by pointer, and the country they
    // were made for.
    if (prepared_ && !prepared_->genres.empty() && listedRecords_ == prepared_->listedRecords &&
        country == prepared_->genreCountry) {
        SetItems(ChannelFilter::Genre, std::exchange(prepared_->genres, {}));
        return;
    }
    SetItems(
        ChannelFilter::Genre,
        pelnatro::FillGenres(catalogueText_.view(), listedRecords_->Text(), country, collator_));
}

void ChannelBrowser::FillLanguages() {
    // Languages depend on the listed records only, so the same pointer check is enough.
    if (prepared_ && !prepared_->languages.empty() && listedRecords_ == prepared_->listedRecords) {
        SetItems(ChannelFilter::Language, std::exchange(prepared_->languages, {}));
        return;
    }
    SetItems(ChannelFilter::Language,
             pelnatro::FillLanguages(catalogueText_.view(), listedRecords_->Text(), collator_));
}

}  // namespace pelnatro
