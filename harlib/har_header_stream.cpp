/*
 * Reads a HAR file's headers one at a time instead of loading the whole image. Open recognises the
 * framing and positions the file at its first record. Next reads each header record and its data
 * in file order, counting headers outside the special slots against MaxHeaders. SeekTo moves to a
 * byte offset. Failures carry the ReadMoreIntoHarFile and ReadHarFile tags, so their messages
 * match those of reading a whole file.
 */
#include "harlib/har_header_stream.hpp"

#include "harlib/fortran_records.hpp"
#include "harlib/har_read.hpp"
#include "harlib/header_records.hpp"

#include <filesystem>
#include <system_error>

namespace har {

Status AsWholeFileReadFailure(Status failure) {
    return std::move(failure).tag("ReadMoreIntoHarFile").tag("ReadHarFile");
}

Status HarHeaderStream::Open(const std::string& name) {
    name_ = name;
    listed_ = 0;
    std::error_code error;
    if (!std::filesystem::is_regular_file(name, error))
        return AsWholeFileReadFailure(Status::error("File " + name + " does not exist. "));
    auto flavour = OpenLaheyFile(file_, name);
    if (!flavour) return AsWholeFileReadFailure(std::move(flavour).status());
    fujitsu_ = *flavour;
    return Status::ok();
}

Result<HeaderPtr> HarHeaderStream::Next() {
    auto header = std::make_unique<HeaderRec>();
    auto found = GetHeaderRecord(file_, *header, fujitsu_);
    if (!found) return AsWholeFileReadFailure(std::move(found).status());
    // The end of the file at a header boundary yields an empty pointer, not a failure.
    if (!*found) return HeaderPtr{};
    if (auto st = ReadHeaderData(file_, *header, fujitsu_); !st) return AsWholeFileReadFailure(std::move(st));
    if (!HasSpecialSlot(header->Name)) {
        if (listed_ >= MaxHeaders)
            return AsWholeFileReadFailure(
                Status::error("Too many headers: max is " + std::to_string(MaxHeaders)));
        ++listed_;
    }
    return header;
}

Status HarHeaderStream::SeekTo(std::int64_t offset) {
    // An offset behind the current position is reached by reopening at the first record and
    // skipping forward from there.
    if (offset < file_.position()) {
        auto flavour = OpenLaheyFile(file_, name_);
        if (!flavour) return AsWholeFileReadFailure(std::move(flavour).status());
    }
    return file_.Skip(offset - file_.position());
}

} // namespace har
