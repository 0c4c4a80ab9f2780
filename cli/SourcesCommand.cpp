/*
 * Dispatches the sources actions. Each action parses its words and checks that a named source
 * exists, then acts through one SourcesUpdate on folder, prints its lines, and tells a running
 * window when the catalogue changed. Adding runs through AddSourceWhole in a child process
 * instead. A SourceError from any action becomes CommandError; other exception types pass through
 * unchanged.
 */
#include "cli/SourcesCommand.h"

#include <exception>

#include "cli/CliArguments.h"
#include "cli/CliCommands.h"
#include "cli/NameSuggestions.h"
#include "cli/SourceAddition.h"
#include "core/catalogue/PlainText.h"
#include "core/catalogue/Xmllogging.h"
#include "core/settings/InstanceSocket.h"
#include "core/sources/SourceList.h"
#include "core/sources/SourcesUpdate.h"

namespace pelnatro::cli {

namespace {

// "1 channel", "2 channels".
std::string ChannelCount(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " channel" : " channels");
}

// Prints one tab-separated line per source: name, location and channel count, then the refresh
// time, a held shrink and the last error, each only when present. Every stored text goes through
// PlainText.
void PrintList(const std::filesystem::path& folder, std::ostream& out) {
    const SourceList list(folder);
    for (const PlaylistSource& s : list.Sources()) {
        out << PlainText(s.name) << "\t" << PlainText(s.location) << "\t"
            << ChannelCount(s.channels);
        if (!s.checked.empty()) {
            out << ", refreshed " << s.checked << " UTC";
        }
        if (s.shrinkPending) {
            out << ", a new edition of " << ChannelCount(s.shrunkTo)
                << " waits for confirmation (sources refresh NAME --accept-shrink)";
        }
        if (!s.error.empty()) {
            out << ", last refresh failed: " << PlainText(s.error);
        }
        out << "\n";
    }
}

// One line a source.
RefreshResult Report(const std::vector<SourceOutcome>& outcomes, std::ostream& out,
                     std::ostream& err) {
    RefreshResult result;
    for (const SourceOutcome& o : outcomes) {
        // A failed outcome goes to err and clears ok; any other outcome is described on out.
        // Updated or Held sets changed, so one failing source can sit beside changed being true.
        if (o.result == SourceOutcome::Result::Failed) {
            err << "pelnatro-cli sources: " << PlainText(o.message) << "\n";
            result.ok = false;
        } else {
            out << PlainText(DescribeOutcome(o)) << "\n";
        }
        result.changed = result.changed || o.result == SourceOutcome::Result::Updated ||
                         o.result == SourceOutcome::Result::Held;
    }
    return result;
}

// Throws ArgumentError, with the closest names, when folder has no source named name.
void CheckSourceNamed(const std::filesystem::path& folder, const std::string& name) {
    const SourceList list(folder);
    if (list.Find(name) != nullptr) {
        return;
    }
    // Suggestions are compared against the names as printed, after PlainText, so a hint quotes
    // what sources list shows.
    std::vector<std::string> names;
    for (const PlaylistSource& s : list.Sources()) {
        names.push_back(PlainText(s.name));
    }
    std::string hint = DidYouMean(name, names);
    throw ArgumentError("there is no source named \"" + name + "\"" +
                        (hint.empty() ? "; pelnatro-cli sources list shows them" : hint));
}

}  // namespace

RefreshResult RefreshAllSources(const std::filesystem::path& folder, const FetchLimits& limits,
                                std::ostream& out, std::ostream& err) {
    // Uses its own log and update, separate from those of RunSourcesCommand.
    CXMLLog log(folder);
    SourcesUpdate update(folder, log);
    update.SetLimits(limits);
    return Report(update.Refresh(), out, err);
}

int RunSourcesCommand(const std::filesystem::path& folder, const std::vector<std::string>& args,
                      std::ostream& out, std::ostream& err) {
    if (args.empty()) {
        throw UsageError("sources needs list, add, remove, rename or refresh");
    }
    const std::string action = args.front();
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    CXMLLog log(folder);
    SourcesUpdate update(folder, log);
    try {
        if (action == "list") {
            // The spec lists flags, options that take a value, and the fewest and most positional
            // words. list accepts none of them.
            ParseOptions(rest, {{}, {}, 0, 0});
            PrintList(folder, out);
            return 0;
        }
        if (action == "add") {
            const ParsedOptions o = ParseOptions(rest, {{}, {"--name", "--timeout"}, 1, 1});
            FetchLimits limits;
            limits.totalTimeout = TimeoutOption(o);
            const std::string outcome =
                AddSourceWhole(folder, o.positionals[0], o.Value("--name").value_or(""), limits);
            // Flushed before the window is told, so the line is out first.
            out << PlainText(outcome) << "\n" << std::flush;
            TellCatalogueChanged(folder);
            return 0;
        }
        if (action == "remove") {
            const ParsedOptions o = ParseOptions(rest, {{}, {}, 1, 1});
            // Checked first, so an unknown name ends in ArgumentError with suggestions instead of
            // reaching Remove.
            CheckSourceNamed(folder, o.positionals[0]);
            const std::size_t removed = update.Remove(o.positionals[0]);
            out << "Source \"" << o.positionals[0] << "\" removed with its "
                << ChannelCount(removed) << "\n"
                << std::flush;
            TellCatalogueChanged(folder);
            return 0;
        }
        if (action == "rename") {
            const ParsedOptions o = ParseOptions(rest, {{}, {}, 2, 2});
            CheckSourceNamed(folder, o.positionals[0]);
            update.Rename(o.positionals[0], o.positionals[1]);
            TellCatalogueChanged(folder);
            return 0;
        }
        if (action == "refresh") {
            const ParsedOptions o = ParseOptions(rest, {{"--accept-shrink"}, {"--timeout"}, 0, 1});
            // --accept-shrink confirms one named source's held edition, so using it without a NAME
            // is a usage error, not a refresh of every source.
            if (o.Has("--accept-shrink") && o.positionals.empty()) {
                throw UsageError("--accept-shrink needs the NAME of the source to confirm");
            }
            FetchLimits limits;
            limits.totalTimeout = TimeoutOption(o);
            if (!o.positionals.empty()) {
                CheckSourceNamed(folder, o.positionals[0]);
            }
            update.SetLimits(limits);
            const RefreshResult result =
                Report(update.Refresh(o.positionals, o.Has("--accept-shrink")), out, err);
            // The window is told only when a source's channels changed or an edition is held. A
            // run where nothing changed, or where every source failed, tells it nothing.
            if (result.changed) {
                out.flush();
                TellCatalogueChanged(folder);
            }
            // Returns 1 when any source failed, even if others changed.
            return result.ok ? 0 : 1;
        }
    } catch (const SourceError& e) {
        throw CommandError(e.what());
    }
    // Reached only when action matched none of the actions above.
    throw UsageError("unknown sources action " + action);
}

}  // namespace pelnatro::cli
