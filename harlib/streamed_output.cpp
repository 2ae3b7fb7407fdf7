/*
 * Writes a HAR file one header at a time through a RecordFile opened as a replacing temporary.
 * Open builds the bookkeeping headers and writes those that hold strings. Add checks, normalises
 * and writes each caller's header, then frees it. Finish closes the file so that it takes its
 * final name. open_ gates every call, and the destructor abandons a file that was never finished.
 * Names already written are kept twice: in a set for the duplicate check, and in a vector that
 * tells where the first copy stood.
 */
#include "harlib/streamed_output.hpp"

#include "harlib/fortran_records.hpp"
#include "harlib/har_bookkeeping.hpp"
#include "harlib/har_write.hpp"
#include "harlib/header_name.hpp"

namespace har {

namespace {

// Routine tag added to most failures on their way up, following the Status convention of appending
// the outer routine's name.
constexpr std::string_view kWriteTag = "WriteHarFile";

} // namespace

// Shared by Open and Finish. Both report a KeepExisting refusal with this text in place of the
// lower-level reason, and without any routine tag.
har::Status StreamedHarOutput::AlreadyExists() const {
    return har::Status::error("Output file: " + name_ + " already exists");
}

StreamedHarOutput::~StreamedHarOutput() {
    Abandon();
}

// The open_ guard makes this a no-op after Finish or after an earlier Abandon, so the destructor
// never touches a file that is already closed.
void StreamedHarOutput::Abandon() noexcept {
    if (!open_) return;
    file_.Abandon();
    open_ = false;
}

har::Status StreamedHarOutput::Open(const std::string& name, std::string_view program_name,
                                    std::string_view time_text, bool IsFujitsu,
                                    std::span<const std::string> history_lines, tarnex::ReplaceMode mode) {
    name_ = name;
    fujitsu_ = IsFujitsu;
    mode_ = mode;
    // The bookkeeping headers live only in this local object: they are written below and released
    // when Open returns.
    har::HarFilePtr bookkeeping;
    if (auto st = har::NewHarFile(bookkeeping, program_name, time_text); !st)
        return std::move(st).tag(kWriteTag);
    if (!history_lines.empty())
        if (auto st = har::AddHistoryLines(*bookkeeping, history_lines); !st)
            return std::move(st).tag(kWriteTag);
    // The step recorded in replace_error tells a KeepExisting refusal apart from other failures.
    // Only Exists gets the dedicated "already exists" message.
    if (auto st = har::CreateReplacingLaheyFile(file_, name, fujitsu_, mode_); !st) {
        if (file_.replace_error().step == tarnex::ReplaceError::Step::Exists) return AlreadyExists();
        return std::move(st).tag(kWriteTag);
    }
    // Set before the bookkeeping writes, so that Abandon on a failed write really removes the
    // temporary.
    open_ = true;
    // The four bookkeeping headers go out in this fixed order. An empty slot, or one with no
    // strings, is left out of the file.
    for (har::HeaderPtr* slot :
         {&bookkeeping->XXCD, &bookkeeping->XXCR, &bookkeeping->XXCP, &bookkeeping->XXHS}) {
        if (!*slot || (*slot)->NumStrings < 1) continue;
        if (auto st = har::WriteHead(file_, **slot, fujitsu_); !st) {
            Abandon();
            return std::move(st).tag(kWriteTag);
        }
    }
    return har::Status::ok();
}

har::Status StreamedHarOutput::Add(har::HeaderPtr& header) {
    if (!open_ || !header) return har::Status::error("Unexpected Nil Pointer").tag("AddHeaderNil");
    // count_ counts only headers already written, so exactly MaxHeaders calls pass and the next
    // one is refused.
    if (count_ >= har::MaxHeaders)
        return har::Status::error("Too many headers: max is " + std::to_string(har::MaxHeaders))
            .tag("AddHeaderNil");
    if (auto st = har::CompleteHeaderRecord(header.get()); !st) return std::move(st).tag("AddHeaderNil");
    // One-based position of this header, used in the messages below.
    const auto position = count_ + 1;
    std::string checked = header->Name;
    // Reserved names skip CheckHeaderName; every other name must pass it before anything is
    // written.
    if (!har::IsReservedHeader(checked)) {
        if (auto st = har::CheckHeaderName(checked); !st)
            return har::Status::error("Header no " + std::to_string(position) + ", \"" + checked +
                                      "\" is illegal: \r\n" + st.message())
                .tag(kWriteTag);
    }
    const auto normalised = har::NormHeaderName(header->Name);
    // The duplicate check uses the normalised name, so two spellings that normalise alike collide.
    // Both containers grow together, so the linear search always finds the first copy.
    if (written_names_.contains(normalised)) {
        std::size_t first = 0;
        while (names_by_position_[first] != normalised)
            ++first;
        return har::Status::error("Header \"" + normalised + "\" appears twice, at positions " +
                                  std::to_string(first + 1) + " and " + std::to_string(position))
            .tag(kWriteTag);
    }
    header->Name = normalised;
    if (header->HeadType == "RE") har::NameUnknownSets(header->RE, header->Dims);
    // On a write failure the header is neither counted nor released, and the caller still owns it.
    if (auto st = har::WriteHead(file_, *header, fujitsu_); !st) return std::move(st).tag(kWriteTag);
    written_names_.insert(normalised);
    names_by_position_.push_back(normalised);
    ++count_;
    // The header is released only after a successful write.
    header.reset();
    return har::Status::ok();
}

har::Status StreamedHarOutput::Finish() {
    if (!open_) return har::Status::error("Unexpected Nil Pointer").tag(kWriteTag);
    // Cleared before Close, so that whatever Close returns, the destructor will not call Abandon
    // on the file.
    open_ = false;
    if (auto st = file_.Close(); !st) {
        if (file_.replace_error().step == tarnex::ReplaceError::Step::Exists) return AlreadyExists();
        return std::move(st).tag(kWriteTag);
    }
    return har::Status::ok();
}

} // namespace har
