/*
 * Links a catalogue record to the guide and builds the texts that lists show about it.
 * GuideChannelOfRecord is the one lookup, and ChannelLogoLink uses it as a fallback. ProgrammeLine
 * forms one programme's line. NowAndNextText puts those lines into the caller's words through
 * Filled.
 */
#include "core/guide/ChannelGuide.h"

#include "core/catalogue/CatalogueText.h"
#include "core/catalogue/DisplayText.h"
#include "core/catalogue/StreamLink.h"

namespace pelnatro {

std::optional<std::size_t> GuideChannelOfRecord(const GuideStore& guide, std::string_view record) {
    // An empty guide skips the lookup entirely.
    if (guide.Channels().empty()) {
        return std::nullopt;
    }
    // Both the guide id and the name are passed in display form; FindChannel decides between them.
    return guide.FindChannel(DisplayForm(FieldValue(record, kGuideIdField)),
                             DisplayForm(FieldValue(record, "name")));
}

// Only a record without a logo falls back to the guide icon. A record logo that is not a web link
// yields "" and does not fall back.
std::string ChannelLogoLink(const GuideStore& guide, std::string_view record) {
    std::string link = DisplayForm(FieldValue(record, kLogoField));
    if (link.empty()) {
        if (std::optional<std::size_t> channel = GuideChannelOfRecord(guide, record)) {
            link = guide.Channels()[*channel].icon;
        }
    }
    return IsWebLink(link) ? link : std::string();
}

std::string ProgrammeLine(const GuideStore& guide, const GuideProgramme& programme) {
    // For example, a programme from 20:00 to 21:00 gives "20:00–21:00 Title". Without an end it
    // gives "20:00 Title".
    std::string line = LocalTimeText(programme.start, "%H:%M");
    if (programme.HasEnd()) {
        line += "\u2013" + LocalTimeText(programme.stop, "%H:%M");
    }
    return line + " " + std::string(guide.Text(programme.title));
}

namespace {

// pattern with each "%1" replaced by first and each "%2" by second, in one pass (what is put
// in is never searched again).
std::string Filled(std::string_view pattern, std::string_view first, std::string_view second = {}) {
    std::string out;
    out.reserve(pattern.size() + first.size() + second.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // A "%" not followed by 1 or 2, or at the very end, is copied as is, so "100%" stays
        // unchanged.
        if (pattern[i] == '%' && i + 1 < pattern.size() &&
            (pattern[i + 1] == '1' || pattern[i + 1] == '2')) {
            out += pattern[i + 1] == '1' ? first : second;
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

}  // namespace

std::string NowAndNextText(const GuideStore& guide, std::size_t channel, GuideSeconds at,
                           const NowAndNextWords& words) {
    const NowAndNext nn = guide.NowAndNextOf(channel, at);
    std::string text;
    if (nn.now != nullptr) {
        text = Filled(words.now, ProgrammeLine(guide, *nn.now));
        if (nn.now->HasEnd()) {
            // Minutes are truncated by integer division. For example, a programme that started
            // 1530 s ago with a length of 3600 s gives "(25 min of 60)".
            text += " " + Filled(words.run, std::to_string((at - nn.now->start) / 60),
                                 std::to_string((nn.now->stop - nn.now->start) / 60));
        }
    }
    if (nn.next != nullptr) {
        // A newline goes only between the two parts, so a "Next" line on its own has no leading
        // break.
        text += (text.empty() ? "" : "\n") + Filled(words.next, ProgrammeLine(guide, *nn.next));
    }
    return text;
}

}  // namespace pelnatro
