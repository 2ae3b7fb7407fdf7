#pragma once
// A HAR file read one header at a time, with the checks and the messages of a whole-file read
// (ReadHarFile), so that a tool can work through a file of any size holding one header at a time.
#include "harlib/header_rec.hpp"
#include "harlib/record_file.hpp"
#include "harlib/status.hpp"

#include <cstdint>
#include <string>

namespace har {

class HarHeaderStream {
  public:
    // Opens the file and recognises its framing.
    [[nodiscard]] Status Open(const std::string& name);

    // The next header with its data; an empty pointer at the end of the file. Headers with a special
    // slot (XXCD, XXHS, ...) are returned like the others but not counted against MaxHeaders.
    [[nodiscard]] Result<HeaderPtr> Next();

    // Where the next header starts; a later SeekTo(position) reads that header again.
    [[nodiscard]] std::int64_t position() const noexcept { return file_.position(); }
    // Goes to a position found before; going back opens the file anew.
    [[nodiscard]] Status SeekTo(std::int64_t offset);

    [[nodiscard]] bool IsFujitsu() const noexcept { return fujitsu_; }

  private:
    RecordFile file_;
    std::string name_;
    bool fujitsu_ = true;
    std::int32_t listed_ = 0; // headers without a special slot read so far
};

// Every failure of the stream reads as the same failure of ReadHarFile would.
Status AsWholeFileReadFailure(Status failure);

} // namespace har
