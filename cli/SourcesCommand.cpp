#include "cli/SourcesCommand.h"

#include <exception>

#include "cli/CliArguments.h"
#include "cli/CliCommands.h"
#include "core/catalogue/PlainText.h"
#include "core/catalogue/Xmllogging.h"
#include "core/sources/SourceList.h"
#include "core/sources/SourcesUpdate.h"

namespace pelnatro::cli {

namespace {

void PrintList(const std::filesystem::path& folder, std::ostream& out) {
    const SourceList list(folder);
    for (const PlaylistSource& s : list.Sources()) {
        out << PlainText(s.name) << "\t" << PlainText(s.location) << "\t" << s.channels
            << " channels";
        if (!s.checked.empty()) {
            out << ", refreshed " << s.checked << " UTC";
        }
        if (s.shrinkPending) {
            out << ", a new edition of " << s.shrunkTo
                << " channels waits for confirmation (sources refresh NAME --accept-shrink)";
        }
        if (!s.error.empty()) {
            out << ", last refresh failed: " << PlainText(s.error);
        }
        out << "\n";
    }
}

// One line a source; false when any failed.
bool Report(const std::vector<SourceOutcome>& outcomes, std::ostream& out, std::ostream& err) {
    bool ok = true;
    for (const SourceOutcome& o : outcomes) {
        if (o.result == SourceOutcome::Result::Failed) {
            err << "pelnatro-cli sources: " << PlainText(o.message) << "\n";
            ok = false;
        } else {
            out << PlainText(DescribeOutcome(o)) << "\n";
        }
    }
    return ok;
}

}  // namespace

bool RefreshAllSources(const std::filesystem::path& folder, std::ostream& out, std::ostream& err) {
    CXMLLog log(folder);
    SourcesUpdate update(folder, log);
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
            ParseOptions(rest, {{}, {}, 0, 0});
            PrintList(folder, out);
            return 0;
        }
        if (action == "add") {
            const ParsedOptions o = ParseOptions(rest, {{}, {"--name"}, 1, 1});
            out << DescribeOutcome(update.Add(o.positionals[0], o.Value("--name").value_or("")))
                << "\n";
            return 0;
        }
        if (action == "remove") {
            const ParsedOptions o = ParseOptions(rest, {{}, {}, 1, 1});
            const std::size_t removed = update.Remove(o.positionals[0]);
            out << "Source \"" << o.positionals[0] << "\" removed with its " << removed
                << " channels\n";
            return 0;
        }
        if (action == "rename") {
            const ParsedOptions o = ParseOptions(rest, {{}, {}, 2, 2});
            update.Rename(o.positionals[0], o.positionals[1]);
            return 0;
        }
        if (action == "refresh") {
            const ParsedOptions o = ParseOptions(rest, {{"--accept-shrink"}, {}, 0, 1});
            if (o.Has("--accept-shrink") && o.positionals.empty()) {
                throw UsageError("--accept-shrink needs the NAME of the source to confirm");
            }
            return Report(update.Refresh(o.positionals, o.Has("--accept-shrink")), out, err) ? 0
                                                                                             : 1;
        }
    } catch (const SourceError& e) {
        throw CommandError(e.what());
    }
    throw UsageError("unknown sources action " + action);
}

}  // namespace pelnatro::cli
