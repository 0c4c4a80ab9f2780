#pragma once
// One reply body shared between the caches and the requests that send it, with its gzip
// form made once, on the first request that accepts it.

#include <memory>
#include <mutex>
#include <string>

namespace pelnatro::service {

// Thread-safe; immutable apart from the gzip form made on demand.
class ReplyBody {
public:
    explicit ReplyBody(std::shared_ptr<const std::string> plain) : plain_(std::move(plain)) {}

    // The body as it is.
    const std::shared_ptr<const std::string>& plain() const { return plain_; }
    // The body gzip-compressed; made by the first caller, the others wait for it.
    std::shared_ptr<const std::string> Gzip() const;

private:
    std::shared_ptr<const std::string> plain_;
    mutable std::once_flag once_;
    mutable std::shared_ptr<const std::string> gzip_;
};

}  // namespace pelnatro::service
