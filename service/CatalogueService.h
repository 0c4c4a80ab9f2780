#pragma once
// Answers catalogue requests from a store: the whole newest catalogue, the changes since an
// older version, or no changes. Keeps the newest version and a few older ones indexed, and
// recent replies, so that repeated requests cost a lookup.

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "service/CatalogueSnapshot.h"
#include "service/CatalogueStore.h"
#include "service/ReplyBody.h"

namespace pelnatro::service {

// No catalogue can be served (nothing published, or the newest version is unreadable).
class ServiceUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One reply and what it is.
struct CatalogueAnswer {
    enum class Kind { Full, Changes, Current };
    std::shared_ptr<const std::string> body;
    // body gzip-compressed; only when the caller asked for it.
    std::shared_ptr<const std::string> gzipBody;
    Kind kind = Kind::Full;
    std::uint64_t versionSent = 0;
};

// Thread-safe; one per store.
class CatalogueService {
public:
    // replyCacheBytes bounds the memory kept for computed replies (0 keeps none).
    CatalogueService(CatalogueStore store, std::size_t replyCacheBytes);

    // The reply for a client holding versionAsked ("0" for none). An unknown version gets
    // the whole catalogue. gzip: the client accepts gzip, so gzipBody is filled (compressed
    // once per reply and kept with it). Throws ServiceUnavailable.
    CatalogueAnswer Answer(std::string_view versionAsked, bool gzip = false);

    // Indexes the newest version and computes the replies for clients holding one of the
    // previous versions (up to olderVersions), plain and compressed, so that their first
    // requests find them ready. Throws ServiceUnavailable.
    void Prepare(std::size_t olderVersions);

private:
    struct Newest {
        std::shared_ptr<const CatalogueSnapshot> snapshot;
        std::shared_ptr<const ReplyBody> full;
        std::shared_ptr<const ReplyBody> noChanges;
    };
    Newest RefreshNewest();
    std::shared_ptr<const CatalogueSnapshot> Older(std::uint64_t version);
    void KeepOlder(std::shared_ptr<const CatalogueSnapshot> snapshot);
    void KeepOlderLocked(std::shared_ptr<const CatalogueSnapshot> snapshot);
    std::shared_ptr<const ReplyBody> CachedReply(std::uint64_t from, std::uint64_t to);
    void CacheReply(std::uint64_t from, std::uint64_t to, std::shared_ptr<const ReplyBody> body);

    CatalogueStore store_;
    const std::size_t replyCacheBytes_;

    std::mutex newestMutex_;  // held while the newest version is checked or loaded
    Newest newest_;

    std::mutex olderMutex_;  // held while an older version is looked up or loaded
    std::list<std::shared_ptr<const CatalogueSnapshot>> older_;  // most recently used first

    std::mutex replyMutex_;
    using ReplyKey = std::pair<std::uint64_t, std::uint64_t>;
    std::list<std::pair<ReplyKey, std::shared_ptr<const ReplyBody>>> replies_;
    std::map<ReplyKey, decltype(replies_)::iterator> replyIndex_;
    std::size_t replyBytes_ = 0;
};

}  // namespace pelnatro::service
