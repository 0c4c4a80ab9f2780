/*
 * Keeps the current programme guide as an immutable shared GuideStore and refreshes it on a
 * background thread. Start arms the repeating refresh timer (4 hours by default). Unless a run is
 * already going, it copies the folder, the sources, the time and whether a guide is held, then
 * starts a detached worker. The worker reads the kept guides, updates them, rereads when needed,
 * and posts RunResults to the main thread, where Take swaps in the guide and ends the run on the
 * last result. The query methods look up a record's channel in the current guide at clock_'s time.
 */
#include "gui/guide/GuideController.h"

#include <QCoreApplication>
#include <QPointer>
#include <ctime>
#include <thread>

#include "core/catalogue/Xmllogging.h"
#include "core/guide/ChannelGuide.h"
#include "core/guide/GuideUpdate.h"

namespace pelnatro {

namespace {
constexpr std::chrono::hours kRefresh{4};
}

// What a worker hands over: a guide to put in place (or none), and with the run's last
// hand-over, its problem.
struct GuideController::RunResult {
    // Null means "keep the guide already held".
    std::shared_ptr<const GuideStore> guide;
    bool last = false;
    QString problem;
};

GuideController::GuideController(std::filesystem::path folder, QObject* parent)
    : QObject(parent),
      folder_(std::move(folder)),
      sources_([this] {
          try {
              return ProgramGuideSources(folder_);
          } catch (const std::exception&) {
              // mod64.dll cannot be read: the update says so; the guide waits.
              return std::vector<GuideSource>();
          }
      }),
      clock_([] { return static_cast<GuideSeconds>(std::time(nullptr)); }),
      guide_(std::make_shared<const GuideStore>()) {
    refresh_.setInterval(std::chrono::duration_cast<std::chrono::milliseconds>(kRefresh));
    connect(&refresh_, &QTimer::timeout, this, &GuideController::Start);
}

GuideController::~GuideController() = default;

void GuideController::SetRefreshInterval(std::chrono::milliseconds interval) {
    refresh_.setInterval(interval);
}

void GuideController::Start() {
    // The timer is started only once. Later calls, including its own timeouts, leave it running.
    if (!refresh_.isActive()) {
        refresh_.start();
    }
    // A run in progress turns away new ones; running_ clears only when Take receives the last
    // result.
    if (running_) {
        return;
    }
    running_ = true;
    // The worker gets copies, so it touches no member. The QPointer lets each posted hand-over
    // check whether the controller still exists.
    const std::filesystem::path folder = folder_;
    const std::vector<GuideSource> sources = sources_ ? sources_() : std::vector<GuideSource>();
    const GuideSeconds now = clock_();
    const bool haveGuide = !guide_->Channels().empty();
    QPointer<GuideController> self(this);
    // A detached worker: the program may end while a transfer stalls, and nothing here waits.
    std::thread([self, folder, sources, now, haveGuide] {
        auto deliver = [self](std::shared_ptr<RunResult> result) {
            // Queued on the application object, the lambda runs on the main thread. If the
            // controller was destroyed meanwhile, self is null and the result is dropped.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, result] {
                    if (self) {
                        self->Take(result);
                    }
                },
                Qt::QueuedConnection);
        };
        // The error_code overload yields file_time_type::min() for a file it cannot stat, so a
        // missing source still takes part in the before/after comparison.
        auto written = [&sources] {
            std::vector<std::filesystem::file_time_type> times;
            for (const GuideSource& source : sources) {
                std::error_code ec;
                times.push_back(std::filesystem::last_write_time(source.file, ec));
            }
            return times;
        };
        CXMLLog log = CXMLLog::Continued(folder);
        auto result = std::make_shared<RunResult>();
        // The kept guides first, so that what was known shows while new ones come.
        bool shown = false;
        std::string problem;
        // The early read runs only when no guide is held yet. On refreshes the current guide keeps
        // showing instead.
        if (!haveGuide) {
            GuideRead kept = ReadKeptGuides(sources, now, &log);
            problem = kept.problem;
            if (!kept.guide.Empty()) {
                auto early = std::make_shared<RunResult>();
                early->guide = std::make_shared<const GuideStore>(std::move(kept.guide));
                deliver(early);
                shown = true;
            }
        }
        const auto before = written();
        const std::string failure = UpdateKeptGuides(sources, log);
        // Read again only when a new guide came (or none was read yet, or, on a refresh,
        // to drop what has ended).
        if (!shown || written() != before) {
            GuideRead read = ReadKeptGuides(sources, now, &log);
            problem = read.problem;
            if (!read.guide.Empty()) {
                result->guide = std::make_shared<const GuideStore>(std::move(read.guide));
            }
        }
        // A read problem takes precedence over the update's failure text; with neither, the
        // problem is empty.
        result->problem = QString::fromStdString(!problem.empty() ? problem : failure);
        result->last = true;
        deliver(result);
    }).detach();
}

void GuideController::Take(std::shared_ptr<RunResult> result) {
    // Take runs on the main thread, so guide_, running_ and problem_ change only there.
    if (result->guide) {
        guide_ = std::move(result->guide);
        emit GuideChanged();
    }
    if (result->last) {
        running_ = false;
        problem_ = result->problem;
        emit RunFinished(problem_);
    }
}

std::optional<std::size_t> GuideController::ChannelOf(std::string_view record) const {
    return GuideChannelOfRecord(*guide_, record);
}

QString GuideController::NowAndNextText(std::string_view record) const {
    const std::optional<std::size_t> channel = ChannelOf(record);
    if (!channel) {
        return {};
    }
    return QString::fromStdString(pelnatro::NowAndNextText(*guide_, *channel, clock_()));
}

QString GuideController::TitleOnNow(std::string_view record) const {
    const std::optional<std::size_t> channel = ChannelOf(record);
    if (!channel) {
        return {};
    }
    const GuideProgramme* on = guide_->NowAndNextOf(*channel, clock_()).now;
    // With nothing on now, the result is an empty QString.
    return on != nullptr ? QString::fromStdString(std::string(guide_->Text(on->title))) : QString();
}

}  // namespace pelnatro
