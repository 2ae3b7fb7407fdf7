#pragma once
// Reading a HAR file one header at a time: the details of each header in file order, its data only
// when asked for, so that a whole file is never held in memory and listing skips the data records.
#include "harlib/header_rec.hpp"
#include "harlib/record_file.hpp"
#include "harlib/status.hpp"

#include <string>

namespace hartool {

class HarScanner {
  public:
    // Opens the file and recognises its framing; harlib's messages on failure.
    har::Status Open(const std::string& name);

    // Fills `header` (reset first) with the details of the next header; false at the end of the file.
    // The data of the previous header, read or not, are skipped.
    har::Result<bool> Next(har::HeaderRec& header);

    // Reads the data of the header Next just returned.
    har::Status ReadData(har::HeaderRec& header);

    // Finds the header `name` (compared as normalised names) and reads it with its data.
    // "Header NAME not found in FILE" when the file has none.
    har::Status Find(const std::string& name, har::HeaderRec& header);

    bool IsFujitsu() const noexcept { return fujitsu_; }

  private:
    har::RecordFile file_;
    std::string name_;
    bool fujitsu_ = true;
};

} // namespace hartool
