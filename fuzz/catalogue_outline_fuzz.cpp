// The one-pass outline of a stored catalogue: on any bytes, whatever it claims (well-formed,
// written back unchanged, the version, where Versions and HelpLink stand) is what reading
// and saving the document gives.
// Dictionary: fuzz/catalogue.dict

#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "support/OutlineReference.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const pelnatro::test::OutlineVerdict verdict =
        pelnatro::test::CheckOutline(pelnatro::fuzz::AsText(data, size));
    if (!verdict.disagreement.empty()) {
        std::fprintf(stderr, "%s\n", verdict.disagreement.c_str());
    }
    pelnatro::fuzz::Require(verdict.disagreement.empty(),
                            "the outline claims only what the document reader confirms");
    return 0;
}
