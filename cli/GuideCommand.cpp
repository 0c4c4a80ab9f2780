/*
 * Prints one channel's programme guide over a span of days and, for the channels listing, the
 * programme on now beside each name. Both read the kept guide through KeptGuide, which warns on
 * err about a read problem but goes on with whatever guide was read. Both map a catalogue record
 * to a guide channel with GuideChannelOfRecord. RunGuide checks the catalogue, looks for the typed
 * name in the unfiltered list, and explains a miss by pointing at the other kind or at the closest
 * names.
 */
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

// Upper bound of --days.
constexpr long kMostDays = 14;

GuideStore KeptGuide(const CliContext& context, GuideSeconds now) {
    GuideRead read = ReadKeptGuides(ProgramGuideSources(context.folder), now, nullptr);
    if (!read.problem.empty()) {
        // A read problem is only a warning; the guide that was read is still returned.
        context.err << "pelnatro-cli: warning: " << read.problem << "\n";
    }
    return std::move(read.guide);
}

// Whether the list of kind holds a channel shown as typed.
bool ListedNamed(std::string_view catalogue, ChannelKind kind, const std::string& typed) {
    // Unfiltered, so no country, genre or language choice can hide the name.
    const ChannelList list =
        BuildChannelList(catalogue, kind, ChannelFilters{}, LocaleCollator(UserCollationLocale()));
    for (const std::string& name : list.names) {
        if (PlainDisplayForm(name) == typed) {
            return true;
        }
    }
    return false;
}

}  // namespace

int RunGuide(const CliContext& context, const std::vector<std::string>& args) {
    ParsedOptions options = ParseOptions(args, {{"--radio"}, {"--days"}, 1, 1});
    // --days 3 gives 3, no --days gives 1, and 15 throws OptionValueError.
    const long days = NumberOption(options, "--days", 1, kMostDays, "days").value_or(1);
    const std::string& typed = options.positionals[0];
    const ChannelKind kind = options.Has("--radio") ? ChannelKind::Radio : ChannelKind::Tv;

    const MappedText catalogue(context.folder / "DataTV.xml");
    // Runs before the list is built, so a refused catalogue throws before any name is looked up.
    CPelnatroManager::CheckCatalogue(context.folder, catalogue.bytes());
    const ChannelList list = BuildChannelList(catalogue.text(), kind, ChannelFilters{},
                                              LocaleCollator(UserCollationLocale()));
    std::string record;
    RecordScanner scanner(list.listedRecords);
    // The first listed record whose shown name matches is used; later records with the same name
    // are never reached, and there is no --id here.
    for (std::string_view r; scanner.Next(r);) {
        if (PlainDisplayForm(FieldValue(r, "name")) == typed) {
            record = std::string(r);
            break;
        }
    }
    // An empty record is the not-found mark.
    if (record.empty()) {
        std::string message = "\"" + typed + "\" is not in the " +
                              (kind == ChannelKind::Radio ? "radio" : "TV") + " list";
        const ChannelKind other = kind == ChannelKind::Radio ? ChannelKind::Tv : ChannelKind::Radio;
        if (ListedNamed(catalogue.text(), other, typed)) {
            message += kind == ChannelKind::Tv ? "; it is a radio station: add --radio"
                                               : "; it is a TV channel: leave out --radio";
        } else {
            std::vector<std::string> shown;
            for (const std::string& name : list.names) {
                shown.push_back(PlainDisplayForm(name));
            }
            message += DidYouMean(typed, shown);
        }
        throw ArgumentError(message);
    }

    // A single now serves both reading the guide and the start of the printed span.
    const GuideSeconds now = std::time(nullptr);
    const GuideStore guide = KeptGuide(context, now);
    const std::optional<std::size_t> channel = GuideChannelOfRecord(guide, record);
    if (!channel) {
        throw CommandError(
            "the programme guide has nothing for \"" + typed + "\"" +
            (guide.Empty() ? " (no guide is kept yet: pelnatro-cli update fetches it)" : ""));
    }
    std::string text;
    // The span ends days * 86400 seconds after now: --days 2 reaches 172800 seconds ahead.
    for (const GuideProgramme& p : guide.ProgrammesBetween(*channel, now, now + days * 86400)) {
        text += LocalTimeText(p.start, "%Y-%m-%d %H:%M") + "  " +
                (p.HasEnd() ? LocalTimeText(p.stop, "%H:%M") : std::string("--:--")) + "  " +
                PlainText(guide.Text(p.title)) + "\n";
    }
    // The text is built whole and then written in one piece.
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
        // emplace ignores a repeated name, so the first record stays. The views point into
        // list.listedRecords, which outlives the map.
        recordOfName.emplace(FieldValue(r, "name"), r);
    }
    std::string text;
    for (const std::string& name : list.names) {
        text += PlainDisplayForm(name);
        // The lookup uses the stored name. A row stays bare if the name has no record, the record
        // has no guide channel, or nothing is on now.
        auto found = recordOfName.find(name);
        if (found != recordOfName.end()) {
            if (std::optional<std::size_t> channel = GuideChannelOfRecord(guide, found->second)) {
                if (const GuideProgramme* on = guide.NowAndNextOf(*channel, now).now) {
                    // A tab separates the name from the title of the programme on now.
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
