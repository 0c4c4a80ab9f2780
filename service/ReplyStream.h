#pragma once
// A reply body made piece by piece while it is sent: a file read as it goes out, or a live
// stream that waits for its media to become due.

#include <chrono>
#include <string_view>

namespace pelnatro::service {

// Asked for its next piece each time the previous one has gone out; used by one connection
// at a time.
class ReplyStream {
public:
    // Bytes to send, or (no bytes) a pause before asking again, or (neither) the end.
    struct Piece {
        std::string_view bytes;  // valid until the next call
        std::chrono::steady_clock::duration pause{};
    };

    virtual ~ReplyStream() = default;
    // The next piece of the body.
    virtual Piece Next() = 0;
};

}  // namespace pelnatro::service
