/*
 * Serves catalogue replies from a CatalogueStore: the whole newest document, the changes from a
 * client's version, or a no-changes reply. Answer first calls RefreshNewest, which rebuilds the
 * newest snapshot and its two fixed reply bodies only when the store's current version has moved.
 * A change reply is taken from a cache keyed by (from, to), or else computed by ComputeChanges
 * between an older snapshot from Older and the newest. Three mutexes guard three separate states;
 * the only nesting is RefreshNewest taking olderMutex_ through KeepOlder while it holds
 * newestMutex_.
 */
#include "service/CatalogueService.h"

#include "service/CanonicalReader.h"
#include "service/CatalogueDiff.h"

namespace pelnatro::service {

namespace {

// Memory for older versions kept indexed (at least one is kept); clients mostly hold one of
// the last few.
constexpr std::size_t kOlderBytesKept = 256u << 20;

}  // namespace

CatalogueService::CatalogueService(CatalogueStore store, std::size_t replyCacheBytes)
    : store_(std::move(store)), replyCacheBytes_(replyCacheBytes) {}

// The whole check runs under newestMutex_, so concurrent requests after a publish build the new
// snapshot once. The caller gets a copy of the shared pointers, which stays usable even after a
// later refresh replaces newest_.
CatalogueService::Newest CatalogueService::RefreshNewest() {
    std::lock_guard lock(newestMutex_);
    std::uint64_t current = 0;
    try {
        current = store_.CurrentVersion();
    } catch (const StoreError& e) {
        throw ServiceUnavailable(e.what());
    }
    if (current == 0) {
        throw ServiceUnavailable("no catalogue has been published to the store yet");
    }
    // Fast path: the store still names the loaded version, so nothing is read.
    if (newest_.snapshot && newest_.snapshot->version() == current) {
        return newest_;
    }
    try {
        std::shared_ptr<const std::string> document = store_.ReadVersion(current);
        if (!document) {
            throw ServiceUnavailable("the store names version " + std::to_string(current) +
                                     " as current but does not hold it");
        }
        // Everything is built into a local and assigned only at the end, so an exception thrown by
        // Build leaves newest_ on the previous version.
        Newest fresh;
        fresh.snapshot = CatalogueSnapshot::Build(current, std::move(document));
        fresh.full = std::make_shared<const ReplyBody>(fresh.snapshot->document());
        fresh.noChanges = std::make_shared<const ReplyBody>(
            std::make_shared<const std::string>(NoChanges(*fresh.snapshot)));
        // Only a strictly older previous snapshot moves to the older list.
        if (newest_.snapshot && newest_.snapshot->version() < current) {
            KeepOlder(newest_.snapshot);  // clients still hold it
        }
        newest_ = std::move(fresh);
    } catch (const StoreError& e) {
        throw ServiceUnavailable(e.what());
    } catch (const FormatError& e) {
        throw ServiceUnavailable("stored version " + std::to_string(current) +
                                 " is damaged: " + e.what());
    }
    return newest_;
}

// A hit moves to the front of the list. On a miss the version is read and built while olderMutex_
// is still held, so other lookups of older versions wait for it.
std::shared_ptr<const CatalogueSnapshot> CatalogueService::Older(std::uint64_t version) {
    std::lock_guard lock(olderMutex_);
    for (auto it = older_.begin(); it != older_.end(); ++it) {
        if ((*it)->version() == version) {
            older_.splice(older_.begin(), older_, it);
            return older_.front();
        }
    }
    std::shared_ptr<const CatalogueSnapshot> snapshot;
    try {
        std::shared_ptr<const std::string> document = store_.ReadVersion(version);
        if (!document) {
            return nullptr;
        }
        snapshot = CatalogueSnapshot::Build(version, std::move(document));
    } catch (const StoreError&) {
        return nullptr;  // unreadable: treated as unknown, the client gets everything
    } catch (const FormatError&) {
        // A damaged stored version is handled the same way: nullptr makes Answer fall back to the
        // full reply.
        return nullptr;
    }
    KeepOlderLocked(snapshot);
    return snapshot;
}

void CatalogueService::KeepOlder(std::shared_ptr<const CatalogueSnapshot> snapshot) {
    std::lock_guard lock(olderMutex_);
    KeepOlderLocked(std::move(snapshot));
}

// The caller must hold olderMutex_. Any entry with the same version is removed first, so each
// version appears at most once, and the new one goes to the front.
void CatalogueService::KeepOlderLocked(std::shared_ptr<const CatalogueSnapshot> snapshot) {
    for (auto it = older_.begin(); it != older_.end(); ++it) {
        if ((*it)->version() == snapshot->version()) {
            older_.erase(it);
            break;
        }
    }
    older_.push_front(std::move(snapshot));
    // Sums document sizes from the front and erases the first entry that takes the total past
    // kOlderBytesKept, along with everything after it; the front entry is never erased. With
    // entries of 100, 100 and 100 MiB the sum reaches 300 at the third, leaving two.
    std::size_t bytes = 0;
    for (auto it = older_.begin(); it != older_.end(); ++it) {
        bytes += (*it)->document()->size();
        if (bytes > kOlderBytesKept && it != older_.begin()) {
            older_.erase(it, older_.end());
            break;
        }
    }
}

std::shared_ptr<const ReplyBody> CatalogueService::CachedReply(std::uint64_t from,
                                                               std::uint64_t to) {
    std::lock_guard lock(replyMutex_);
    auto it = replyIndex_.find({from, to});
    if (it == replyIndex_.end()) {
        return nullptr;
    }
    // A hit moves to the front, so eviction from the back drops the least recently used reply.
    replies_.splice(replies_.begin(), replies_, it->second);
    return it->second->second;
}

void CatalogueService::CacheReply(std::uint64_t from, std::uint64_t to,
                                  std::shared_ptr<const ReplyBody> body) {
    std::lock_guard lock(replyMutex_);
    // Counted by the plain body; a compressed form adds about a tenth.
    const std::size_t size = body->plain()->size();
    // A body larger than the whole budget is never cached, and an existing key is left alone, so
    // when two threads compute the same reply the first stored one stays.
    if (size > replyCacheBytes_ || replyIndex_.count({from, to}) != 0) {
        return;
    }
    replyBytes_ += size;
    replies_.emplace_front(ReplyKey{from, to}, std::move(body));
    replyIndex_[{from, to}] = replies_.begin();
    // Because size is at most replyCacheBytes_, the loop stops before it reaches the entry just
    // added.
    while (replyBytes_ > replyCacheBytes_) {
        replyBytes_ -= replies_.back().second->plain()->size();
        replyIndex_.erase(replies_.back().first);
        replies_.pop_back();
    }
}

// Walks from to - 1 downward while the distance is within olderVersions, stopping at version 1; to
// = 10 with olderVersions = 3 prepares 9, 8 and 7. The final "0" request prepares the full reply's
// compressed form.
void CatalogueService::Prepare(std::size_t olderVersions) {
    const std::uint64_t to = RefreshNewest().snapshot->version();
    for (std::uint64_t from = to - 1; from >= 1 && to - from <= olderVersions; --from) {
        Answer(CatalogueStore::VersionText(from), true);
    }
    Answer("0", true);
}

CatalogueAnswer CatalogueService::Answer(std::string_view versionAsked, bool gzip) {
    Newest newest = RefreshNewest();
    const std::uint64_t to = newest.snapshot->version();
    CatalogueAnswer answer;
    answer.versionSent = to;

    std::uint64_t from = 0;
    std::shared_ptr<const ReplyBody> reply;
    // A client already on the newest version gets the prebuilt no-changes body.
    if (CatalogueStore::ParseVersion(versionAsked, from) && from == to) {
        answer.kind = CatalogueAnswer::Kind::Current;
        reply = newest.noChanges;
    } else if (from != 0 && from < to) {
        answer.kind = CatalogueAnswer::Kind::Changes;
        reply = CachedReply(from, to);
        if (!reply) {
            if (std::shared_ptr<const CatalogueSnapshot> older = Older(from)) {
                reply = std::make_shared<const ReplyBody>(std::make_shared<const std::string>(
                    std::move(ComputeChanges(*older, *newest.snapshot).body)));
                CacheReply(from, to, reply);
            }
        }
    }
    // Every case that chose no reply, such as version 0, a version above the newest or an older
    // version that cannot be loaded, gets the whole document.
    if (!reply) {
        answer.kind = CatalogueAnswer::Kind::Full;
        reply = newest.full;
    }
    // body is always the plain form; gzipBody stays null unless gzip was asked for.
    answer.body = reply->plain();
    if (gzip) {
        answer.gzipBody = reply->Gzip();
    }
    return answer;
}

}  // namespace pelnatro::service
