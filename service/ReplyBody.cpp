/*
 * Compresses the shared plain body on the first call only, under call_once, and returns the result
 * to every caller.
 */
#include "service/ReplyBody.h"

#include "service/GzipEncoding.h"

namespace pelnatro::service {

std::shared_ptr<const std::string> ReplyBody::Gzip() const {
    std::call_once(once_,
                   [this] { gzip_ = std::make_shared<const std::string>(GzipCompress(*plain_)); });
    return gzip_;
}

}  // namespace pelnatro::service
