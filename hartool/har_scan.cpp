/*
 * Wraps harlib's record reading in a scanner that reads one header at a time. Open stores the file
 * name and the framing flag, and every later read passes that flag to harlib. Next and ReadData
 * step through the headers in order, and Find repeats Next until a name matches.
 */
#include "har_scan.hpp"

#include "harlib/fortran_records.hpp"
#include "harlib/har_read.hpp"
#include "harlib/header_name.hpp"
#include "harlib/header_records.hpp"
#include "header_layout.hpp"

namespace hartool {

har::Status HarScanner::Open(const std::string& name) {
    name_ = name;
    auto flavour = har::OpenLaheyFile(file_, name);
    if (!flavour) return std::move(flavour).status();
    fujitsu_ = *flavour;
    return har::Status::ok();
}

har::Result<bool> HarScanner::Next(har::HeaderRec& header) {
    header = har::HeaderRec();
    return har::GetHeaderRecord(file_, header, fujitsu_);
}

har::Status HarScanner::ReadData(har::HeaderRec& header) {
    return har::ReadHeaderData(file_, header, fujitsu_);
}

har::Status HarScanner::Find(const std::string& name, har::HeaderRec& header) {
    // Normalising once, before the loop, lets each header's stored name be compared directly.
    const std::string wanted = har::NormHeaderName(name);
    for (;;) {
        auto found = Next(header);
        if (!found) return std::move(found).status();
        if (!*found) break;
        if (header.Name == wanted) return ReadData(header);
    }
    // The loop reaches this point only at the end of the file, when no header matched.
    return har::Status::error("Header " + TrimmedName(wanted) + " not found in " + name_);
}

} // namespace hartool
