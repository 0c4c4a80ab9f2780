// A fetched body's content coding and a guide's end: fed in pieces of any size, the decoder
// gives the same text, the same verdict on wholeness and the same refusal as fed at once,
// and the guide's check agrees with itself however its bytes arrive.

#include <cstdint>
#include <optional>
#include <string>

#include "core/guide/GuideCompleteness.h"
#include "core/net/ContentDecoder.h"
#include "fuzz/FuzzSupport.h"

namespace {

// What one decoding run gave: the decoded text, whether the decoder judged the body whole, and
// whether it threw ContentCodingError.
struct Outcome {
    std::string text;
    bool whole = false;
    bool refused = false;
};

Outcome Decode(pelnatro::ContentCoding coding, std::string_view coded, std::size_t piece) {
    Outcome out;
    // The sink appends each part, so out.text is all the parts joined in order.
    pelnatro::ContentDecoder decoder(coding, [&](std::string_view part) { out.text.append(part); });
    try {
        // Feeds piece bytes at a time; substr shortens the last piece.
        for (std::size_t at = 0; at < coded.size(); at += piece) {
            decoder.Feed(coded.substr(at, piece));
        }
        out.whole = decoder.Whole();
        // The decoder's own count must equal the bytes delivered to the sink.
        pelnatro::fuzz::Require(decoder.Decoded() == out.text.size(), "every byte is counted");
    } catch (const pelnatro::ContentCodingError&) {
        out.refused = true;
    }
    return out;
}

std::optional<std::string> GuideVerdict(std::string_view bytes, std::size_t piece) {
    pelnatro::GuideCompleteness check;
    try {
        for (std::size_t at = 0; at < bytes.size(); at += piece) {
            check.Feed(bytes.substr(at, piece));
        }
    } catch (const pelnatro::ContentCodingError&) {
        // A refusal becomes nullopt, so the two feedings must also agree on refusing.
        return std::nullopt;
    }
    return check.CutOffReason();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    // The first byte picks the coding and a piece size from 1 to 17. Example: byte 10 gives coding
    // 10 % 3 = 1 and piece 1 + 3 % 17 = 4.
    const auto coding = static_cast<pelnatro::ContentCoding>(data[0] % 3);
    const std::size_t piece = 1 + data[0] / 3 % 17;
    const std::string_view coded = pelnatro::fuzz::AsText(data + 1, size - 1);

    // A piece as long as the body feeds it in one call; the empty body uses 1, and then no Feed is
    // made.
    const Outcome whole = Decode(coding, coded, coded.empty() ? 1 : coded.size());
    const Outcome pieces = Decode(coding, coded, piece);
    pelnatro::fuzz::Require(whole.refused == pieces.refused, "pieces refuse as the whole does");
    // Text and wholeness are compared only when neither run was refused.
    if (!whole.refused) {
        pelnatro::fuzz::Require(whole.text == pieces.text, "pieces decode as the whole does");
        pelnatro::fuzz::Require(whole.whole == pieces.whole, "pieces end as the whole does");
    }
    if (coding == pelnatro::ContentCoding::Identity) {
        pelnatro::fuzz::Require(whole.whole && whole.text == coded, "identity is the bytes");
    }

    const std::optional<std::string> guideWhole =
        GuideVerdict(coded, coded.empty() ? 1 : coded.size());
    pelnatro::fuzz::Require(guideWhole == GuideVerdict(coded, piece),
                            "a guide's verdict does not depend on its pieces");
    // The tie to EndsAsXmltv is checked only for bodies that do not start with the gzip bytes 1f
    // 8b and that were not refused; an empty reason means the guide is whole.
    if (guideWhole && coded.size() >= 2 &&
        !(static_cast<unsigned char>(coded[0]) == 0x1f &&
          static_cast<unsigned char>(coded[1]) == 0x8b)) {
        pelnatro::fuzz::Require(guideWhole->empty() == pelnatro::EndsAsXmltv(coded),
                                "a plain guide is whole when it ends as XMLTV");
    }
    return 0;
}
