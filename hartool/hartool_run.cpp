/*
 * Parses the hartool command line and passes each command to its function. Run answers --help
 * anywhere; otherwise the first argument is the command. RunCommand builds an Arguments object
 * with that command's own valued options and flags, checks the number of positional arguments and
 * the option values, then calls the command with an options struct. A usage error prints its
 * message followed by the usage text and returns 1. A failed command prints only its message
 * through Outcome and returns 1. Success returns 0.
 */
#include "hartool_run.hpp"

#include "commands.hpp"

#include <optional>
#include <string>
#include <vector>

namespace hartool {
namespace {

// Printed whole after any usage error and for --help, and returned by UsageText.
constexpr std::string_view kUsage =
    "Usage: hartool COMMAND ARGUMENTS\n"
    "  hartool list FILE.har [--json]\n"
    "      one line per header: name, type, storage, sizes, coefficient, long name\n"
    "  hartool show FILE.har HEADER [--slice SET=ELEMENT]...\n"
    "      the header as a labelled table; --slice fixes a dimension\n"
    "  hartool csv FILE.har HEADER [-o OUT.csv] [--nonzero]\n"
    "      the header as a tidy CSV table (standard output without -o)\n"
    "  hartool from-csv IN.csv OUT.har --header NAME [--long-name TEXT] [--type RE|2I|1C]\n"
    "      a tidy CSV table as header NAME of OUT.har (added or replaced)\n"
    "  hartool to-netcdf FILE.har OUT.nc\n"
    "      every header as a variable of a netCDF-4 file\n"
    "  hartool from-netcdf IN.nc OUT.har\n"
    "      the variables of a netCDF file as headers of a HAR file\n"
    "  hartool --help\n";

struct UsageError {
    std::string message;
};

// Splits the arguments of a command into positional ones and options; options with a value take the
// next argument.
class Arguments {
  public:
    // Options are recognised only by exact match against the two lists, so "--json=1" is an
    // unknown option, while a lone "-" counts as positional. Parsing stops at the first error and
    // leaves the later arguments unread.
    Arguments(std::span<const std::string_view> args, std::vector<std::string_view> valued,
              std::vector<std::string_view> flags)
        : valued_(std::move(valued)), flags_(std::move(flags)) {
        for (std::size_t i = 0; i < args.size(); ++i) {
            const std::string_view arg = args[i];
            if (IsIn(valued_, arg)) {
                // A valued option given as the last argument has nothing left to take as its
                // value.
                if (i + 1 >= args.size()) {
                    error_ = "Option " + std::string(arg) + " needs a value";
                    return;
                }
                // The next argument is taken as the value even if it starts with '-', so "-o
                // --nonzero" writes to a file named --nonzero.
                options_.emplace_back(std::string(arg), std::string(args[++i]));
            } else if (IsIn(flags_, arg)) {
                options_.emplace_back(std::string(arg), std::string());
            } else if (arg.size() > 1 && arg[0] == '-') {
                error_ = "Unknown option " + std::string(arg);
                return;
            } else {
                positional_.emplace_back(arg);
            }
        }
    }
    const std::optional<std::string>& error() const { return error_; }
    const std::vector<std::string>& positional() const { return positional_; }
    bool has(std::string_view option) const {
        for (const auto& [name, value] : options_)
            if (name == option) return true;
        return false;
    }
    // Returns every occurrence in command-line order, so all repeated --slice options apply.
    std::vector<std::string> values(std::string_view option) const {
        std::vector<std::string> found;
        for (const auto& [name, value] : options_)
            if (name == option) found.push_back(value);
        return found;
    }
    // When an option is repeated, the last one wins: "-o a.csv -o b.csv" gives b.csv.
    std::optional<std::string> value(std::string_view option) const {
        const auto found = values(option);
        if (found.empty()) return std::nullopt;
        return found.back();
    }

  private:
    static bool IsIn(const std::vector<std::string_view>& list, std::string_view arg) {
        for (const auto item : list)
            if (item == arg) return true;
        return false;
    }
    std::vector<std::string_view> valued_;
    std::vector<std::string_view> flags_;
    std::vector<std::pair<std::string, std::string>> options_;
    std::vector<std::string> positional_;
    std::optional<std::string> error_;
};

int Usage(std::ostream& err, const std::string& message) {
    err << "Error: " << message << "\n" << kUsage;
    return 1;
}

// A failed Status prints only its message, without the usage text.
int Outcome(const har::Status& status, std::ostream& err) {
    if (status) return 0;
    err << "Error: " << status.message() << '\n';
    return 1;
}

int RunCommand(std::string_view command, std::span<const std::string_view> rest, std::ostream& out,
               std::ostream& err) {
    // Returns an exit code when parsing failed or the positional count is wrong, and nullopt to go
    // on. The error is checked first because positional() is incomplete after a parse error.
    auto expect = [&](const Arguments& args, std::size_t count) -> std::optional<int> {
        if (args.error()) return Usage(err, *args.error());
        if (args.positional().size() != count)
            return Usage(err, std::string(command) + " takes " + std::to_string(count) + " file or header " +
                                  (count == 1 ? "argument" : "arguments"));
        return std::nullopt;
    };
    // --json is a flag without a value; ListHeaders writes its listing to out.
    if (command == "list") {
        const Arguments args(rest, {}, {"--json"});
        if (auto code = expect(args, 1)) return *code;
        return Outcome(ListHeaders({.file = args.positional()[0], .json = args.has("--json")}, out), err);
    }
    if (command == "show") {
        const Arguments args(rest, {"--slice"}, {});
        if (auto code = expect(args, 2)) return *code;
        ShowOptions options{.file = args.positional()[0], .header = args.positional()[1], .slices = {}};
        for (const auto& slice : args.values("--slice")) {
            // The split is at the first '=', so "REG=a=b" gives set REG and element "a=b". An
            // empty set or an empty element is rejected.
            const auto equals = slice.find('=');
            if (equals == std::string::npos || equals == 0 || equals + 1 == slice.size())
                return Usage(err, "--slice takes SET=ELEMENT, not " + slice);
            options.slices.emplace_back(slice.substr(0, equals), slice.substr(equals + 1));
        }
        return Outcome(ShowHeader(options, out), err);
    }
    if (command == "csv") {
        const Arguments args(rest, {"-o"}, {"--nonzero"});
        if (auto code = expect(args, 2)) return *code;
        return Outcome(ExportCsv({.file = args.positional()[0],
                                  .header = args.positional()[1],
                                  .output = args.value("-o").value_or(""),
                                  .nonzero = args.has("--nonzero")},
                                 out),
                       err);
    }
    if (command == "from-csv") {
        const Arguments args(rest, {"--header", "--long-name", "--type"}, {});
        if (auto code = expect(args, 2)) return *code;
        // Checking for --header here keeps the dereference of value("--header") below valid.
        if (!args.value("--header")) return Usage(err, "from-csv needs --header NAME");
        // Defaults to RE when --type is absent, and is validated before ImportCsv runs.
        const std::string type = args.value("--type").value_or("RE");
        if (type != "RE" && type != "2I" && type != "1C")
            return Usage(err, "--type takes RE, 2I or 1C, not " + type);
        return Outcome(ImportCsv({.input = args.positional()[0],
                                  .output = args.positional()[1],
                                  .header = *args.value("--header"),
                                  .long_name = args.value("--long-name").value_or(""),
                                  .type = type}),
                       err);
    }
    // to-netcdf gets no output stream, unlike from-netcdf.
    if (command == "to-netcdf") {
        const Arguments args(rest, {}, {});
        if (auto code = expect(args, 2)) return *code;
        return Outcome(ExportNetcdf(args.positional()[0], args.positional()[1]), err);
    }
    if (command == "from-netcdf") {
        const Arguments args(rest, {}, {});
        if (auto code = expect(args, 2)) return *code;
        return Outcome(ImportNetcdf(args.positional()[0], args.positional()[1], out), err);
    }
    // Reached when no command name matched, including misspelt ones.
    return Usage(err, "Unknown command " + std::string(command));
}

} // namespace

std::string_view UsageText() {
    return kUsage;
}

// Help is checked before anything else, so "hartool list --help" prints the usage and returns 0
// without parsing the command.
int Run(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
    for (const auto arg : args)
        if (arg == "--help" || arg == "-h") {
            out << kUsage;
            return 0;
        }
    if (args.empty()) return Usage(err, "No command given");
    // subspan(1) drops the command name and leaves only the command's own arguments.
    return RunCommand(args[0], args.subspan(1), out, err);
}

} // namespace hartool
