#include "app/StartupWork.h"

#include <sys/stat.h>

#include <system_error>

#include "core/catalogue/TextFile.h"
#include "core/catalogue/Xmlupdate.h"
#include "core/channels/ChannelHint.h"
#include "core/channels/Manager.h"
#include "core/settings/UserFolders.h"
#include "core/sources/SourcesUpdate.h"

namespace pelnatro {

CStartupWork::~CStartupWork() {
    if (worker_.joinable()) {
        worker_.join();
    }
}

CStartupWork::FileState CStartupWork::StateOf(const std::filesystem::path& file) {
    struct stat info {};
    FileState state;
    if (::stat(file.c_str(), &info) == 0) {
        state.exists = true;
        state.device = info.st_dev;
        state.inode = info.st_ino;
        state.size = static_cast<unsigned long long>(info.st_size);
        state.modified = static_cast<unsigned long long>(info.st_mtim.tv_sec) * 1000000000ULL +
                         static_cast<unsigned long long>(info.st_mtim.tv_nsec);
    }
    return state;
}

StartCatalogue CStartupWork::Read(const std::filesystem::path& file) {
    StartCatalogue catalogue;
    catalogue.text = LoadTextFile(file);
    const LocaleCollator collator(UserCollationLocale());
    catalogue.lists = std::make_unique<StartLists>(PrepareStartLists(catalogue.text, collator));
    std::vector<std::string> help = GroupFields(catalogue.text, "HelpLink", {"name", "link"});
    catalogue.helpName = std::move(help[0]);
    catalogue.helpLink = std::move(help[1]);
    return catalogue;
}

CStartupWork::ReadAhead CStartupWork::ReadStored(const std::filesystem::path& file) {
    ReadAhead ahead;
    ahead.state = StateOf(file);
    if (!ahead.state.exists) {
        return ahead;
    }
    try {
        ahead.catalogue = Read(file);
    } catch (const std::exception&) {
        ahead.state = FileState();  // read again after the update, which says what failed
        return ahead;
    }
    if (StateOf(file) != ahead.state) {
        ahead.state = FileState();  // changed while it was read
    }
    return ahead;
}

void CStartupWork::Start(CXMLUpdate& update, const std::filesystem::path& folder) {
    readAhead_ = std::async(std::launch::async,
                            [file = update.catalogueFile()] { return ReadStored(file); });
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

    StartCatalogue catalogue;
    std::exception_ptr failure;
    try {
        std::error_code ec;
        const bool stored = update.DamagedCatalogue().empty() &&
                            std::filesystem::exists(update.catalogueFile(), ec);
        if (update.Succeeded() || stored) {
            // A catalogue the update wrote or merged is known to read as a document; one
            // it could not reach the service for is checked here.
            if (!update.Succeeded()) {
                CPelnatroManager::CheckCatalogue(folder);
            }
            ReadAhead ahead = readAhead_.get();
            catalogue = ahead.state.exists && ahead.state == StateOf(update.catalogueFile())
                            ? std::move(ahead.catalogue)
                            : Read(update.catalogueFile());
        }
    } catch (...) {
        failure = std::current_exception();
    }
    Reach(Stage::CatalogueReady, [&] {
        catalogue_ = std::move(catalogue);
        failure_ = failure;
    });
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
