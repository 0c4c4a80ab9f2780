#include "cli/GuideCommand.h"

#include <ctime>
#include <unordered_map>

#include "cli/CliArguments.h"
#include "cli/NameSuggestions.h"
#include "core/catalogue/CatalogueText.h"
#include "core/catalogue/MappedText.h"
#include "core/catalogue/PlainText.h"
#include "core/channels/Collation.h"
#include "core/channels/Manager.h"
#include "core/guide/ChannelGuide.h"
#include "core/guide/GuideUpdate.h"
#include "core/settings/UserFolders.h"

namespace pelnatro::cli {

namespace {

constexpr long kMostDays = 14;

GuideStore KeptGuide(const CliContext& context, GuideSeconds now) {
    GuideRead read = ReadKeptGuides(ProgramGuideSources(context.folder), now, nullptr);
    if (!read.problem.empty()) {
        context.err << "pelnatro-cli: warning: " << read.problem << "\n";
    }
    return std::move(read.guide);
}

}  // namespace

int RunGuide(const CliContext& context, const std::vector<std::string>& args) {
    ParsedOptions options = ParseOptions(args, {{"--radio"}, {"--days"}, 1, 1});
    long days = 1;
    if (std::optional<std::string> text = options.Value("--days")) {
        const bool digits = !text->empty() && text->size() <= 3 &&
                            text->find_first_not_of("0123456789") == std::string::npos;
        days = digits ? std::stol(*text) : 0;
        if (days < 1 || days > kMostDays) {
            throw UsageError("--days takes a number of days from 1 to " +
                             std::to_string(kMostDays));
        }
    }
    const std::string& typed = options.positionals[0];
    const ChannelKind kind = options.Has("--radio") ? ChannelKind::Radio : ChannelKind::Tv;

    const MappedText catalogue(context.folder / "DataTV.xml");
    CPelnatroManager::CheckCatalogue(context.folder, catalogue.bytes());
    const ChannelList list = BuildChannelList(catalogue.text(), kind, ChannelFilters{},
                                              LocaleCollator(UserCollationLocale()));
    std::string record;
    RecordScanner scanner(list.listedRecords);
    for (std::string_view r; scanner.Next(r);) {
        if (PlainDisplayForm(FieldValue(r, "name")) == typed) {
            record = std::string(r);
            break;
        }
    }
    if (record.empty()) {
        std::vector<std::string> shown;
        for (const std::string& name : list.names) {
            shown.push_back(PlainDisplayForm(name));
        }
        throw CommandError("\"" + typed + "\" is not in the " +
                           (kind == ChannelKind::Radio ? "radio" : "TV") + " list" +
                           DidYouMean(typed, shown));
    }

    const GuideSeconds now = std::time(nullptr);
    const GuideStore guide = KeptGuide(context, now);
    const std::optional<std::size_t> channel = GuideChannelOfRecord(guide, record);
    if (!channel) {
        throw CommandError(
            "the programme guide has nothing for \"" + typed + "\"" +
            (guide.Empty() ? " (no guide is kept yet: pelnatro-cli update fetches it)" : ""));
    }
    std::string text;
    for (const GuideProgramme& p : guide.ProgrammesBetween(*channel, now, now + days * 86400)) {
        text += LocalTimeText(p.start, "%Y-%m-%d %H:%M") + "  " +
                (p.HasEnd() ? LocalTimeText(p.stop, "%H:%M") : std::string("--:--")) + "  " +
                PlainText(guide.Text(p.title)) + "\n";
    }
    context.out << text;
    return 0;
}

void PrintChannelsWithNow(const CliContext& context, const ChannelList& list) {
    const GuideSeconds now = std::time(nullptr);
    const GuideStore guide = KeptGuide(context, now);
    // The first listed record of each name speaks for its row.
    std::unordered_map<std::string_view, std::string_view> recordOfName;
    RecordScanner scanner(list.listedRecords);
    for (std::string_view r; scanner.Next(r);) {
        recordOfName.emplace(FieldValue(r, "name"), r);
    }
    std::string text;
    for (const std::string& name : list.names) {
        text += PlainDisplayForm(name);
        auto found = recordOfName.find(name);
        if (found != recordOfName.end()) {
            if (std::optional<std::size_t> channel = GuideChannelOfRecord(guide, found->second)) {
                if (const GuideProgramme* on = guide.NowAndNextOf(*channel, now).now) {
                    text += "\t";
                    text += PlainText(guide.Text(on->title));
                }
            }
        }
        text.push_back('\n');
    }
    context.out << text;
}

}  // namespace pelnatro::cli
