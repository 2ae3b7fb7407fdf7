/*
 * Produces a FileContents either from harlib's whole-file reader or by walking the record file
 * header by header. ReadFile picks the way from whether names were given. ReadSelected reads
 * details and data only for the wanted headers and for the first XXHS, and stops as soon as every
 * wanted name is found, so it picks up history only from an XXHS met before that point. Every
 * failure leaves as a HarFailure.
 */
#include "read_file.hpp"

#include "har_error.hpp"
#include "harlib/fortran_records.hpp"
#include "harlib/har_read.hpp"
#include "harlib/header_name.hpp"
#include "harlib/header_records.hpp"
#include "harlib/record_file.hpp"

#include <algorithm>
#include <utility>

namespace tarnex_py {
namespace {

// StringRec is read from index 1 to NumStrings and never past its size; index 0 is not taken.
std::vector<std::string> HistoryLines(const har::HeaderRec& history) {
    std::vector<std::string> lines;
    for (std::int32_t i = 1; i <= history.NumStrings && std::size_t(i) < history.StringRec.size(); ++i)
        lines.push_back(history.StringRec[std::size_t(i)]);
    return lines;
}

FileContents ReadWhole(const std::string& path) {
    har::HarFilePtr image;
    ThrowIfFailed(har::ReadHarFile(path, image));
    FileContents contents;
    contents.fujitsu = image->IsFujitsu;
    if (image->XXHS) contents.history = HistoryLines(*image->XXHS);
    for (auto& header : image->Headers)
        if (header) contents.headers.push_back(std::move(header));
    return contents;
}

FileContents ReadSelected(const std::string& path, const std::vector<std::string>& wanted) {
    // missing holds each normalised wanted name once, so names given twice, or alike after
    // normalising, are satisfied by one header.
    std::vector<std::string> missing;
    for (const auto& name : wanted) {
        const std::string normalised = har::NormHeaderName(name);
        if (std::find(missing.begin(), missing.end(), normalised) == missing.end())
            missing.push_back(normalised);
    }
    har::RecordFile records;
    auto flavour = har::OpenLaheyFile(records, path);
    if (!flavour) ThrowIfFailed(flavour.status());
    FileContents contents;
    contents.fujitsu = *flavour;
    bool history_read = false;
    while (!missing.empty()) {
        auto head = har::GetHead(records, contents.fujitsu);
        if (!head) ThrowIfFailed(head.status());
        // End of the headers: any names still missing are reported below.
        if (!head->found) break;
        const std::string name = har::NormHeaderName(head->name);
        const auto wanted_here = std::find(missing.begin(), missing.end(), name);
        const bool is_history = name == "XXHS" && !history_read;
        // The data of every other header are skipped by the next GetHead.
        if (wanted_here == missing.end() && !is_history) continue;
        auto header = std::make_unique<har::HeaderRec>();
        auto details = har::GetHeaderDetails(records, head->name, *header, contents.fujitsu);
        if (!details) ThrowIfFailed(details.status());
        // Two ways to fail: a bad status, or details that could not be read, with harlib's text in
        // problem.
        if (!details->details_read) throw HarFailure(details->problem);
        ThrowIfFailed(har::ReadHeaderData(records, *header, contents.fujitsu));
        if (is_history) {
            contents.history = HistoryLines(*header);
            history_read = true;
        }
        if (wanted_here != missing.end()) {
            missing.erase(wanted_here);
            contents.headers.push_back(std::move(header));
        }
    }
    (void)records.Close();
    if (!missing.empty()) {
        std::string name = missing.front();
        // Normalised names carry trailing blanks; they are cut for the message.
        name.erase(name.find_last_not_of(' ') + 1);
        throw HarFailure("No header " + name + " in " + path);
    }
    return contents;
}

} // namespace

FileContents ReadFile(const std::string& path, const std::optional<std::vector<std::string>>& wanted) {
    return wanted ? ReadSelected(path, *wanted) : ReadWhole(path);
}

} // namespace tarnex_py
