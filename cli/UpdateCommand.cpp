#include "cli/UpdateCommand.h"

#include <exception>

#include "catalogue/Xmlupdate.h"

namespace pelnatro::cli {

namespace {

// The version of this program, compared with the newest one the service names.
constexpr const char* kProgramMainVersion = "4";
constexpr const char* kProgramMinorVersion = "8";

constexpr const char* kUsage =
    "usage: pelnatro-cli [--folder DIR] update\n"
    "Brings the catalogue in DIR up to date from the catalogue service (the address in\n"
    "DIR/mod64.dll, else the built-in one), as the program does at every start, and shows\n"
    "each step and what changed.\n";

void PrintSummary(const UpdateSummary& s, std::ostream& out) {
    if (s.firstStart) {
        out << "Catalogue received whole: version " << s.versionAfter << "\n";
        for (const SectionChanges& c : s.sections) {
            out << "  " << c.section << ": " << c.added << " records\n";
        }
    } else {
        out << "Catalogue version: " << s.versionBefore << " -> " << s.versionAfter << "\n";
        for (const SectionChanges& c : s.sections) {
            out << "  " << c.section << ": " << c.added << " added, " << c.replaced << " replaced, "
                << c.deleted << " deleted\n";
        }
        out << "  Status changes: " << s.statusChanges << "\n";
    }
    if (s.newVersionAvailable) {
        out << "A newer program version is offered: " << s.offeredVersion << " at "
            << (s.updateLink.empty() ? "(no link)" : s.updateLink) << "\n";
    } else {
        out << "No newer program version (this is " << kProgramMainVersion << "."
            << kProgramMinorVersion << ")\n";
    }
}

}  // namespace

int RunUpdateCommand(const std::filesystem::path& folder, const std::vector<std::string>& args,
                     std::ostream& out, std::ostream& err) {
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        out << kUsage;
        return 0;
    }
    if (!args.empty()) {
        err << "pelnatro-cli update: unexpected argument \"" << args[0] << "\"\n" << kUsage;
        return 2;
    }
    try {
        CXMLUpdate update(folder);
        update.SetMainVersion(kProgramMainVersion);
        update.SetMinorVersion(kProgramMinorVersion);
        update.log().SetObserver([&out](const std::string& message, const std::string& time) {
            out << time << "  " << message << "\n" << std::flush;
        });
        update.Run();
        if (!update.Succeeded()) {
            err << "pelnatro-cli update: " << update.FailureReason() << "\n";
            return 1;
        }
        PrintSummary(update.Summary(), out);
        return 0;
    } catch (const std::exception& e) {
        err << "pelnatro-cli update: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace pelnatro::cli
