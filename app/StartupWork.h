#pragma once
// The work of start-up that needs no display, on worker threads: the catalogue update (the
// catalogue service's, then the playlist sources'),
// then the catalogue text as the update left it, checked, and the window's first lists
// computed from it. A second worker reads the stored text and computes its lists while
// the update runs; that result is taken when the update left the file as it was read, and
// otherwise the file is read again. It can begin before the application object exists.

#include <array>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "core/catalogue/CacheWriter.h"
#include "core/catalogue/FileIdentity.h"
#include "core/catalogue/SharedText.h"
#include "core/channels/StartLists.h"

namespace pelnatro {

class CXMLUpdate;

// The catalogue as the window starts with it.
struct StartCatalogue {
    SharedText text;
    std::unique_ptr<StartLists> lists;
};

class CStartupWork {
public:
    CStartupWork() = default;
    // Waits for the worker.
    ~CStartupWork();
    CStartupWork(const CStartupWork&) = delete;
    CStartupWork& operator=(const CStartupWork&) = delete;

    // Runs update (which must live until the catalogue is ready) on the worker, then, when
    // a catalogue is there to show (the update succeeded, or failed with an undamaged
    // stored catalogue left), reads and checks folder's DataTV.xml and computes the first
    // lists. The lists and the update's outline of the stored catalogue are kept in
    // cacheFolder (empty: not kept) for the next start on the same file, and taken from it
    // when kept for this one.
    void Start(CXMLUpdate& update, const std::filesystem::path& folder,
               const std::filesystem::path& cacheFolder = {});

    // The points the work passes: the update has ended; the catalogue is ready to take.
    enum class Stage { UpdateEnded, CatalogueReady };
    // Whether the work has passed stage.
    bool Reached(Stage stage) const;
    // Calls wake once when the work passes stage: from the worker, or at once when it has.
    void WhenReached(Stage stage, std::function<void()> wake);

    // Waits for the catalogue; rethrows what reading or checking it threw (an XmlError
    // when the stored catalogue is refused). Empty text when there was none to read.
    StartCatalogue TakeCatalogue();

    // Tells the work that the window is shown: the catalogue text, mapped from its file
    // until then, is copied into the program's own memory, so that the file can change
    // under a running program.
    void WindowShown();

private:
    // A catalogue read, the file it was read from (exists false when the file changed
    // while it was read) and, when its lists were computed, their record for the cache.
    struct ReadResult {
        FileIdentity identity;
        // The file was modified long enough before it was read for its lists to be kept.
        bool settled = false;
        StartCatalogue catalogue;
        std::optional<CacheWriter> listsRecord;
    };
    static ReadResult Read(const std::filesystem::path& file,
                           const std::filesystem::path& listsCache);
    // Read for the read-ahead: never throws (the read after the update says what failed).
    static ReadResult ReadStored(const std::filesystem::path& file,
                                 const std::filesystem::path& listsCache);
    void Work(CXMLUpdate& update, const std::filesystem::path& folder);
    // Saves record as the kept lists; a failure only loses the time it would save.
    void KeepLists(const CacheWriter& record) const;
    // Waits until the file read as text (with identity) has settled, then, when the file
    // still has that identity and holds that text, keeps record and the file's outline.
    // Returns early when the work ends.
    void KeepWhenSettled(const std::filesystem::path& file, const FileIdentity& identity,
                         const SharedText& text, const CacheWriter& record);
    // Marks stage passed, with record run under the lock, and wakes who waits for it.
    void Reach(Stage stage, const std::function<void()>& record);

    struct Milestone {
        bool reached = false;
        std::function<void()> wake;
    };

    mutable std::mutex mutex_;
    std::condition_variable reached_;
    // The window is shown, or the work is being destroyed.
    bool shown_ = false;
    bool ending_ = false;
    std::array<Milestone, 2> milestones_;
    StartCatalogue catalogue_;
    std::exception_ptr failure_;
    std::filesystem::path listsCache_;
    std::filesystem::path outlineCache_;
    std::future<ReadResult> readAhead_;
    std::thread worker_;
};

}  // namespace pelnatro
