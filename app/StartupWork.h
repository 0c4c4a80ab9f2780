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
#include <string>
#include <thread>

#include "core/channels/StartLists.h"

namespace pelnatro {

class CXMLUpdate;

// The catalogue as the window starts with it.
struct StartCatalogue {
    std::string text;
    std::unique_ptr<StartLists> lists;
    // The HelpLink group's name and link, in display form.
    std::string helpName;
    std::string helpLink;
};

class CStartupWork {
public:
    CStartupWork() = default;
    // Waits for the worker.
    ~CStartupWork();
    CStartupWork(const CStartupWork&) = delete;
    CStartupWork& operator=(const CStartupWork&) = delete;

    // Runs update (which must outlive the work) on the worker, then, when a catalogue is
    // there to show (the update succeeded, or failed with an undamaged stored catalogue
    // left), reads and checks folder's DataTV.xml and computes the first lists.
    void Start(CXMLUpdate& update, const std::filesystem::path& folder);

    // The points the work passes: the update has ended; the catalogue is ready to take.
    enum class Stage { UpdateEnded, CatalogueReady };
    // Whether the work has passed stage.
    bool Reached(Stage stage) const;
    // Calls wake once when the work passes stage: from the worker, or at once when it has.
    void WhenReached(Stage stage, std::function<void()> wake);

    // Waits for the catalogue; rethrows what reading or checking it threw (an XmlError
    // when the stored catalogue is refused). Empty text when there was none to read.
    StartCatalogue TakeCatalogue();

    // A file's identity and state: a file replaced or written is another one.
    struct FileState {
        bool exists = false;
        unsigned long long device = 0, inode = 0, size = 0, modified = 0;
        bool operator==(const FileState&) const = default;
    };
    static FileState StateOf(const std::filesystem::path& file);

private:
    // The stored catalogue read while the update runs, and the file it was read from.
    struct ReadAhead {
        FileState state;
        StartCatalogue catalogue;
    };
    static ReadAhead ReadStored(const std::filesystem::path& file);
    static StartCatalogue Read(const std::filesystem::path& file);
    void Work(CXMLUpdate& update, const std::filesystem::path& folder);
    // Marks stage passed, with record run under the lock, and wakes who waits for it.
    void Reach(Stage stage, const std::function<void()>& record);

    struct Milestone {
        bool reached = false;
        std::function<void()> wake;
    };

    mutable std::mutex mutex_;
    std::condition_variable reached_;
    std::array<Milestone, 2> milestones_;
    StartCatalogue catalogue_;
    std::exception_ptr failure_;
    std::future<ReadAhead> readAhead_;
    std::thread worker_;
};

}  // namespace pelnatro
