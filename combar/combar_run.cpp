/*
 * Runs Combar from start to end: it parses the arguments, prints the heading, then calls the
 * phases in their fixed order. The first failure, out-of-memory error or other exception becomes a
 * FATAL ERROR message followed by the usage text and exit code 1. A successful run ends by
 * printing the elapsed time.
 */
#include "combar_run.hpp"

#include "aggregated_reader.hpp"
#include "combar_session.hpp"
#include "harlib/fortran_records.hpp"
#include "harlib/har_read.hpp"

#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <new>

namespace combar {

namespace {

// The usage text printed after every fatal error, bad command lines included.
constexpr std::string_view kUsage[] = {
    "Combar: aggregates a HAR file using mappings in a second HAR file.",
    "  example:",
    "Combar OLD.HAR NEW.HAR SUP.HAR -PM",
    "  above:",
    "OLD.HAR is the OLD input file to be aggregated.",
    "NEW.HAR is the NEW output file (must NOT exist yet).",
    "SUP.HAR is an existing, SUPplementary HAR file containing mappings.",
    "If the final, options, item is present, it must begin",
    "  with a hyphen and contain some or all the following letters:",
    "     U   discard headers Unaffected by aggregation",
    "     P   use Previous set names for new headers",
    "     M   conserve Memory",
    "     S   ultra-low memory (Single precision)",
    "Output will be in Fujitsu \"flavour\".",
    "See Arrayscope online help for more details.",
};

int Fatal(std::ostream& out, std::string_view message) {
    out << "\nFATAL ERROR: " << message << "\n\n";
    for (const auto line : kUsage)
        out << line << '\n';
    out.flush();
    return 1;
}

// The error_code form of exists does not throw. A file whose status cannot be read counts as
// absent and so gives a "Cannot locate" error.
bool FileExists(const std::string& name) {
    std::error_code error;
    return std::filesystem::exists(name, error);
}

void PrintHeading(const Session& s) {
    s.Line("Program Combar:");
    s.Line("  Using OLD input file:                 " + s.args.old_file);
    s.Line("    and SUP supplementary mapping file: " + s.args.sup_file);
    s.Line("to make NEW aggregated file:            " + s.args.new_file);
    s.Line("");
    s.Line("Options:");
    for (int i = 0; i < 3; ++i)
        s.Line("   " + OptionLine(s.args, i));
}

// "OLD Input file "NAME" is not a Header Array file.", or with the system's reason in place of the
// final stop when the file cannot be read at all ("...: Permission denied").
har::Status NotHarFile(std::string_view which, const std::string& name) {
    std::string message = std::string(which) + " Input file \"" + name + "\" is not a Header Array file";
    const std::string reason = har::OpenReadFailure(name);
    return har::Status::error(message + (reason.empty() ? "." : ": " + reason));
}

// Phase 2: the three files, and SUP read whole.
har::Status CheckFilesAndReadSup(Session& s) {
    // Existence is checked before format, and NEW must not exist yet. Only then is SUP read whole
    // into the session for the later phases.
    const auto& a = s.args;
    if (!FileExists(a.old_file)) return har::Status::error("Cannot locate OLD file: " + a.old_file);
    if (!FileExists(a.sup_file)) return har::Status::error("Cannot locate SUP file: " + a.sup_file);
    if (FileExists(a.new_file)) return har::Status::error("Output file: " + a.new_file + " already exists");
    if (!har::IsLaheyFile(a.old_file)) return NotHarFile("OLD", a.old_file);
    if (!har::IsLaheyFile(a.sup_file)) return NotHarFile("SUP", a.sup_file);
    if (auto st = har::ReadHarFile(a.sup_file, s.sup); !st) {
        s.Line("Error reading SUP file: " + a.sup_file);
        return st;
    }
    s.Line("Read SUP file: " + a.sup_file +
           "     flavour: " + std::string(har::FlavourName(s.sup->IsFujitsu)));
    return har::Status::ok();
}

// The order matters. OLD sets are stored first so that old_set_count marks them, mappings need all
// sets and their subsets, and implied mappings need the chosen ones. Mappings are checked again to
// include the implied ones before weights and aggregation.
har::Status RunPhases(Session& s) {
    if (auto st = CheckFilesAndReadSup(s); !st) return st;
    if (auto st = ScanOldSets(s); !st) return st;
    if (auto st = CollectSupSets(s); !st) return st;
    if (auto st = CollectMappings(s); !st) return st;
    if (auto st = AddImpliedMappings(s); !st) return st;
    s.Line("");
    if (auto st = CheckAllMappings(s); !st) return st;
    s.Line("");
    if (auto st = ReadWeightInstructions(s); !st) return st;
    return AggregateOldFile(s);
}

} // namespace

int Run(std::span<const std::string_view> args, std::ostream& out) {
    const auto start = std::chrono::steady_clock::now();
    auto parsed = ParseCombarArgs(args);
    // A bad command line fails before the session exists, so no heading is printed.
    if (!parsed) return Fatal(out, parsed.message());
    Session session(std::move(*parsed), out);
    session.physical_memory_kb = PhysicalMemoryKB();
    PrintHeading(session);
    try {
        if (auto st = RunPhases(session); !st) return Fatal(out, st.message());
    } catch (const std::bad_alloc&) {
        return Fatal(out, "Out of memory");
    } catch (const std::exception& e) {
        return Fatal(out, e.what());
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    char seconds[64];
    // One decimal place, so 2.37 seconds is reported as "2.4 seconds".
    std::snprintf(seconds, sizeof seconds, "%.1f seconds", elapsed.count());
    session.Line(seconds);
    out.flush();
    return 0;
}

} // namespace combar
