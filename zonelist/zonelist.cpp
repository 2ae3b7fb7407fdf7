#include "zonelist.hpp"

#include "common/file_replacement.hpp"
#include "harlib/har_read.hpp"
#include "harlib/header_rec.hpp"

#include <filesystem>
#include <string>
#include <system_error>

namespace zonelist {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

void WriteUsage(std::ostream& out) {
    out << "Zonelist: turns HAR headers AREG[1C] and REGM[2I] into\n"
        << "  text file for use by Regrouper\n"
        << "  example:\n"
        << "Zonelist qarvel.har qarvel.txt\n";
}

int ReportError(std::ostream& out, const std::string& message) {
    out << "\nError: " << message << "\n\n";
    WriteUsage(out);
    return 1;
}

// "ERROR: Cannot create file "NAME". Reason" on standard error.
int ReportIoError(std::ostream& err, std::string_view what, const std::string& name,
                  const tarnex::ReplaceError& error) {
    std::string reason = error.Reason();
    if (!reason.empty() && reason[0] >= 'a' && reason[0] <= 'z') reason[0] = char(reason[0] - 'a' + 'A');
    err << "ERROR: " << what << " \"" << name << "\". " << reason << "\n";
    return 1;
}

// A named file in an existing folder; folders and missing files are refused.
bool IsExistingFile(const std::string& name) {
    std::error_code error;
    return std::filesystem::is_regular_file(name, error);
}

// Reads one header by name; an absent header gives an empty pointer and the "Cannot locate" message.
bool ReadHeader(const std::string& har_name, std::string_view header_name, std::string_view type,
                har::HeaderPtr& header, std::string& message) {
    if (auto st = har::ReadHeaderFromHarFile(har_name, std::string(header_name), header); !st) {
        message = st.message();
        return false;
    }
    if (!header) {
        message = "Cannot locate " + std::string(header_name) + " header in file: " + har_name;
        return false;
    }
    if (header->HeadType != type) {
        message = std::string(header_name) + " header in input file should be type " + std::string(type) +
                  " but is \"" + header->HeadType + "\"";
        return false;
    }
    return true;
}

} // namespace

int Run(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
    if (args.size() != 2) return ReportError(out, "Either one or two parameters are needed");
    const std::string har_name(args[0]);
    const std::string text_name(args[1]);
    if (!IsExistingFile(har_name)) return ReportError(out, "Cannot locate file: " + har_name);

    // Created before the HAR file is read, so that an unusable output folder is reported first. The text
    // replaces an existing file only once complete.
    tarnex::FileReplacement file;
    if (auto error = file.Open(text_name); error.failed())
        return ReportIoError(err, "Cannot create file", text_name, error);
    std::string text;

    std::string message;
    har::HeaderPtr areg;
    if (!ReadHeader(har_name, "AREG", "1C", areg, message)) return ReportError(out, message);
    const std::int64_t names = areg->NumStrings;
    text.append(std::to_string(names) + "   ! number of aggregated regions, then their names");
    text.append(kLineEnd);
    for (std::int64_t i = 1; i <= names && std::size_t(i) < areg->StringRec.size(); ++i) {
        text.append(areg->StringRec[std::size_t(i)]);
        text.append(kLineEnd);
    }
    areg.reset();

    har::HeaderPtr regm;
    if (!ReadHeader(har_name, "REGM", "2I", regm, message)) return ReportError(out, message);
    const std::int64_t rows = regm->Dim1;
    // Column 1 holds the mapping; an array without columns has none to write.
    if (rows > 0 && regm->Dim2 < 1)
        return ReportError(out, "REGM header in input file has no columns: size " + regm->SizeText);
    text.append(std::to_string(rows) + "   ! number of old regions, followed by mapping");
    text.append(kLineEnd);
    for (std::int64_t i = 1; i <= rows; ++i) {
        text.append(std::to_string(regm->IntArr.at(i, 1)));
        text.append(kLineEnd);
    }

    if (auto error = file.Write(text); error.failed())
        return ReportIoError(err, "Cannot write file", text_name, error);
    if (auto error = file.Commit(); error.failed()) {
        const bool written = error.step == tarnex::ReplaceError::Step::Write;
        return ReportIoError(err, written ? "Cannot write file" : "Cannot create file", text_name, error);
    }
    out << "Finished OK, created file: " << text_name << "\n";
    return 0;
}

} // namespace zonelist
