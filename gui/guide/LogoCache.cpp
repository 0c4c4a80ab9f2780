#include "gui/guide/LogoCache.h"

#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QPointer>
#include <QThreadPool>
#include <algorithm>
#include <vector>

#include "core/catalogue/StreamLink.h"
#include "core/catalogue/TextFile.h"
#include "core/net/HttpRequest.h"
#include "core/settings/UserFolders.h"

namespace pelnatro {

namespace {

// Pictures fetched at once: a list of channels from thousands of hosts opens no more
// connections than this, each closed when its picture is in.
constexpr int kFetchesAtOnce = 4;

// The picture at link, or "" when it cannot be had whole within the limits.
std::string FetchPicture(const std::string& link, const std::atomic<bool>& cancel) {
    HttpRequest request(link);
    request.SetCancelFlag(&cancel);
    HttpLimits limits;
    limits.connectTimeout = std::chrono::milliseconds(5000);
    limits.stallTimeout = std::chrono::seconds(10);
    limits.totalTimeout = std::chrono::seconds(20);
    limits.maxBytes = LogoCache::kMaxPictureBytes;
    request.SetLimits(limits);
    std::string bytes;
    try {
        const HttpResponse answer = request.Perform(bytes);
        if (answer.status < 200 || answer.status > 299) {
            return {};
        }
    } catch (const std::exception&) {
        return {};  // unreachable, cut off, too large: the place stays empty
    }
    return bytes;
}

}  // namespace

LogoCache::LogoCache(std::filesystem::path folder, int height, QObject* parent)
    : QObject(parent), folder_(std::move(folder)), height_(height), fetches_(new QThreadPool) {
    fetches_->setMaxThreadCount(kFetchesAtOnce);
    fetches_->setExpiryTimeout(5000);
}

LogoCache::~LogoCache() {
    // Pictures not yet asked for are dropped; those under way end within their limits.
    fetches_->clear();
    cancel_->store(true);
    fetches_->waitForDone();
}

std::filesystem::path LogoCache::DefaultFolder() {
    return UserCacheFolder() / "logos";
}

std::filesystem::path LogoCache::FileOf(const QString& link) const {
    const QByteArray hash = QCryptographicHash::hash(link.toUtf8(), QCryptographicHash::Sha256);
    return folder_ / (hash.toHex().left(40).toStdString() + ".logo");
}

QPixmap LogoCache::Logo(const QString& link) {
    if (link.isEmpty()) {
        return {};
    }
    auto known = pictures_.constFind(link);
    if (known != pictures_.constEnd()) {
        return *known;
    }
    if (asked_.contains(link)) {
        return {};
    }
    asked_.insert(link);
    const std::filesystem::path file = FileOf(link);
    QImage kept;
    // Only a regular file is read: a pipe put in a picture's place would never answer.
    std::error_code ec;
    if (std::filesystem::is_regular_file(file, ec) &&
        kept.load(QString::fromStdString(file.string()))) {
        const QPixmap picture =
            QPixmap::fromImage(kept.scaledToHeight(height_, Qt::SmoothTransformation));
        pictures_.insert(link, picture);
        return picture;
    }
    const std::string bytes = link.toStdString();
    if (!IsWebLink(bytes)) {
        return {};
    }
    // Fetched on a worker; the answer comes back to this thread, unless the cache is gone.
    QPointer<LogoCache> self(this);
    fetches_->start([self, link, bytes, cancel = cancel_] {
        std::string picture = FetchPicture(bytes, *cancel);
        QMetaObject::invokeMethod(
            self,
            [self, link, picture = std::move(picture)] {
                if (self) {
                    self->Arrived(link, picture);
                }
            },
            Qt::QueuedConnection);
    });
    return {};
}

void LogoCache::Arrived(const QString& link, const std::string& bytes) {
    QImage image;
    if (bytes.empty() ||
        !image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()),
                            static_cast<int>(bytes.size())) ||
        image.isNull()) {
        return;  // broken or missing: the place stays empty
    }
    try {
        std::error_code ec;
        std::filesystem::create_directories(folder_, ec);
        WriteFileAtomic(FileOf(link), bytes);
        Prune();
    } catch (const FileError&) {
        // Kept in memory only.
    }
    pictures_.insert(link,
                     QPixmap::fromImage(image.scaledToHeight(height_, Qt::SmoothTransformation)));
    emit LogoReady(link);
}

void LogoCache::Prune() {
    struct Kept {
        std::filesystem::path file;
        std::filesystem::file_time_type written;
        std::uintmax_t size;
    };
    std::vector<Kept> files;
    std::uintmax_t total = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder_, ec)) {
        if (entry.is_regular_file(ec) && entry.path().extension() == ".logo") {
            Kept k{entry.path(), entry.last_write_time(ec), entry.file_size(ec)};
            total += k.size;
            files.push_back(std::move(k));
        }
    }
    if (total <= static_cast<std::uintmax_t>(diskLimit_)) {
        return;
    }
    std::sort(files.begin(), files.end(),
              [](const Kept& a, const Kept& b) { return a.written < b.written; });
    for (const Kept& k : files) {
        if (total <= static_cast<std::uintmax_t>(diskLimit_)) {
            break;
        }
        if (std::filesystem::remove(k.file, ec)) {
            total -= k.size;
        }
    }
}

}  // namespace pelnatro
