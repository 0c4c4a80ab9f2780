// The publish checks and the stored versions: a document handed to publish (before the first
// NUL byte) is accepted or refused with CatalogueError; an accepted one is written in the
// canonical form, which the stored-version reader must read. The current stored version
// (after the NUL byte) may be damaged: reading it fails with FormatError only. Both are
// then compared as the service does for its incremental replies.
// Dictionary: fuzz/catalogue_reply.dict

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "service/CanonicalReader.h"
#include "service/CatalogueDiff.h"
#include "service/CatalogueDocument.h"
#include "service/CatalogueSnapshot.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pelnatro;
    using namespace pelnatro::service;
    const std::vector<std::string_view> parts = fuzz::SplitAtNul(fuzz::AsText(data, size), 2);

    std::shared_ptr<const CatalogueSnapshot> stored;
    try {
        stored = CatalogueSnapshot::Build(1, std::make_shared<const std::string>(parts[1]));
    } catch (const FormatError&) {
        // a damaged stored version
    }

    std::shared_ptr<const std::string> canonical;
    try {
        CatalogueDocument doc = CatalogueDocument::Parse(parts[0], "input");
        canonical = std::make_shared<const std::string>(doc.Canonical("2"));
    } catch (const CatalogueError&) {
        return 0;
    }
    std::shared_ptr<const CatalogueSnapshot> published;
    try {
        published = CatalogueSnapshot::Build(2, canonical);
    } catch (const FormatError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        fuzz::Require(false, "the canonical form of a published document reads back");
    }
    try {
        (void)CatalogueDocument::Parse(*canonical, "canonical");
    } catch (const CatalogueError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        fuzz::Require(false, "the canonical form of a published document publishes again");
    }
    (void)NoChanges(*published);
    if (stored) {
        (void)ComputeChanges(*stored, *published);
        (void)ComputeChanges(*published, *stored);
    }
    return 0;
}
