#include "gui/guide/LogoCache.h"

#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <algorithm>
#include <vector>

#include "core/catalogue/StreamLink.h"
#include "core/catalogue/TextFile.h"
#include "core/settings/UserFolders.h"

namespace pelnatro {

namespace {
constexpr int kFetchTimeoutMs = 20000;
}

LogoCache::LogoCache(std::filesystem::path folder, int height, QObject* parent)
    : QObject(parent),
      folder_(std::move(folder)),
      height_(height),
      network_(new QNetworkAccessManager(this)) {
    // Redirects are followed only to http or https, never from https down to http.
    network_->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

LogoCache::~LogoCache() = default;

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
    if (kept.load(QString::fromStdString(file.string()))) {
        const QPixmap picture =
            QPixmap::fromImage(kept.scaledToHeight(height_, Qt::SmoothTransformation));
        pictures_.insert(link, picture);
        return picture;
    }
    const std::string bytes = link.toStdString();
    if (!IsWebLink(bytes)) {
        return {};
    }
    QNetworkRequest request{QUrl(link)};
    request.setTransferTimeout(kFetchTimeoutMs);
    QNetworkReply* reply = network_->get(request);
    // A picture larger than the limit is abandoned as soon as it says so or sends more.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        if (received > kMaxPictureBytes || total > kMaxPictureBytes) {
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, link] { Finished(reply, link); });
    return {};
}

void LogoCache::Finished(QNetworkReply* reply, const QString& link) {
    reply->deleteLater();
    const QUrl finalUrl = reply->url();
    if (reply->error() != QNetworkReply::NoError || (finalUrl.scheme() != QLatin1String("http") &&
                                                     finalUrl.scheme() != QLatin1String("https"))) {
        return;
    }
    const QByteArray bytes = reply->readAll();
    QImage image;
    if (bytes.size() > kMaxPictureBytes || !image.loadFromData(bytes) || image.isNull()) {
        return;  // broken: the place stays empty
    }
    try {
        std::error_code ec;
        std::filesystem::create_directories(folder_, ec);
        WriteFileAtomic(FileOf(link), std::string_view(bytes.constData(), bytes.size()));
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
