#pragma once
// Channel pictures: fetched over http or https (a few at a time, on workers) when a row that
// shows one is painted, kept on disk in the user's cache folder (the oldest dropped past a
// size limit) and in memory, scaled small. A broken or missing picture is asked for once per
// run and leaves its place empty.

#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QString>
#include <cstdint>
#include <filesystem>

#include <atomic>
#include <memory>
#include <string>

class QThreadPool;

namespace pelnatro {

class LogoCache : public QObject {
    Q_OBJECT
public:
    // Largest picture fetched, and the disk cache's limit by default.
    static constexpr std::int64_t kMaxPictureBytes = 512 * 1024;
    static constexpr std::int64_t kDefaultDiskLimit = 32 * 1024 * 1024;

    // The cache in folder (created when a picture is first kept); pictures are shown
    // height pixels high.
    LogoCache(std::filesystem::path folder, int height, QObject* parent = nullptr);
    ~LogoCache() override;

    // $XDG_CACHE_HOME/pelnatro/logos, else ~/.cache/pelnatro/logos.
    static std::filesystem::path DefaultFolder();

    // Bytes the disk cache may hold; the oldest pictures go beyond it.
    void SetDiskLimit(std::int64_t bytes) { diskLimit_ = bytes; }

    // The picture of link when it is at hand (memory or disk); otherwise a null pixmap,
    // and the picture is fetched (once) when link is an http or https address: LogoReady
    // tells when it arrives.
    QPixmap Logo(const QString& link);
    // The file keeping link's picture (it may not exist yet).
    std::filesystem::path FileOf(const QString& link) const;

signals:
    // link's picture is at hand now.
    void LogoReady(const QString& link);

private:
    // A fetch's picture (its bytes, "" when there is none) is in.
    void Arrived(const QString& link, const std::string& bytes);
    void Prune();

    std::filesystem::path folder_;
    int height_;
    std::int64_t diskLimit_ = kDefaultDiskLimit;
    std::unique_ptr<QThreadPool> fetches_;  // a few fetches at once, on workers
    // Raised when the cache goes: fetches under way end at once.
    std::shared_ptr<std::atomic<bool>> cancel_ = std::make_shared<std::atomic<bool>>(false);
    QHash<QString, QPixmap> pictures_;
    // Links asked for in this run (fetching, fetched or broken).
    QSet<QString> asked_;
};

}  // namespace pelnatro
