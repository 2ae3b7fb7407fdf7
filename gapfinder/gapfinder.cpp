#include "gapfinder.hpp"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "arithmat7.hpp"
#include "harlib/fortran_records.hpp"
#include "harlib/har_bookkeeping.hpp"
#include "harlib/har_read.hpp"
#include "harlib/har_write.hpp"
#include "harlib/record_file.hpp"
#include "harlib/header_name.hpp"
#include "harlib/tarnex_settings.hpp"
#include "harlib/time_text.hpp"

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
    out << "\n" << "Error: " << message << "\n" << "\n";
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

bool ReadInput(const std::string& name, har::HarFilePtr& image, std::ostream& out) {
    if (!Exists(name)) {
        out << "Input file \"" << name << "\" does not exist.\n";
        return false;
    }
    if (!har::IsLaheyFile(name)) {
        // A file that cannot be read at all names the system's reason in place of the final stop.
        const std::string reason = har::OpenReadFailure(name);
        out << "Input file \"" << name << "\" is not a Header Array file" << (reason.empty() ? "." : ": " + reason)
            << "\n";
        return false;
    }
    if (auto st = har::ReadHarFile(name, image); !st) {
        out << "Error reading input file \"" << name << "\". Error message is:\n" << st.message() << "\n";
        return false;
    }
    out << "Opened HAR file " << name << "\n";
    return true;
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

void NormaliseNames(har::HarFileRec& image) {
    for (auto& h : image.Headers)
        if (h) h->Name = har::NormHeaderName(h->Name);
}

// Position in `second` of the first header with the name, or -1.
std::ptrdiff_t FindMatch(const har::HarFileRec& second, const std::string& name) {
    const auto& headers = second.Headers;
    const auto it = std::find_if(headers.begin(), headers.end(), [&](const har::HeaderPtr& h) { return h && h->Name == name; });
    return it == headers.end() ? -1 : it - headers.begin();
}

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
    out << (op == 'p' ? "Calculating percentage differences" : "Calculating ordinary change differences") << "\n";

    har::HarFilePtr one, two;
    if (!ReadInput(first, one, out) || !ReadInput(second, two, out)) {
        out << "\n";
        WriteUsage(out);
        return 1;
    }
    NormaliseNames(*one);
    NormaliseNames(*two);
    std::vector<std::ptrdiff_t> matches;
    for (const auto& h : one->Headers) matches.push_back(h ? FindMatch(*two, h->Name) : -1);

    har::HarFilePtr result;
    if (auto st = har::NewHarFile(result, ProgramName, har::LocalDateTimeText()); !st) return Failed(out, st.message());
    result->IsFujitsu = false;
    for (std::size_t i = 0; i < one->Headers.size(); ++i) {
        har::HeaderPtr& a = one->Headers[i];
        if (!a || matches[i] < 0) continue;
        const har::HeaderRec& b = *two->Headers[std::size_t(matches[i])];
        if (a->HeadType != "RE" || b.HeadType != "RE" || !SameSizes(*a, b) || HasZeroSize(*a)) continue;
        har::Mat7 difference;
        if (auto st = arithmat7(a->HeadMat, b.HeadMat, difference, op, true); !st) return Failed(out, st.message());
        a->HeadMat = std::move(difference);
        if (auto st = har::AddHeaderNil(result.get(), a); !st) return Failed(out, st.message());
    }
    // The inputs are no longer needed; their memory goes before the output is written.
    one.reset();
    two.reset();

    std::string command = std::string(ProgramName) + " " + first + " " + second + " " + output + " " + mode;
    const std::vector<std::string> history = {"This file was created by the command:", command};
    if (auto st = har::AddHistoryLines(*result, history); !st) return Fatal(out, st.message());
    har::SetSparsePercent(100);
    if (auto st = har::WriteHarFile(output, ProgramName, har::LocalDateTimeText(), *result); !st)
        return Failed(out, st.message());
    out << result->NumHeaders() << " headers written to new file " << output << "\n";
    return 0;
}

} // namespace gapfinder
