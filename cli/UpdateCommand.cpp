/*
 * Runs the catalogue update in one of two ways. With playlists only, the update is just a refresh
 * of the sources. Otherwise the service update runs, and source fetching is folded into its single
 * save. The kept guides are updated afterwards. A summary is printed, and a running window is told
 * when anything changed.
 */
#include "cli/UpdateCommand.h"

#include <exception>

#include "cli/CliArguments.h"
#include "cli/SourcesCommand.h"
#include "core/ProgramVersion.h"
#include "core/catalogue/PlainText.h"
#include "core/catalogue/Xmlupdate.h"
#include "core/guide/GuideUpdate.h"
#include "core/settings/InstanceSocket.h"
#include "core/settings/Settings.h"
#include "core/settings/SettingsKeys.h"
#include "core/sources/SourceList.h"
#include "core/sources/SourcesUpdate.h"

namespace pelnatro::cli {

namespace {

// A section counts as changed when it added, replaced or deleted any record.
bool Changed(const SectionChanges& c) {
    return c.added + c.replaced + c.deleted > 0;
}

bool NothingChanged(const UpdateSummary& s) {
    for (const SectionChanges& c : s.sections) {
        if (Changed(c)) {
            return false;
        }
    }
    // A first start, any status change or a new catalogue version also counts as a change, even
    // when every section is unchanged.
    return !s.firstStart && s.statusChanges == 0 && s.versionBefore == s.versionAfter;
}

// Sections without changes and the program version check are shown only when verbose.
void PrintSummary(const UpdateSummary& s, bool verbose, std::ostream& out) {
    // Prints one of three forms: up to date, a first start with the records received, or a version
    // step with counts per section. When verbose, a run with no changes still takes the
    // version-step form and lists every section.
    if (!verbose && NothingChanged(s)) {
        out << "Catalogue already up to date (version " << s.versionAfter << ")\n";
    } else if (s.firstStart) {
        out << "Catalogue received whole: version " << s.versionAfter << "\n";
        for (const SectionChanges& c : s.sections) {
            if (verbose || Changed(c)) {
                out << "  " << c.section << ": " << c.added << " records\n";
            }
        }
    } else {
        out << "Catalogue version: " << s.versionBefore << " -> " << s.versionAfter << "\n";
        for (const SectionChanges& c : s.sections) {
            if (verbose || Changed(c)) {
                out << "  " << c.section << ": " << c.added << " added, " << c.replaced
                    << " replaced, " << c.deleted << " deleted\n";
            }
        }
        if (verbose || s.statusChanges > 0) {
            out << "  Status changes: " << s.statusChanges << "\n";
        }
    }
    if (s.newVersionAvailable) {
        out << "A newer program version is offered: " << s.offeredVersion << " at "
            << (s.updateLink.empty() ? "(no link)" : s.updateLink) << "\n";
    } else if (verbose) {
        out << "No newer program version (this is " << kProgramMainVersion << "."
            << kProgramMinorVersion << ")\n";
    }
}

}  // namespace

int RunUpdateCommand(const std::filesystem::path& folder, const std::vector<std::string>& args,
                     std::ostream& out, std::ostream& err) {
    // Parsed outside the try, so a UsageError from bad arguments reaches the caller instead of
    // becoming exit code 1.
    const ParsedOptions options = ParseOptions(args, {{"--verbose"}, {"--timeout"}, 0, 0});
    const bool verbose = options.Has("--verbose");
    FetchLimits limits;
    limits.totalTimeout = TimeoutOption(options);
    try {
        // With playlist sources, a catalogue service is asked only when mod64.dll names one.
        if (PlaylistsOnly(folder)) {
            const RefreshResult result = RefreshAllSources(folder, limits, out, err);
            if (result.changed) {
                out.flush();
                TellCatalogueChanged(folder);
            }
            return result.ok ? 0 : 1;
        }
        // Sources present before the run decide whether source fetching and merging take part.
        const bool haveSources = !SourceList(folder).Sources().empty();
        CSettings settings(folder);
        CXMLUpdate update(folder, settings.ReadValue(kGuidKey));
        update.SetMainVersion(kProgramMainVersion);
        update.SetMinorVersion(kProgramMinorVersion);
        update.SetTotalTimeout(limits.totalTimeout);
        if (verbose) {
            // Each logged step is printed and flushed as it happens, so verbose output follows
            // progress.
            update.log().SetObserver([&out](const std::string& message, const std::string& time) {
                out << time << "  " << message << "\n" << std::flush;
            });
        }
        // Shares the update's log, so source steps land in the same log and, when verbose, on out.
        SourcesUpdate sources(folder, update.log());
        sources.SetLimits(limits);
        if (haveSources) {
            // Fetched beside the service's call; new editions join its one save.
            sources.StartFetch();
            // The hook merges new editions into the root just before the service's save. It
            // captures sources by reference, so it is cleared once Run returns.
            update.SetBeforeSave([&sources](XmlNode root) { sources.MergeInto(root); });
        }
        update.Run();
        update.SetBeforeSave(nullptr);
        bool ok = update.Succeeded();
        // A failed service update counts as unchanged; source outcomes below can still set
        // changed.
        bool changed = ok && !NothingChanged(update.Summary());
        if (ok) {
            PrintSummary(update.Summary(), verbose, out);
        } else {
            err << "pelnatro-cli update: " << update.FailureReason() << "\n";
        }
        if (haveSources) {
            // Complete is told whether the service update succeeded. A failing source makes the
            // exit code 1 even when the service update went through.
            for (const SourceOutcome& o : sources.Complete(update.Succeeded())) {
                if (o.result == SourceOutcome::Result::Failed) {
                    err << "pelnatro-cli update: " << PlainText(o.message) << "\n";
                    ok = false;
                } else {
                    out << PlainText(DescribeOutcome(o)) << "\n";
                }
                changed = changed || o.result == SourceOutcome::Result::Updated ||
                          o.result == SourceOutcome::Result::Held;
            }
        }
        if (changed) {
            out.flush();
            TellCatalogueChanged(folder);
        }
        // The guides follow the catalogue. They are optional: a service that publishes none
        // leaves the update a success, and what happened is in the log (shown when verbose).
        UpdateKeptGuides(ProgramGuideSources(folder), update.log(), limits.totalTimeout);
        // The guide update never alters the exit code.
        return ok ? 0 : 1;
    } catch (const std::exception& e) {
        // Any other error, from the service, the sources or the guides, ends in exit code 1 with
        // its message on err.
        err << "pelnatro-cli update: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace pelnatro::cli
