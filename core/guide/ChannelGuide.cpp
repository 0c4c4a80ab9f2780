#include "core/guide/ChannelGuide.h"

#include "core/catalogue/CatalogueText.h"
#include "core/catalogue/DisplayText.h"
#include "core/catalogue/StreamLink.h"

namespace pelnatro {

std::optional<std::size_t> GuideChannelOfRecord(const GuideStore& guide, std::string_view record) {
    if (guide.Channels().empty()) {
        return std::nullopt;
    }
    return guide.FindChannel(DisplayForm(FieldValue(record, "tvg-id")),
                             DisplayForm(FieldValue(record, "name")));
}

std::string ChannelLogoLink(const GuideStore& guide, std::string_view record) {
    std::string link = DisplayForm(FieldValue(record, "tvg-logo"));
    if (link.empty()) {
        if (std::optional<std::size_t> channel = GuideChannelOfRecord(guide, record)) {
            link = guide.Channels()[*channel].icon;
        }
    }
    return IsWebLink(link) ? link : std::string();
}

std::string ProgrammeLine(const GuideStore& guide, const GuideProgramme& programme) {
    std::string line = LocalTimeText(programme.start, "%H:%M");
    if (programme.HasEnd()) {
        line += "\u2013" + LocalTimeText(programme.stop, "%H:%M");
    }
    return line + " " + std::string(guide.Text(programme.title));
}

std::string NowAndNextText(const GuideStore& guide, std::size_t channel, GuideSeconds at) {
    const NowAndNext nn = guide.NowAndNextOf(channel, at);
    std::string text;
    if (nn.now != nullptr) {
        text = "Now: " + ProgrammeLine(guide, *nn.now);
        if (nn.now->HasEnd()) {
            text += " (" + std::to_string((at - nn.now->start) / 60) + " min of " +
                    std::to_string((nn.now->stop - nn.now->start) / 60) + ")";
        }
    }
    if (nn.next != nullptr) {
        text += (text.empty() ? "" : "\n") + std::string("Next: ") + ProgrammeLine(guide, *nn.next);
    }
    return text;
}

}  // namespace pelnatro
