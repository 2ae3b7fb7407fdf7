/*
 * Fills in and checks the bookkeeping headers of a HAR image held in memory. Each setter turns a
 * list of texts into a string vector indexed from 1 (MakeStrings) and passes it through Put1C to
 * Create1C, which stores the header in the image's slot; a failure comes back with the routine's
 * own tag appended. CompleteHarFile calls a setter only for a slot that is still empty, so headers
 * set earlier are kept. CheckHarFile first upper-cases and validates the names, then looks for
 * duplicates, and reports any problem through its findings text rather than through the returned
 * Status.
 */
#include "harlib/har_bookkeeping.hpp"

#include "harlib/header_name.hpp"

namespace har {
namespace {

// The vector is indexed from 1, so item i goes to vec[i + 1].
Status MakeStrings(PStrVec& vec, std::span<const std::string_view> items) {
    if (auto st = AllocPStrVec(vec, std::int64_t(items.size())); !st) return st;
    for (std::size_t i = 0; i < items.size(); ++i)
        vec[i + 1] = std::string(items[i]);
    return Status::ok();
}

// length is the character length of each string and items.size() the number of strings; the Status
// of Create1C comes back untagged, so each caller adds its own tag.
Status Put1C(HeaderPtr& slot, std::string_view name, std::string_view long_name, std::int32_t length,
             std::span<const std::string_view> items) {
    PStrVec strings;
    if (auto st = MakeStrings(strings, items); !st) return st;
    return Create1C(slot, name, long_name, length, std::int32_t(items.size()), strings);
}

} // namespace

// Chosen at compile time; clang is tested first because it also defines __GNUC__, and any other
// compiler gives "CXX".
std::string_view CompilerTag() noexcept {
#if defined(__clang__)
    return "CLANG";
#elif defined(__GNUC__)
    return "GCC";
#else
    return "CXX";
#endif
}

Status SetCreationDateHeader(HarFileRec& file, std::string_view time_text) {
    const std::string line = "at " + std::string(time_text);
    const std::string_view items[] = {line};
    // Example: time_text "noon" gives the single string "at noon".
    return Put1C(file.XXCD, "XXCD", "Creation Date and Time", 70, items).tag("SetCreationDateHeader");
}

Status SetCreatingProgHeader(HarFileRec& file, std::string_view program_name) {
    const std::string_view program[] = {program_name, HarLibraryTag};
    if (auto st = Put1C(file.XXCR, "XXCR", "Creating Program", 70, program); !st)
        return std::move(st).tag("SetCreatingProgHeader");
    const std::string_view compiler[] = {CompilerTag()};
    return Put1C(file.XXCP, "XXCP", "compiler used to make EXE which created this file", 6, compiler)
        .tag("SetCreatingProgHeader");
}

Status CreateHistoryHeader(HarFileRec& file) {
    // An existing history is kept, so calling this again, or through AddHistoryLines, never drops
    // lines already added.
    if (file.XXHS) return Status::ok();
    const std::string_view items[] = {"no previous history"};
    return Put1C(file.XXHS, "XXHS", "File History", HistoryLineLength, items).tag("CreateHistoryHeader");
}

Status CompleteHarFile(HarFileRec& file) {
    if (auto st = CreateHistoryHeader(file); !st) return std::move(st).tag("CompleteHarFile");
    // The creation date and creating program are filled only when missing, so values set earlier
    // by the setters survive.
    if (!file.XXCD)
        if (auto st = SetCreationDateHeader(file, "unknown time"); !st)
            return std::move(st).tag("CompleteHarFile");
    if (!file.XXCR)
        if (auto st = SetCreatingProgHeader(file, "unknown"); !st)
            return std::move(st).tag("CompleteHarFile");
    return Status::ok();
}

Status AddHistLine(HeaderRec* history, std::string_view line) {
    if (history == nullptr) return Status::error("UnExpected nil header").tag("AddHistLine");
    if (history->StringRec.is_nil()) return Status::error("StringRec=nil").tag("AddHistLine");
    // A line longer than HistoryLineLength (60) characters is cut; a shorter line is kept whole.
    const std::string cut(line.substr(0, std::size_t(HistoryLineLength)));
    // NumStrings is passed as the current count and raised only after the add succeeds, so a
    // failed add leaves it unchanged.
    if (auto st = AddToPStrVec(history->StringRec, cut, history->NumStrings); !st)
        return std::move(st).tag("AddHistLine");
    ++history->NumStrings;
    return Status::ok();
}

Status AddHistoryLines(HarFileRec& file, std::span<const std::string> lines) {
    if (auto st = CreateHistoryHeader(file); !st) return std::move(st).tag("AddHistoryLines");
    for (const auto& line : lines)
        if (auto st = AddHistLine(file.XXHS.get(), line); !st) return std::move(st).tag("AddHistoryLines");
    return Status::ok();
}

Status CheckHarFile(HarFileRec& file, std::string& findings) {
    findings.clear();
    auto& headers = file.Headers;
    // First pass: each name is cut to 4 characters and upper-cased (ASCII letters only). XX names
    // skip the legality check and keep their stored form; legal names are written back in upper
    // case.
    for (std::size_t i = 0; i < headers.size(); ++i) {
        if (!headers[i]) continue;
        std::string name = headers[i]->Name.substr(0, 4);
        for (char& c : name)
            if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        if (name.starts_with("XX")) continue;
        if (auto st = CheckHeaderName(name); !st) {
            // An illegal name ends the check with success and a findings text giving its 1-based
            // position, such as "Header no 3, ...".
            findings =
                "Header no " + std::to_string(i + 1) + ", \"" + name + "\" is illegal: \r\n" + st.message();
            return Status::ok();
        }
        headers[i]->Name = name;
    }
    // Second pass compares every pair by NormHeaderName, XX headers included; the first duplicate
    // pair found, with its 1-based positions, becomes the findings.
    for (std::size_t i = 0; i < headers.size(); ++i) {
        if (!headers[i]) continue;
        const std::string first = NormHeaderName(headers[i]->Name);
        for (std::size_t j = i + 1; j < headers.size(); ++j) {
            if (!headers[j] || NormHeaderName(headers[j]->Name) != first) continue;
            findings = "Header \"" + first + "\" appears twice, at positions " + std::to_string(i + 1) +
                       " and " + std::to_string(j + 1);
            return Status::ok();
        }
    }
    return Status::ok();
}

} // namespace har
