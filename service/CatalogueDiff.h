#pragma once
// The incremental reply: what a client holding one catalogue version needs to reach the
// newest one through its merge (records added or replaced by ID and appended, records
// deleted by ID, status texts of TV channels set by ID).

#include <cstddef>
#include <string>

#include "service/CatalogueSnapshot.h"

namespace pelnatro::service {

// An incremental reply and what it holds.
struct ChangeReply {
    std::string body;
    std::size_t added = 0;
    std::size_t deleted = 0;
    std::size_t statusChanges = 0;
};

// The reply taking a client from older to newest. A record is sent in ADD when it is new or any
// byte of it changed; a TV channel whose only change is its status goes to ACTIVITY instead; an ID
// no longer present goes to DELETE. All records of an ID are sent together, since the merge
// replaces all records of an ID at once.
ChangeReply ComputeChanges(const CatalogueSnapshot& older, const CatalogueSnapshot& newest);

// The reply for a client that already holds newest: its head groups and empty changes.
std::string NoChanges(const CatalogueSnapshot& newest);

}  // namespace pelnatro::service
