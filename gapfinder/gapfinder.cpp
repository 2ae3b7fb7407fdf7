#include "gapfinder.hpp"

#include "arithmat7.hpp"
#include "harlib/fortran_records.hpp"
#include "harlib/har_bookkeeping.hpp"
#include "harlib/har_header_stream.hpp"
#include "harlib/har_read.hpp"
#include "harlib/har_write.hpp"
#include "harlib/header_name.hpp"
#include "harlib/record_file.hpp"
#include "harlib/streamed_output.hpp"
#include "harlib/tarnex_settings.hpp"
#include "harlib/time_text.hpp"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace gapfinder {
namespace {

constexpr std::string_view ProgramName = "Gapfinder";

void WriteUsage(std::ostream& out) {
    out << "Gapfinder: computes differences between matching real matrices on two HAR files.\n"
        << "  example:\n"
        << "Gapfinder OLD1.HAR OLD2.HAR DIFFS.HAR P\n"
        << "  above,\n"
        << "OLD1.HAR and OLD2.HAR are the 2 existing input files.\n"
        << "DIFFS.HAR is the new output file.\n"
        << "The last parameter must consist of either P or D:\n"
        << "  P for percent changes\n"
        << "  D for ordinary changes\n"
        << "Gapfinder seeks \"matching\" real matrices [ie, same header and dimension]\n"
        << "in the two files, and writes corresponding matrices of ordinary or percent\n"
        << "changes to the output file.\n";
}

// An error that stops the run before any output exists: the message, then the usage text.
int Fatal(std::ostream& out, std::string_view message) {
    out << "\n"
        << "Error: " << message << "\n"
        << "\n";
    WriteUsage(out);
    return 1;
}

// An error met while computing or writing: the message alone. A batch file must see the failure, so
// the exit code is 1.
int Failed(std::ostream& out, std::string_view message) {
    out << "Error: " << message << "\n";
    return 1;
}

bool Exists(const std::string& name) {
    std::error_code error;
    return std::filesystem::exists(name, error);
}

// Why an input cannot be read as a HAR file at all, or an empty text when it can be opened.
std::string Unusable(const std::string& name) {
    if (!Exists(name)) return "Input file \"" + name + "\" does not exist.\n";
    if (!har::IsLaheyFile(name)) {
        // A file that cannot be read at all names the system's reason in place of the final stop.
        const std::string reason = har::OpenReadFailure(name);
        return "Input file \"" + name + "\" is not a Header Array file" +
               (reason.empty() ? "." : ": " + reason) + "\n";
    }
    return {};
}

std::string ReadFailure(const std::string& name, const har::Status& st) {
    return "Error reading input file \"" + name + "\". Error message is:\n" + st.message() + "\n";
}

bool SameSizes(const har::HeaderRec& a, const har::HeaderRec& b) {
    for (std::size_t slot = 1; slot <= 7; ++slot)
        if (a.Dims[slot] != b.Dims[slot]) return false;
    return true;
}

bool HasZeroSize(const har::HeaderRec& h) {
    for (std::size_t slot = 1; slot <= 7; ++slot)
        if (h.Dims[slot] == 0) return true;
    return false;
}

// The second file, read forward only as far as the headers asked for so far. Each header is read once
// on the way; one asked for after the walk has passed it is read again from where it starts.
class SecondFile {
  public:
    har::Status Open(const std::string& name) {
        if (auto st = walk_.Open(name); !st) return st;
        return again_.Open(name);
    }

    // The first header named `name` (normalised), or an empty pointer when the file has none.
    har::Result<har::HeaderPtr> Find(const std::string& name) {
        if (const auto known = first_at_.find(name); known != first_at_.end()) {
            if (auto st = again_.SeekTo(known->second); !st) return st;
            return again_.Next();
        }
        while (!ended_) {
            const std::int64_t start = walk_.position();
            auto header = walk_.Next();
            if (!header) return header;
            if (!*header) {
                ended_ = true;
                break;
            }
            const std::string found = har::NormHeaderName((*header)->Name);
            // Headers with a special slot are bookkeeping, never compared.
            if (har::HasSpecialSlot((*header)->Name) || first_at_.contains(found)) continue;
            first_at_.emplace(found, start);
            if (found == name) return header;
        }
        return har::HeaderPtr{};
    }

    // Reads the headers not yet read, so that a fault anywhere in the file is found.
    har::Status ReadToEnd() {
        while (!ended_) {
            // No header of this part is asked for any more: the candidates have all been found.
            auto header = walk_.Next();
            if (!header) return std::move(header).status();
            if (!*header) ended_ = true;
        }
        return har::Status::ok();
    }

  private:
    har::HarHeaderStream walk_, again_;
    std::unordered_map<std::string, std::int64_t> first_at_;
    bool ended_ = false;
};

// A header of the first file whose difference goes to the output: where it starts, under what name.
struct Candidate {
    std::int64_t start = 0;
    std::string name;
    bool reserved = false;
};

// What stopped the run, each kept until both files have been read, so that the report names the first
// file's fault before the second's, and either before a fault of the work, as a run that read both
// files whole before computing would.
struct Faults {
    std::string first, second, work;
    bool any() const { return !first.empty() || !second.empty() || !work.empty(); }
};

class DifferenceRun {
  public:
    DifferenceRun(std::string first, std::string second, char op)
        : first_(std::move(first)), second_(std::move(second)), op_(op) {}

    // Walks the first file, writing each difference as soon as its pair is found. Output headers named
    // XX.. go before the others; should one come after an ordinary one, the output is made again in
    // that order once the walk is over.
    Faults Go(std::unique_ptr<har::StreamedHarOutput>& output, const std::string& output_name,
              std::span<const std::string> history) {
        Faults faults;
        if (auto st = one_.Open(first_); !st) {
            faults.first = ReadFailure(first_, st);
            return faults;
        }
        faults.second = Unusable(second_);
        if (faults.second.empty())
            if (auto st = two_.Open(second_); !st) faults.second = ReadFailure(second_, st);
        // A new output abandons what an earlier one had written.
        auto open_output = [&] {
            output = std::make_unique<har::StreamedHarOutput>();
            if (auto st = output->Open(output_name, ProgramName, har::LocalDateTimeText(), false, history);
                !st)
                faults.work = st.message();
        };
        if (faults.second.empty()) open_output();

        std::vector<Candidate> candidates;
        bool wrote_plain = false, reorder = false;
        for (;;) {
            const std::int64_t start = one_.position();
            auto header = one_.Next();
            if (!header) {
                faults.first = ReadFailure(first_, header.status());
                return faults;
            }
            if (!*header) break;
            har::HeaderPtr& a = *header;
            if (har::HasSpecialSlot(a->Name) || !faults.second.empty()) continue;
            a->Name = har::NormHeaderName(a->Name);
            auto match = two_.Find(a->Name);
            if (!match) {
                faults.second = ReadFailure(second_, match.status());
                continue;
            }
            if (!*match || !Comparable(*a, **match)) continue;
            const bool reserved = har::IsReservedHeader(a->Name);
            candidates.push_back({start, a->Name, reserved});
            if (!faults.work.empty()) continue;
            if (reserved && wrote_plain) reorder = true;
            if (reorder) continue;
            wrote_plain = wrote_plain || !reserved;
            if (auto st = Write(*output, a, **match); !st) faults.work = st.message();
        }
        if (faults.second.empty())
            if (auto st = two_.ReadToEnd(); !st) faults.second = ReadFailure(second_, st);
        if (!reorder || faults.any()) return faults;

        open_output();
        if (auto st = again_.Open(first_); !st) faults.first = ReadFailure(first_, st);
        for (const bool reserved_pass : {true, false}) {
            for (const Candidate& c : candidates) {
                if (c.reserved != reserved_pass || !faults.work.empty()) continue;
                if (auto st = Rewrite(*output, c); !st) faults.work = st.message();
            }
        }
        return faults;
    }

  private:
    static bool Comparable(const har::HeaderRec& a, const har::HeaderRec& b) {
        return a.HeadType == "RE" && b.HeadType == "RE" && SameSizes(a, b) && !HasZeroSize(a);
    }

    // The difference takes the place of the first array's values.
    har::Status Write(har::StreamedHarOutput& output, har::HeaderPtr& a, const har::HeaderRec& b) {
        Combine(a->HeadMat.values(), b.HeadMat.values(), a->HeadMat.values(), op_);
        a->HeadMat.BadCount = 0;
        return output.Add(a);
    }

    // A candidate again, both headers read anew: they have been read once already, so they read well.
    har::Status Rewrite(har::StreamedHarOutput& output, const Candidate& c) {
        if (auto st = again_.SeekTo(c.start); !st) return st;
        auto a = again_.Next();
        if (!a) return std::move(a).status();
        auto b = two_.Find(c.name);
        if (!b) return std::move(b).status();
        (*a)->Name = c.name;
        return Write(output, *a, **b);
    }

    std::string first_, second_;
    char op_;
    har::HarHeaderStream one_, again_;
    SecondFile two_;
};

} // namespace

int Run(std::span<const std::string_view> args, std::ostream& out) {
    if (args.size() > 4) return Fatal(out, "Too many parameters - 4 only are needed");
    if (args.size() < 4) return Fatal(out, "Too few parameters - 4 are needed");
    const std::string first(args[0]), second(args[1]), output(args[2]);
    std::string mode(args[3]);
    std::transform(mode.begin(), mode.end(), mode.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (!Exists(first)) return Fatal(out, "Cannot locate file: " + first);
    if (!Exists(second)) return Fatal(out, "Cannot locate file: " + second);
    if (mode != "P" && mode != "D") return Fatal(out, "4th parameter must be \"P\" or \"D\".");
    const char op = mode == "P" ? 'p' : '-';
    out << (op == 'p' ? "Calculating percentage differences" : "Calculating ordinary change differences")
        << "\n";

    auto usage_after = [&](const std::string& report) {
        out << report << "\n";
        WriteUsage(out);
        return 1;
    };
    if (auto problem = Unusable(first); !problem.empty()) return usage_after(problem);

    const std::string command =
        std::string(ProgramName) + " " + first + " " + second + " " + output + " " + mode;
    const std::vector<std::string> history = {"This file was created by the command:", command};
    har::SetSparsePercent(100);
    std::unique_ptr<har::StreamedHarOutput> result;
    DifferenceRun run(first, second, op);
    const Faults faults = run.Go(result, output, history);
    if (!faults.first.empty()) return usage_after(faults.first);
    out << "Opened HAR file " << first << "\n";
    if (!faults.second.empty()) return usage_after(faults.second);
    out << "Opened HAR file " << second << "\n";
    if (!faults.work.empty()) return Failed(out, faults.work);
    if (auto st = result->Finish(); !st) return Failed(out, st.message());
    out << result->Count() << " headers written to new file " << output << "\n";
    return 0;
}

} // namespace gapfinder
