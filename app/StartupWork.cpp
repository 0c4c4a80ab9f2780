#include "app/StartupWork.h"

#include <system_error>

#include "core/catalogue/MappedText.h"
#include "core/catalogue/OutlineCache.h"
#include "core/catalogue/TextFile.h"
#include "core/catalogue/Xmlupdate.h"
#include "core/channels/Manager.h"
#include "core/channels/StartListsCache.h"
#include "core/settings/UserFolders.h"
#include "core/sources/SourcesUpdate.h"

namespace pelnatro {

CStartupWork::~CStartupWork() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ending_ = true;
    }
    reached_.notify_all();
    if (worker_.joinable()) {
        worker_.join();
    }
}

CStartupWork::ReadResult CStartupWork::Read(const std::filesystem::path& file,
                                            const std::filesystem::path& listsCache) {
    ReadResult read;
    // A file written a moment ago may be written again unseen (its times unchanged): it is
    // copied, so that what its lists are made from cannot change, and they are kept only
    // once it has settled (KeepWhenSettled). Any other file is mapped. Whether it has
    // settled is judged before the read: a write during the read could leave its times.
    const FileIdentity before = IdentityOf(file);
    const bool settledBefore = before.Settled();
    read.identity = before;
    read.catalogue.text = settledBefore ? SharedText::Load(file) : LoadTextFile(file);
    // The file's own bytes, mapped or read (a file whose breaks are not all CR LF is joined
    // in memory, and has no identity).
    const bool mapped = read.catalogue.text.identity().exists;
    if (mapped) {
        read.identity = read.catalogue.text.identity();  // replaced since: this one
    }
    read.settled = settledBefore && read.identity == before;
    if (IdentityOf(file) != read.identity) {
        read.identity = FileIdentity();  // replaced or written while it was read
    }
    const LocaleCollator collator(UserCollationLocale());
    std::string key;
    if (!listsCache.empty() && read.identity.exists) {
        key = StartListsKey(read.identity, collator);
        if (std::optional<StartLists> kept = LoadStartLists(listsCache, key, read.catalogue.text)) {
            read.catalogue.lists = std::make_unique<StartLists>(std::move(*kept));
            return read;
        }
    }
    const std::string_view text = read.catalogue.text.view();
    read.catalogue.lists = std::make_unique<StartLists>(PrepareStartLists(text, collator));
    // (A file mapped after it was replaced keeps nothing: it may be fresh.)
    if (!key.empty() && (read.settled || !mapped)) {
        read.listsRecord = StartListsRecord(key, text, *read.catalogue.lists);
    }
    return read;
}

CStartupWork::ReadResult CStartupWork::ReadStored(const std::filesystem::path& file,
                                                  const std::filesystem::path& listsCache) {
    try {
        return Read(file, listsCache);
    } catch (const std::exception&) {
        return ReadResult();
    }
}

void CStartupWork::Start(CXMLUpdate& update, const std::filesystem::path& folder,
                         const std::filesystem::path& cacheFolder) {
    if (!cacheFolder.empty()) {
        listsCache_ = cacheFolder / "start-lists";
        outlineCache_ = cacheFolder / "catalogue-outline";
        update.SetOutlineCache(outlineCache_);
    }
    readAhead_ =
        std::async(std::launch::async, [file = update.catalogueFile(), listsCache = listsCache_] {
            return ReadStored(file, listsCache);
        });
    worker_ = std::thread([this, &update, folder] { Work(update, folder); });
}

void CStartupWork::Work(CXMLUpdate& update, const std::filesystem::path& folder) {
    // With playlists and no catalogue service named, there is no service to ask.
    bool playlistsOnly = false;
    try {
        playlistsOnly = PlaylistsOnly(folder);
    } catch (const std::exception&) {
        // sources.xml cannot be read: the refresh below says why
    }
    // The playlist sources are fetched beside the service's update and merged after it,
    // which may replace the whole file on a first start. A source that does not answer
    // soon keeps its stored channels: the start goes on.
    FetchLimits limits;
    limits.connectTimeout = std::chrono::milliseconds(3000);
    limits.stallTimeout = std::chrono::seconds(4);
    limits.totalTimeout = std::chrono::seconds(20);
    SourcesUpdate sources(folder, update.log());
    sources.SetLimits(limits);
    std::string sourcesFailure;
    try {
        sources.StartFetch();
    } catch (const std::exception& e) {
        sourcesFailure = e.what();
    }
    if (!playlistsOnly) {
        // New editions join the service's changes in its one save.
        update.SetBeforeSave([&sources](XmlNode root) { sources.MergeInto(root); });
        update.Run();
        update.SetBeforeSave(nullptr);
    }
    try {
        if (sourcesFailure.empty()) {
            sources.Complete(update.Succeeded());
        }
    } catch (const std::exception& e) {
        sourcesFailure = e.what();
    }
    if (!sourcesFailure.empty()) {
        update.log().AddRecord("Playlist sources not refreshed: " + sourcesFailure);
    }
    Reach(Stage::UpdateEnded, [] {});

    ReadResult read;
    std::exception_ptr failure;
    try {
        std::error_code ec;
        const bool stored = update.DamagedCatalogue().empty() &&
                            std::filesystem::exists(update.catalogueFile(), ec);
        if (update.Succeeded() || stored) {
            // A catalogue the update wrote or merged is known to read as a document; one
            // it could not reach the service for is checked here, unless the update found
            // the very file readable.
            if (!update.Succeeded() &&
                update.ReadableCatalogue() != IdentityOf(update.catalogueFile())) {
                CPelnatroManager::CheckCatalogue(folder);
            }
            read = readAhead_.get();
            if (!read.identity.exists || read.identity != IdentityOf(update.catalogueFile())) {
                read = Read(update.catalogueFile(), listsCache_);
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // From here on the update may be gone: the program drops it once the window has what
    // it needed of it.
    const std::filesystem::path file = update.catalogueFile();
    const SharedText text = read.catalogue.text;
    const std::shared_ptr<const ListedRecords> records =
        read.catalogue.lists ? read.catalogue.lists->listedRecords : nullptr;
    Reach(Stage::CatalogueReady, [&] {
        catalogue_ = std::move(read.catalogue);
        failure_ = failure;
    });
    // Lists computed afresh are kept for the next start, once the window has them.
    if (read.listsRecord && read.settled) {
        KeepLists(*read.listsRecord);
    }
    {
        std::unique_lock<std::mutex> lock(mutex_);
        reached_.wait(lock, [this] { return shown_ || ending_; });
        if (ending_) {
            return;
        }
    }
    // The first paint asks for the list's records: put together here (one copy, tens of
    // milliseconds at most), the window's thread waits for what is left of it at most.
    // Then the text stops depending on the file.
    if (records) {
        records->Text();
    }
    text.MakePrivate();
    // What a save killed midway left beside the catalogue goes (a live writer's file stays).
    RemoveStaleTemporaries(file);
    if (read.listsRecord && !read.settled) {
        KeepWhenSettled(file, read.identity, text, *read.listsRecord);
    }
}

void CStartupWork::KeepLists(const CacheWriter& record) const {
    try {
        record.Save(listsCache_);
    } catch (const std::exception&) {
        // Not kept: the next start computes them again, nothing else is lost.
    }
}

void CStartupWork::KeepWhenSettled(const std::filesystem::path& file, const FileIdentity& identity,
                                   const SharedText& text, const CacheWriter& record) {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (reached_.wait_until(lock, identity.SettledAt(), [this] { return ending_; })) {
            return;
        }
    }
    // Settled now, the file is what the lists were made from only if it still holds the
    // text read; from now on a write shows in its times. The update kept no outline of a
    // file this fresh (or outlined the one it then replaced): it is kept here, for the next
    // start's update.
    try {
        const MappedText now(file);
        if (now.identity() != identity || !identity.Settled() || now.text() != text.view()) {
            return;
        }
        KeepLists(record);
        const CatalogueOutline outline = OutlineCatalogue(now.bytes());
        if (IdentityOf(file) == identity) {
            SaveOutline(outlineCache_, identity, now.bytes(), outline);
        }
    } catch (const std::exception&) {
        // The file went, or the outline could not be kept: the next start makes them.
    }
}

void CStartupWork::WindowShown() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        shown_ = true;
    }
    reached_.notify_all();
}

void CStartupWork::Reach(Stage stage, const std::function<void()>& record) {
    std::function<void()> wake;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        record();
        Milestone& milestone = milestones_[static_cast<std::size_t>(stage)];
        milestone.reached = true;
        wake = std::move(milestone.wake);
        reached_.notify_all();
    }
    if (wake) {
        wake();
    }
}

bool CStartupWork::Reached(Stage stage) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return milestones_[static_cast<std::size_t>(stage)].reached;
}

void CStartupWork::WhenReached(Stage stage, std::function<void()> wake) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Milestone& milestone = milestones_[static_cast<std::size_t>(stage)];
        if (!milestone.reached) {
            milestone.wake = std::move(wake);
            return;
        }
    }
    wake();
}

StartCatalogue CStartupWork::TakeCatalogue() {
    std::unique_lock<std::mutex> lock(mutex_);
    reached_.wait(lock, [this] {
        return milestones_[static_cast<std::size_t>(Stage::CatalogueReady)].reached;
    });
    if (failure_) {
        std::rethrow_exception(failure_);
    }
    return std::move(catalogue_);
}

}  // namespace pelnatro
