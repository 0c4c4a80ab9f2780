#pragma once
// Reads an XMLTV guide as a stream of parser events (expat): channels and programmes go
// to a GuideBuilder as they end, so only one entry is ever held as text.

#include <string>

#include "core/guide/GuideBuilder.h"
#include "core/guide/GuideInput.h"
#include "core/guide/GuideStore.h"

namespace pelnatro {

// A guide read: what it holds, what was counted, and why reading stopped early ("" when
// it did not: a guide cut off or broken part way keeps the entries before the fault).
struct GuideRead {
    GuideStore guide;
    GuideCounts counts;
    std::string problem;
};

// Reads the whole guide from input, keeping programmes that end after
// now - kGuideKeepPast. A text that is not XML or whose root is not <tv> gives an empty
// guide and a problem. Throws GuideError when input throws it (unreadable, broken
// compression, past the size limit).
GuideRead ReadXmltv(GuideInput& input, GuideSeconds now);

// Reads the guide's channels and programmes into builder, which may hold other guides' (a
// channel id met again adds its names). Returns why reading stopped early ("" when it did
// not; a text that is not XMLTV adds nothing). Throws GuideError as ReadXmltv does.
std::string ReadXmltvInto(GuideInput& input, GuideBuilder& builder);

// True when input's document element is <tv>: only as much is read as it takes to see it.
// Throws GuideError as ReadXmltv does.
bool StartsAsXmltv(GuideInput& input);

}  // namespace pelnatro
