// The import of an M3U playlist (before the first NUL byte) against the previous stored
// catalogue (after it): the playlist reader never fails, and a catalogue built from it is
// one that publish accepts.
// Dictionary: fuzz/m3u_import.dict

#include <cstdint>
#include <cstdio>
#include <string>

#include "core/sources/M3uPlaylist.h"
#include "fuzz/FuzzSupport.h"
#include "service/CatalogueDocument.h"
#include "service/PlaylistImport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pelnatro;
    using namespace pelnatro::service;
    const std::vector<std::string_view> parts = fuzz::SplitAtNul(fuzz::AsText(data, size), 2);
    const M3uPlaylist playlist = ParseM3uPlaylist(parts[0]);
    for (const M3uEntry& entry : playlist.entries) {
        fuzz::Require(!entry.link.empty(), "every entry has its link");
        (void)DescribeTitle(entry.title, entry.tvgName);
    }
    PlaylistCatalogue built;
    try {
        built = BuildPlaylistCatalogue(playlist, parts[1]);
    } catch (const CatalogueError&) {
        return 0;  // the previous catalogue cannot be read
    }
    try {
        (void)CatalogueDocument::Parse(built.document, "import");
    } catch (const CatalogueError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        fuzz::Require(false, "an imported playlist gives a publishable catalogue");
    }
    return 0;
}
